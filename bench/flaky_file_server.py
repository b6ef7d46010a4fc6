#!/usr/bin/env python3
"""One file over HTTP on 127.0.0.1 for scripts/bench-download-checks (not shipped).

  flaky_file_server.py FILE PORT_FILE

/whole serves FILE with Content-Length, an ETag and "Accept-Ranges: bytes".
/flaky does the same, but its first answer stops at 40 % of the file and closes the
connection; range requests ("Range: bytes=K-" with a matching If-Range) get a 206 with
the rest. /stats answers with the bytes of FILE sent and the requests seen for /flaky,
then "reset" starts the count again. The chosen port goes into PORT_FILE.
"""
import http.server
import os
import sys
import threading

path, port_file = sys.argv[1], sys.argv[2]
size = os.path.getsize(path)
etag = '"bench-1"'
lock = threading.Lock()
stats = {"flaky_requests": 0, "flaky_bytes": 0, "ranges": []}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == "/stats":
            with lock:
                text = "requests %d bytes %d ranges %s\n" % (
                    stats["flaky_requests"], stats["flaky_bytes"], ",".join(stats["ranges"]) or "none")
                stats.update(flaky_requests=0, flaky_bytes=0, ranges=[])
            self.send_response(200)
            self.send_header("Content-Length", str(len(text)))
            self.end_headers()
            self.wfile.write(text.encode())
            return
        if self.path not in ("/whole", "/flaky"):
            self.send_error(404)
            return
        flaky = self.path == "/flaky"
        start = 0
        first = False
        if flaky:
            with lock:
                first = stats["flaky_requests"] == 0
                stats["flaky_requests"] += 1
                asked = self.headers.get("Range", "")
                if asked:
                    stats["ranges"].append(asked)
        asked = self.headers.get("Range", "")
        if asked.startswith("bytes=") and asked.endswith("-") and self.headers.get("If-Range") == etag:
            start = int(asked[6:-1])
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        else:
            self.send_response(200)
        self.send_header("Content-Length", str(size - start))
        self.send_header("ETag", etag)
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        stop = size * 4 // 10 if flaky and first else size
        sent = 0
        with open(path, "rb") as source:
            source.seek(start)
            position = start
            while position < stop:
                block = source.read(min(65536, stop - position))
                if not block:
                    break
                self.wfile.write(block)
                position += len(block)
                sent += len(block)
        if flaky:
            with lock:
                stats["flaky_bytes"] += sent
        if stop < size:
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
