#!/usr/bin/env bash
# The Authenticode check: makes two self-signed code-signing certificates for this run
# (one for "Acme, Inc.", one for another publisher), signs copies of a small program of
# this build with osslsigncode, alters one byte of a signed copy, and runs TEST_EXE under
# Wine on the files: authenticode_tests.exe (the check itself) or publisher_download_tests.exe
# (the check in the extended download).
#   run_authenticode_test.sh WINE_RUN TEST_EXE PROGRAM WORK_DIR
set -euo pipefail
wine_run=$1 test_exe=$2 program=$3 work=$4

command -v osslsigncode >/dev/null || { echo "run_authenticode_test: osslsigncode is missing (scripts/setup installs it)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

certificate() { # NAME SUBJECT
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "$2" \
        -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
        -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null
}
certificate acme "/C=DE/O=Acme, Inc./CN=Acme Code Signing"
certificate other "/C=US/O=Other Corp/CN=Other Code Signing"

cp "$program" "$work/unsigned.exe"
for name in acme other; do
    osslsigncode sign -certs "$work/$name.pem" -key "$work/$name.key" -h sha256 -n "installhelper test" \
        -in "$work/unsigned.exe" -out "$work/$name.exe" >/dev/null
done
# One byte of the program's code changed after signing: the digest no longer holds.
cp "$work/acme.exe" "$work/altered.exe"
python3 - "$work/altered.exe" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(0x1000)
    byte = f.read(1)[0]
    f.seek(0x1000)
    f.write(bytes([byte ^ 0xFF]))
PY
printf 'not a program\n' >"$work/text.txt"

IH_AUTHENTICODE_WORK="Z:$work" "$wine_run" "$test_exe"
