#!/usr/bin/env python3
"""A web server on 127.0.0.1 for scripts/screenshot: it answers every GET with a
Content-Length of SIZE bytes, sends the first SHARE of them at a steady RATE and then
holds the connection open without sending more, so that a download stays mid-way for as
long as a picture needs. A path that starts with /whole/ is sent whole at that rate
instead (the files of a queue before the one held). HEAD answers the length alone. It
writes its port to PORT_FILE once it listens and touches HELD_FILE when it starts holding.

    held_download_server.py PORT_FILE HELD_FILE [--size BYTES] [--share 0.4] [--rate BYTES_PER_SEC]
"""
import argparse
import math
import http.server
import os
import socketserver
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port_file")
    parser.add_argument("held_file")
    parser.add_argument("--size", type=int, default=4 * 1024 * 1024 + 512 * 1024)
    parser.add_argument("--share", type=float, default=0.4)
    parser.add_argument("--rate", type=int, default=240 * 1024)
    args = parser.parse_args()
    # Rounded up to whole KB: the DLL reads 1024-byte blocks and WinINet waits for a whole
    # one, so only then does the percentage shown reach the share itself.
    to_send = min(args.size, math.ceil(args.size * args.share / 1024) * 1024)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_HEAD(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(args.size))
            self.end_headers()

        def do_GET(self):
            self.do_HEAD()
            whole = self.path.startswith("/whole/")
            to_send_here = args.size if whole else to_send
            block = 8192
            interval = block / args.rate
            start = time.monotonic()
            sent = 0
            try:
                while sent < to_send_here:
                    count = min(block, to_send_here - sent)
                    self.wfile.write(bytes((sent + i) & 0xFF for i in range(count)))
                    self.wfile.flush()
                    sent += count
                    # Keep to the schedule, not to the time each write took.
                    delay = start + (sent // block) * interval - time.monotonic()
                    if delay > 0:
                        time.sleep(delay)
                if whole:
                    return
                with open(args.held_file, "w"):
                    pass
                while True:
                    time.sleep(1)
            except (BrokenPipeError, ConnectionResetError):
                pass

        def log_message(self, *unused):
            pass

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

    with Server(("127.0.0.1", 0), Handler) as server:
        temporary = args.port_file + ".new"
        with open(temporary, "w") as f:
            f.write(str(server.server_address[1]))
        os.replace(temporary, args.port_file)
        server.serve_forever()


if __name__ == "__main__":
    main()
