#!/usr/bin/env python3
"""A static file server over TLS on 127.0.0.1, for the https download test.

    https_server.py DIR CERT KEY [CERT KEY ...]

Serves the files of DIR on one listener per certificate and key pair, each on a free
port that the system picks; /chunked-cut/FILE?at=inside|boundary sends FILE in chunks of
4096 bytes cut short with no last chunk (after 1000 bytes of the second chunk, or right
after the first), then closes the connection. Prints the ports, one line each in the order of the pairs,
once every listener accepts connections. Each request and each failed handshake is
logged to standard error. Stops on SIGTERM, when the process that started it is gone,
or after ten minutes, whichever comes first: it never outlives the test that needs it.
"""
import functools
import http.server
import os
import signal
import ssl
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 600


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context, handler):
        super().__init__(("127.0.0.1", 0), handler)
        self.context = context

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that stalls or
        # refuses the certificate holds up nobody else.
        request.settimeout(30)
        try:
            secure = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            log(f"port {self.server_address[1]}: handshake failed: {error}")
            return
        try:
            super().finish_request(secure, client_address)
        finally:
            secure.close()

    def handle_error(self, request, client_address):
        log(f"port {self.server_address[1]}: connection ended: {sys.exc_info()[1]}")


class FileHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/redirect":
            target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
            # Only to this machine's loopback: the server redirects for the test alone.
            if not target.startswith("http://127.0.0.1:"):
                self.send_error(400, "redirects go to http://127.0.0.1 only")
                return
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if url.path.startswith("/chunked-cut/"):
            self.send_cut_chunks(url)
            return
        super().do_GET()

    def send_cut_chunks(self, url):
        name = url.path[len("/chunked-cut/"):]
        try:
            with open(os.path.join(self.directory, os.path.basename(name)), "rb") as file:
                body = file.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.wfile.write(b"1000\r\n" + body[:4096] + b"\r\n")
        if urllib.parse.parse_qs(url.query).get("at", [""])[0] == "inside":
            self.wfile.write(b"1000\r\n" + body[4096:5096])
        self.wfile.flush()
        self.close_connection = True

    def log_message(self, format, *args):
        log(f"port {self.server.server_address[1]}: {format % args}")


def log(text):
    print(f"https_server: {text}", file=sys.stderr, flush=True)


def main():
    if len(sys.argv) < 4 or len(sys.argv) % 2 != 0:
        sys.exit(__doc__)
    directory = sys.argv[1]
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    handler = functools.partial(FileHandler, directory=directory)

    servers = []
    for cert, key in pairs:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        servers.append(TlsServer(context, handler))
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    for server in servers:
        print(server.server_address[1])
    sys.stdout.flush()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    parent = os.getppid()
    deadline = time.monotonic() + LIFETIME_SECONDS
    while not stop.wait(1):
        if os.getppid() != parent or time.monotonic() > deadline:
            break
    for server in servers:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main()
