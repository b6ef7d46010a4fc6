#!/usr/bin/env bash
# Downloads from a system whose TLS 1.2 is off by default. Boots a Wine prefix of its own
# with the secure channel's TLS 1.2 client turned off by default (as on Windows 7 without
# updates), makes a certificate authority and server certificates for this run, trusts
# the authority in that prefix, serves files on 127.0.0.1 from listeners that speak one
# TLS version each, and runs TEST_EXE's cases in that prefix, each in a process of its own:
# the secure channel reads the setting once per process, so a case whose name holds
# "Tls12On" runs with it switched back on (DisabledByDefault=0), every other one with it
# off (DisabledByDefault=1).
#   run_tls12_test.sh SOURCE_DIR TEST_EXE WORK_DIR [TEST PROGRAM ARGUMENTS]
# TEST_EXE finds what it needs in the environment (see tls12_setup.h); it is also called
# once as "TEST_EXE --trust-root CA.der" to trust the authority.
set -euo pipefail
source_dir=$1 test_exe=$2 work=$3
shift 3

# Wine processes of an earlier run in this prefix, if one was cut short.
if [ -d "$work/wineprefix" ]; then
    WINEPREFIX="$work/wineprefix" wineserver -k >/dev/null 2>&1 || true
fi
rm -rf "$work"
mkdir -p "$work/site" "$work/ca"

# --- certificates, made for this run
# Two authorities: "trusted", which the prefix trusts, and "stranger", which it does not.
# Server certificates signed with a throwaway signing set-up (openssl ca), the one that
# takes any validity period.
authority() { # NAME
    openssl req -x509 -new -newkey rsa:2048 -nodes -days 2 -subj "/CN=installhelper test authority $1" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$work/ca/$1.key" -out "$work/ca/$1.pem" 2>/dev/null
    openssl x509 -in "$work/ca/$1.pem" -outform DER -out "$work/ca/$1.der"
}
authority trusted
authority stranger
cat >"$work/ca/ca.cnf" <<CNF
[ca]
default_ca = throwaway
[throwaway]
database = $work/ca/index.txt
serial = $work/ca/serial
new_certs_dir = $work/ca
default_md = sha256
policy = anything
copy_extensions = copy
[anything]
commonName = supplied
CNF
: >"$work/ca/index.txt"
leaf() { # NAME AUTHORITY SUBJECT-ALT-NAMES VALIDITY-OPTIONS...
    local name=$1 signer=$2 names=$3
    shift 3
    openssl rand -hex 8 >"$work/ca/serial"
    openssl req -new -newkey rsa:2048 -nodes -subj "/CN=installhelper test $name" \
        -addext "subjectAltName=$names" -addext "extendedKeyUsage=serverAuth" \
        -addext "basicConstraints=CA:FALSE" \
        -keyout "$work/ca/$name.key" -out "$work/ca/$name.csr" 2>/dev/null
    openssl ca -batch -config "$work/ca/ca.cnf" -cert "$work/ca/$signer.pem" -keyfile "$work/ca/$signer.key" \
        -in "$work/ca/$name.csr" -notext -out "$work/ca/$name.leaf.pem" "$@" 2>/dev/null
    # The chain the server presents: the leaf, then its authority.
    cat "$work/ca/$name.leaf.pem" "$work/ca/$signer.pem" >"$work/ca/$name.pem"
}
loopback="DNS:localhost,IP:127.0.0.1"
leaf good trusted "$loopback" -days 2
leaf expired trusted "$loopback" -startdate 20200101000000Z -enddate 20200108000000Z
leaf other-host trusted "DNS:files.example" -days 2
leaf untrusted stranger "$loopback" -days 2

# --- the files: a body of many TLS records and many 1024-byte blocks, not a whole number
# of either
head -c 300001 /dev/urandom >"$work/site/file.bin"

# --- the server: NAME:VERSION:CERT-CHAIN:KEY per listener
listeners=(
    "GOOD:1.2:$work/ca/good.pem:$work/ca/good.key"
    "EXPIRED:1.2:$work/ca/expired.pem:$work/ca/expired.key"
    "OTHER_HOST:1.2:$work/ca/other-host.pem:$work/ca/other-host.key"
    "UNTRUSTED:1.2:$work/ca/untrusted.pem:$work/ca/untrusted.key"
    "TLS13_ONLY:1.3:$work/ca/good.pem:$work/ca/good.key"
    "TLS10_ONLY:1.0:$work/ca/good.pem:$work/ca/good.key"
    "PLAIN:plain:-:-"
    "PROXY:proxy:-:-"
)
python3 "$source_dir/tests/windows/tls12/tls12_server.py" "$work/site" "${listeners[@]}" \
    >"$work/ports" 2>"$work/server.log" &
server=$!

# --- the prefix: booted as every test prefix is (detached server, Managed=N)
. "$source_dir/scripts/lib/wine-session.sh"
finish() {
    wine_session_stop
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
trap finish EXIT
# An X display of its own (Xvfb on a free number): the first boot of a fresh prefix shows
# a window of its own, which must not come between a test that runs meanwhile and the
# windows it finds and clicks.
unset DISPLAY
wine_session_start "$work"
# IH_TLS12_WINEDEBUG: Wine's trace channels for a look inside (for example
# +winhttp,+secur32); none by default.
export WINEDEBUG=${IH_TLS12_WINEDEBUG:--all}
IH_TLS12_SCHANNEL_KEY='HKLM\System\CurrentControlSet\Control\SecurityProviders\SCHANNEL\Protocols\TLS 1.2\Client'
wine "$test_exe" --trust-root "$(winepath -w "$work/ca/trusted.der" 2>/dev/null)" </dev/null

for _ in $(seq 100); do
    [ "$(wc -l <"$work/ports")" -ge ${#listeners[@]} ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ "$(wc -l <"$work/ports")" -lt ${#listeners[@]} ]; then
    echo "tls12 test: the server did not start" >&2
    cat "$work/server.log" >&2
    exit 1
fi

# The URLs name localhost: Wine's name check does not match a certificate's IP address
# entries.
# PLAIN speaks plain http; its origin says https all the same, for the rows that ask
# what a client makes of a server that answers a handshake with something else.
while read -r name port; do
    export "IH_TLS12_${name}_ORIGIN=https://localhost:$port"
done <"$work/ports"
IH_TLS12_EXPECTED=$(winepath -w "$work/site/file.bin" 2>/dev/null)
export IH_TLS12_EXPECTED
IH_TLS12_SERVER_LOG=$(winepath -w "$work/server.log" 2>/dev/null)
export IH_TLS12_SERVER_LOG

cases=$(wine "$test_exe" --gtest_list_tests "$@" </dev/null | tr -d '\r' |
        awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }')
[ -n "$cases" ] || { echo "tls12 test: no cases to run" >&2; exit 1; }
failed=()
for case in $cases; do
    # The secure channel reads the setting once per process.
    disabled=1
    [[ $case == *Tls12On* ]] && disabled=0
    wine reg add "$IH_TLS12_SCHANNEL_KEY" /v DisabledByDefault /t REG_DWORD /d $disabled /f </dev/null >/dev/null 2>&1
    wine "$test_exe" "--gtest_filter=$case" </dev/null || failed+=("$case")
done
echo "--- server log"
cat "$work/server.log"
if [ ${#failed[@]} -gt 0 ]; then
    echo "tls12 test: failed: ${failed[*]}" >&2
    exit 1
fi
echo "tls12 test: passed"
