#!/usr/bin/env python3
"""The web server of the plugin's installer tests, on 127.0.0.1 only:
    /file.txt   200 with FILE_TEXT
    /file.txt.sig  200 with the bytes of SIGNATURE_FILE (file.txt's signature file)
    /agent      200 with the request's User-Agent, as it came
    /key        200 with the request's X-Api-Key, as it came
    /loop       302 to itself, for ever
    /stall      reads the request and never answers, until the client goes or HOLD seconds
                have passed (the client's cancelled request may keep its connection open)
    /stall-body a head that announces 100,000 bytes and the first 1,000 of them, then nothing
                until /release is asked for (or HOLD seconds have passed); then it closes
    /release    ends every body stalled until then: 200 "released"
    /part/N, /slowpart/N  part N (96 KiB), in blocks of 8 KiB or, slowly, of 4 KiB
    /host/TAG/N   part N as /part/N does, under a name of the run (TAG) for the request log
    /nohead/TAG/N part N, with HEAD refused (405); a GET of "Range: bytes=0-0" has the
                first byte (206)
    /big/TAG/N    3 MiB of part N's bytes, more than the 2 MiB disk of the queue's test has
    anything else 404
It writes its port, and a port that nothing listens on, to PORT_FILE once it listens, and
each request to REQUEST_LOG, one line each (CR LF): "CLIENT_PORT METHOD PATH RANGE" (RANGE "-" when
the request has none), so that a test can tell the connections and the order of requests.

    plugin_test_server.py PORT_FILE FILE_TEXT HOLD SIGNATURE_FILE [REQUEST_LOG]
"""
import http.server
import os
import re
import socket
import sys
import time

PART_SIZE = 96 * 1024
PART_PATH = re.compile(r"^/(part|slowpart|(?:host|nohead|big)/[A-Za-z0-9_-]+)/([0-9]+)$")


def part_bytes(number, size=PART_SIZE):
    """Part N's bytes: its number over and over, so that each part is told from the others."""
    unit = ("part %d " % number).encode()
    return (unit * (size // len(unit) + 1))[:size]
import threading


def main():
    port_file, file_text, hold = sys.argv[1], sys.argv[2].encode(), float(sys.argv[3])
    with open(sys.argv[4], "rb") as f:
        signature = f.read()
    releases = threading.Condition()
    released = [0]
    request_log = open(sys.argv[5], "a") if len(sys.argv) > 5 else None
    request_log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def log_request_line(self):
            if request_log is None:
                return
            with request_log_lock:
                request_log.write("%d %s %s %s\r\n" % (self.client_address[1], self.command, self.path,
                                                      self.headers.get("Range", "-").replace(" ", "")))
                request_log.flush()

        def send_part(self, body_too):
            kind, number = PART_PATH.match(self.path).groups()
            body = part_bytes(int(number), 3 * 1024 * 1024 if kind.startswith("big/") else PART_SIZE)
            if kind.startswith("nohead/") and self.headers.get("Range") == "bytes=0-0":
                self.send_response(206)
                self.send_header("Content-Range", "bytes 0-0/%d" % len(body))
                self.send_header("Content-Length", "1")
                self.end_headers()
                self.wfile.write(body[:1])
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if not body_too:
                return
            block, pause = (4096, 0.2) if kind == "slowpart" else (8192, 0.015)
            try:
                for start in range(0, len(body), block):
                    self.wfile.write(body[start:start + block])
                    self.wfile.flush()
                    time.sleep(pause)
            except OSError:
                self.close_connection = True

        def do_HEAD(self):
            self.log_request_line()
            if self.path.startswith("/nohead/"):
                self.send_response(405)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif PART_PATH.match(self.path):
                self.send_part(False)
            else:
                self.send_response(404)
                self.send_header("Content-Length", "8")
                self.end_headers()

        def do_GET(self):
            self.log_request_line()
            if PART_PATH.match(self.path):
                self.send_part(True)
            elif self.path in ("/file.txt", "/file.txt.sig"):
                body = file_text if self.path == "/file.txt" else signature
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            elif self.path in ("/agent", "/key"):
                field = "User-Agent" if self.path == "/agent" else "X-Api-Key"
                value = self.headers.get(field, "").encode("latin-1")
                self.send_response(200)
                self.send_header("Content-Length", str(len(value)))
                self.end_headers()
                self.wfile.write(value)
            elif self.path == "/loop":
                self.send_response(302)
                self.send_header("Location", "/loop")
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif self.path == "/stall":
                self.connection.settimeout(hold)
                try:
                    while self.connection.recv(1024):
                        pass
                except OSError:
                    pass
                self.close_connection = True
            elif self.path == "/stall-body":
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                self.wfile.write(b"x" * 1000)
                self.wfile.flush()
                with releases:
                    before = released[0]
                    releases.wait_for(lambda: released[0] != before, timeout=hold)
                self.close_connection = True
            elif self.path == "/release":
                with releases:
                    released[0] += 1
                    releases.notify_all()
                body = b"released"
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            else:
                body = b"not here"
                self.send_response(404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # A port that was free a moment ago and that nobody listens on: a refused connection.
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    refused = probe.getsockname()[1]
    probe.close()
    with open(port_file + ".tmp", "w") as f:
        f.write("%d %d\n" % (server.server_address[1], refused))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
