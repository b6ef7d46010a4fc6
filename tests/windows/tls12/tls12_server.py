#!/usr/bin/env python3
"""A TLS server on 127.0.0.1 for the tests of downloads where TLS 1.2 is off by default.

    tls12_server.py DIR NAME:VERSION:CERT:KEY [NAME:VERSION:CERT:KEY ...]

One listener per argument, each on a free port that the system picks, speaking exactly
one protocol version (VERSION: 1.0, 1.2 or 1.3) with the certificate chain in CERT (the
leaf first) and its key, or plain HTTP (VERSION: plain; CERT and KEY are ignored), or
plain HTTP that also tunnels (VERSION: proxy). Prints "NAME PORT" per listener, in order, once every listener
accepts connections. Every request and every handshake is logged to standard
error, each request with the client that made it ("client=winhttp" or "client=wininet",
told apart by the order of the request's fields) and its X-Api-Key field ("key=VALUE", "key=-"
without one). Stops on SIGTERM, when the process that started it is gone, or after ten minutes,
whichever comes first: it never outlives the test that needs it.

Paths, on every listener (FILE is a file of DIR):
  /FILE               the file: Content-Length, ETag, Accept-Ranges; a Range request for
                      one range "bytes=N-" or "bytes=N-M" gets 206 with Content-Range, or
                      416 past the end; If-Range with another validator gets the whole file
  /cut/FILE?id=ID     the first request for an ID is answered with the whole file's head
                      and half its body, and the connection is closed; later ones as /FILE
  /stall/FILE         the head and 1000 bytes of the body, then nothing (until the client
                      goes or /release is asked for, at most a minute)
  /release            ends every stall of the listener begun before it: 200, empty
  /wrong-hash/FILE    the file with its first byte changed, as a file of its own
  /chunked/FILE       the file in chunks of 4096 bytes (Transfer-Encoding: chunked)
  /chunked-cut/FILE?at=inside|boundary&id=ID[&cuts=N]
                      the first N requests for an ID (every one without cuts) get the file
                      in chunks of 4096 bytes cut short, with no last chunk: after 1000
                      bytes of the second chunk, or right after the first; then the close.
                      Later ones get it whole in chunks, as /chunked/FILE
  /lengths/FILE?a=N&b=M  the file with two Content-Length fields, N and M
  /redirect?to=URL    302 to URL, which must be on this machine's loopback
  /status/CODE        that status with an empty body
  /auth/FILE          the file for Basic credentials user:secret; else 401 with a Basic
                      challenge
  CONNECT localhost:PORT  (proxy listeners only) a tunnel to that loopback port
"""
import base64
import hashlib
import http.server
import os
import re
import select
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import warnings

LIFETIME_SECONDS = 600
STALL_SECONDS = 60
VERSIONS = {
    "1.0": ssl.TLSVersion.TLSv1,
    "1.2": ssl.TLSVersion.TLSv1_2,
    "1.3": ssl.TLSVersion.TLSv1_3,
}
AUTHORIZATION = "Basic " + base64.b64encode(b"user:secret").decode()
LOOPBACK_TARGET = re.compile(r"^https?://(127\.0\.0\.1|localhost)(:\d+)?/")


def log(text):
    print(f"tls12_server: {text}", file=sys.stderr, flush=True)


