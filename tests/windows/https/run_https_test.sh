#!/usr/bin/env bash
# The https download test: makes throwaway self-signed certificates for this run, serves
# a file over TLS on 127.0.0.1 with them, and runs https_download_tests.exe under Wine
# against that server, with what its cases need in the environment.
#   run_https_test.sh SOURCE_DIR WINE_RUN TEST_EXE WORK_DIR [TEST PROGRAM ARGUMENTS]
set -euo pipefail
source_dir=$1 wine_run=$2 test_exe=$3 work=$4
shift 4

rm -rf "$work"
mkdir -p "$work/site"

# Three self-signed certificates, each its own authority: one for this machine's
# loopback names, valid from now for two days; one for a host that is not the one asked
# for; one for the loopback names that expired years ago. A throwaway signing set-up
# (openssl ca) because it is the one that takes any validity period.
cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = throwaway
[throwaway]
database = $work/index.txt
serial = $work/serial
new_certs_dir = $work
default_md = sha256
policy = anything
copy_extensions = copy
[anything]
commonName = supplied
CNF
: >"$work/index.txt"
certificate() { # NAME SUBJECT-ALT-NAMES VALIDITY-OPTIONS...
    local name=$1 names=$2
    shift 2
    openssl rand -hex 8 >"$work/serial"
    openssl req -new -newkey rsa:2048 -nodes -subj "/CN=installhelper test $name" \
        -addext "subjectAltName=$names" -addext "extendedKeyUsage=serverAuth" \
        -keyout "$work/$name.key" -out "$work/$name.csr" 2>/dev/null
    openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$work/$name.key" -in "$work/$name.csr" \
        -notext -out "$work/$name.pem" "$@" 2>/dev/null
    openssl x509 -in "$work/$name.pem" -outform DER -out "$work/$name.der"
}
certificate loopback "IP:127.0.0.1,DNS:localhost" -days 2
certificate other-host "DNS:files.example" -days 2
certificate expired "IP:127.0.0.1,DNS:localhost" -startdate 20200101000000Z -enddate 20200108000000Z
listeners=(loopback other-host expired)

# A body of many TLS records and many of the DLL's 1024-byte blocks, not a whole number
# of either.
head -c 300001 /dev/urandom >"$work/site/components.bin"

# The server prints one port per listener, in order, once it accepts connections.
pairs=()
for name in "${listeners[@]}"; do pairs+=("$work/$name.pem" "$work/$name.key"); done
python3 "$source_dir/tests/windows/https/https_server.py" "$work/site" "${pairs[@]}" \
    >"$work/ports" 2>"$work/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [ "$(wc -l <"$work/ports")" -ge ${#listeners[@]} ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ "$(wc -l <"$work/ports")" -lt ${#listeners[@]} ]; then
    echo "https test: the server did not start" >&2
    cat "$work/server.log" >&2
    exit 1
fi
mapfile -t ports <"$work/ports"

winpath() { WINEPREFIX=$(sed -n 's/^WINEPREFIX="\(.*\)"$/\1/p' "$wine_run") winepath -w "$1" 2>/dev/null; }

# The URLs name localhost: Wine's name check does not match a certificate's IP address
# entries, so a URL with 127.0.0.1 would fail on every certificate.
IH_HTTPS_EXPECTED=$(winpath "$work/site/components.bin")
export IH_HTTPS_EXPECTED
for i in "${!listeners[@]}"; do
    var=IH_HTTPS_$(tr 'a-z-' 'A-Z_' <<<"${listeners[$i]}")
    export "${var}_URL=https://localhost:${ports[$i]}/components.bin"
    export "${var}_CERT=$(winpath "$work/${listeners[$i]}.der")"
done
# Each case in a process of its own: Wine's certificate checks take the trusted roots as
# they are when a process first checks a chain, so a change made later in the same
# process would go unseen.
cases=$("$wine_run" "$test_exe" --gtest_list_tests "$@" | tr -d '\r' |
        awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }')
[ -n "$cases" ] || { echo "https test: no cases to run" >&2; exit 1; }
failed=()
for case in $cases; do
    "$wine_run" "$test_exe" "--gtest_filter=$case" || failed+=("$case")
done
echo "--- server log"
cat "$work/server.log"
if [ ${#failed[@]} -gt 0 ]; then
    echo "https test: failed: ${failed[*]}" >&2
    exit 1
fi
echo "https test: passed"
