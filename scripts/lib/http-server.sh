# Sourced by the scripts that download from a local web server: serves one folder over
# HTTP on 127.0.0.1, on a free port, until stopped.
#   http_server_start DIR [BYTES_PER_SECOND]   sets ih_http_port; with a rate, each body is
#                                              sent at about that speed, so that a small
#                                              file takes a moment
#   http_server_stop                           stops the server started here
# The server answers GET and HEAD with Content-Length and logs nothing.

ih_http_pid=""
ih_http_port=""

http_server_start() {
    local dir=$1 rate=${2:-0}
    local port_file
    port_file=$(mktemp)
    rm -f "$port_file"
    # Port 0: the system picks a free one, which the server writes into the port file.
    python3 -c '
import functools, http.server, os, sys, time
directory, port_file, rate = sys.argv[1], sys.argv[2], int(sys.argv[3])

class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def copyfile(self, source, output):
        if rate <= 0:
            return super().copyfile(source, output)
        chunk = max(1, rate // 20)
        while True:
            data = source.read(chunk)
            if not data:
                break
            output.write(data)
            time.sleep(0.05)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=directory))
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
' "$dir" "$port_file" "$rate" </dev/null >/dev/null 2>&1 &
    ih_http_pid=$!
    local tries=0
    until [ -s "$port_file" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$ih_http_pid" 2>/dev/null; then
            echo "http-server: the server did not start" >&2
            rm -f "$port_file"
            ih_http_pid=""
            return 1
        fi
        sleep 0.1
    done
    ih_http_port=$(cat "$port_file")
    rm -f "$port_file"
}

http_server_stop() {
    if [ -n "$ih_http_pid" ]; then
        kill "$ih_http_pid" 2>/dev/null || true
        wait "$ih_http_pid" 2>/dev/null || true
        ih_http_pid=""
    fi
}