def tls_context(version, cert, key):
    if version in ("plain", "proxy"):
        return None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    # Exactly one version, so that a client that does not offer it cannot connect. (Python
    # calls TLS 1.0 deprecated, which is why it is here.)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        context.minimum_version = VERSIONS[version]
        context.maximum_version = VERSIONS[version]
    if version == "1.0":
        # OpenSSL 3 refuses TLS 1.0's signatures at its default security level.
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
    context.load_cert_chain(cert, key)
    return context


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, name, context, handler, tunnels=False):
        super().__init__(("127.0.0.1", 0), handler)
        self.name = name
        self.tunnels = tunnels
        self.context = context
        self.cuts_done = set()
        self.cuts_lock = threading.Lock()
        self.requests_seen = {}
        self.releases = 0

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that stalls or
        # refuses the certificate holds up nobody else.
        request.settimeout(30)
        if self.context is None:
            super().finish_request(request, client_address)
            return
        try:
            secure = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            log(f"{self.name}: handshake failed: {error}")
            return
        log(f"{self.name}: handshake completed, {secure.version()}")
        try:
            super().finish_request(secure, client_address)
        finally:
            secure.close()

    def handle_error(self, request, client_address):
        log(f"{self.name}: connection ended: {sys.exc_info()[1]}")

    def first_cut(self, key):
        with self.cuts_lock:
            if key in self.cuts_done:
                return False
            self.cuts_done.add(key)
            return True

    def release_stalls(self):
        with self.cuts_lock:
            self.releases += 1

    def releases_so_far(self):
        with self.cuts_lock:
            return self.releases

    # How many requests for the key came before this one.
    def earlier_requests(self, key):
        with self.cuts_lock:
            seen = self.requests_seen.get(key, 0)
            self.requests_seen[key] = seen + 1
            return seen


class FileHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    directory = "."

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        kind, name = (parts[0], "/".join(parts[1:])) if len(parts) > 1 else ("", parts[0])
        if url.path == "/redirect":
            self.send_redirect(query.get("to", [""])[0])
        elif url.path == "/release":
            self.server.release_stalls()
            self.send_empty(200)
        elif kind == "status" and name.isdigit():
            self.send_empty(int(name))
        elif kind in ("", "cut", "stall", "wrong-hash", "chunked", "chunked-cut", "lengths", "auth"):
            body = self.read_file(name)
            if body is None:
                self.send_empty(404)
            else:
                self.send_kind(kind, body, query)
        else:
            self.send_empty(404)

    def read_file(self, name):
        if not name or "/" in name or name.startswith("."):
            return None
        try:
            with open(os.path.join(self.directory, name), "rb") as file:
                return file.read()
        except OSError:
            return None

    def send_kind(self, kind, body, query):
        if kind == "auth" and self.headers.get("Authorization") != AUTHORIZATION:
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="tls12"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if kind == "cut":
            key = query.get("id", [""])[0]
            if self.server.first_cut(key):
                self.send_head(200, body, len(body))
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_now()
                return
        if kind == "stall":
            self.send_head(200, body, len(body))
            self.wfile.write(body[:1000])
            self.wfile.flush()
            self.stall()
            return
        if kind == "wrong-hash":
            body = bytes([body[0] ^ 0xFF]) + body[1:]
        if kind == "chunked-cut":
            cuts = query.get("cuts", [""])[0]
            earlier = self.server.earlier_requests(query.get("id", [""])[0])
            if not cuts.isdigit() or earlier < int(cuts):
                self.send_cut_chunks(body, query.get("at", [""])[0])
                return
            kind = "chunked"
        if kind == "chunked":
            self.send_chunked(body)
            return
        if kind == "lengths":
            self.send_two_lengths(body, query)
            return
        self.send_file(body)

    def send_head(self, status, body, length, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(length))
        self.send_header("ETag", etag_of(body))
        self.send_header("Accept-Ranges", "bytes")
        for field, value in extra:
            self.send_header(field, value)
        self.end_headers()

    def send_file(self, body):
        first, last = self.wanted_range(body)
        if first is None:
            self.send_head(200, body, len(body))
            self.wfile.write(body)
        elif first >= len(body):
            self.send_response(416)
            self.send_header("Content-Range", f"bytes */{len(body)}")
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            last = min(last, len(body) - 1)
            self.send_head(206, body, last - first + 1,
                           [("Content-Range", f"bytes {first}-{last}/{len(body)}")])
            self.wfile.write(body[first : last + 1])

    # (first, last) of a single byte range that applies, or (None, None) for the whole.
    def wanted_range(self, body):
        field = self.headers.get("Range")
        if field is None:
            return None, None
        condition = self.headers.get("If-Range")
        if condition is not None and condition != etag_of(body):
            return None, None
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", field.strip())
        if match is None:
            return None, None
        first = int(match.group(1))
        last = int(match.group(2)) if match.group(2) else len(body) - 1
        if last < first:
            return None, None
        return first, last

    def send_chunked(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("ETag", etag_of(body))
        self.end_headers()
        for start in range(0, len(body), 4096):
            chunk = body[start : start + 4096]
            self.wfile.write(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
        self.wfile.write(b"0\r\n\r\n")

    def send_cut_chunks(self, body, at):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.wfile.write(b"1000\r\n" + body[:4096] + b"\r\n")
        if at == "inside":
            self.wfile.write(b"1000\r\n" + body[4096:5096])
        self.wfile.flush()
        self.close_now()

    def send_two_lengths(self, body, query):
        first = query.get("a", [str(len(body))])[0]
        second = query.get("b", [str(len(body))])[0]
        self.send_response(200)
        self.send_header("Content-Length", first)
        self.send_header("Content-Length", second)
        self.end_headers()
        self.wfile.write(body[: min(len(body), int(first), int(second))])
        self.close_now()

    # A tunnel to a port of this machine's loopback, on a proxy listener only: a proxy as the
    # user's settings may name one. Elsewhere the method is unknown (501), as before.
    def do_CONNECT(self):
        if not self.server.tunnels:
            self.send_error(501, f"Unsupported method ({self.command!r})")
            return
        host, _, port = self.path.rpartition(":")
        if host not in ("localhost", "127.0.0.1") or not port.isdigit():
            self.send_empty(403)
            return
        try:
            upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
        except OSError:
            self.send_empty(502)
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.relay(upstream)

    def relay(self, upstream):
        ends = [self.connection, upstream]
        try:
            while True:
                ready, _, _ = select.select(ends, [], [], 30)
                if not ready:
                    break
                for end in ready:
                    data = end.recv(65536)
                    if not data:
                        return
                    (upstream if end is self.connection else self.connection).sendall(data)
        except OSError:
            pass
        finally:
            upstream.close()
            self.close_connection = True

    def send_redirect(self, target):
        # Only to this machine's loopback: the server redirects for the tests alone.
        if not LOOPBACK_TARGET.match(target):
            self.send_empty(400)
            return
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_empty(self, status):
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def stall(self):
        # Until the client goes (a read returns nothing once it has closed) or a release.
        self.connection.settimeout(0.05)
        started = time.monotonic()
        releases = self.server.releases_so_far()
        ended = "the stall's end"
        while time.monotonic() < started + STALL_SECONDS:
            if self.server.releases_so_far() != releases:
                ended = "a release"
                break
            try:
                if not self.connection.recv(1):
                    ended = "the client's close"
                    break
            except (socket.timeout, ssl.SSLWantReadError):
                continue
            except (OSError, ssl.SSLError) as error:
                ended = f"the client's close ({error})"
                break
        log(f"{self.server.name}: stall ended by {ended} after {time.monotonic() - started:.1f} s")
        self.close_now()

    def close_now(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def log_message(self, format, *args):
        headers = getattr(self, "headers", None)
        key = (headers.get("X-Api-Key") if headers else None) or "-"
        log(f"{self.server.name}: {format % args} client={self.client_name()} key={key}")

    # Which of Wine's clients wrote the request, by the order of its fields: WinHTTP writes
    # User-Agent first, WinINet writes Host (and Accept) before it.
    def client_name(self):
        names = [name.lower() for name in getattr(self, "headers", None) or []]
        if "user-agent" not in names or "host" not in names:
            return "unknown"
        return "winhttp" if names.index("user-agent") < names.index("host") else "wininet"


def etag_of(body):
    return '"' + hashlib.sha256(body).hexdigest()[:16] + '"'


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    FileHandler.directory = sys.argv[1]
    servers = []
    for listener in sys.argv[2:]:
        name, version, cert, key = listener.split(":", 3)
        servers.append(TlsServer(name, tls_context(version, cert, key), FileHandler, version == "proxy"))
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    for server in servers:
        print(server.name, server.server_address[1])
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
