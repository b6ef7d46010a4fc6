#!/usr/bin/env bash
# Makes the signed fixtures in this folder again: a key by each pack tool (linux-pack.key,
# pack-exe.key) and one for the openssl command (its public key in openssl/public.hex), and
# release.txt's signature file by each signer (linux-pack/, pack-exe/, openssl/). The tests
# check that every later build still reads and verifies these files: signature files that
# are published must stay valid, and each tool must read the other's key file.
#
# Usage: tests/signing/make_fixtures.sh NATIVE_PACK WINE_RUN PACK_EXE
#   for example build/native/bin/pack build/windows/wine-run build/windows/bin/pack.exe
#   (with a Wine session running, as scripts/lib/wine-session.sh starts one)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pack=$1 wine_run=$2 pack_exe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$here/linux-pack.key" "$here/pack-exe.key" "$here/linux-pack" "$here/pack-exe" "$here/openssl"
mkdir -p "$here/linux-pack" "$here/pack-exe" "$here/openssl"
"$pack" keygen "$here/linux-pack.key" >/dev/null
"$wine_run" "$pack_exe" keygen "Z:$here/pack-exe.key" >/dev/null
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/openssl.pem" 2>/dev/null
"$here/openssl_sign.sh" public "$work/openssl.pem" >"$here/openssl/public.hex"

cp "$here/release.txt" "$work/release.txt"
"$pack" sign --key "$here/linux-pack.key" "$work/release.txt" >/dev/null
mv "$work/release.txt.sig" "$here/linux-pack/"
"$wine_run" "$pack_exe" sign --key "Z:$here/pack-exe.key" "Z:$work/release.txt" >/dev/null
mv "$work/release.txt.sig" "$here/pack-exe/"
"$here/openssl_sign.sh" sign "$work/openssl.pem" "$work/release.txt"
mv "$work/release.txt.sig" "$here/openssl/"
# The key files are only the tests' own: readable as any file of the repository.
chmod 644 "$here/linux-pack.key" "$here/pack-exe.key"
echo "make_fixtures: keys and signature files written in $here"
