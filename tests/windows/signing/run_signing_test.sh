#!/usr/bin/env bash
# Signing for real, at test time: pack.exe (under Wine) and the Linux pack tool each make a
# key and sign fresh files with their own key and with the other's, the openssl command
# signs as a third signer would (tests/signing/openssl_sign.sh); then signing_tests.exe
# verifies every signature with the DLL's verifier and checks who may read pack.exe's key.
#   run_signing_test.sh SOURCE_DIR WINE_RUN PACK_EXE NATIVE_PACK TEST_EXE WORK_DIR
set -euo pipefail
source_dir=$1 wine_run=$2 pack_exe=$3 native_pack=$4 test_exe=$5 work=$6

if [ ! -x "$native_pack" ]; then
    echo "run_signing_test: the Linux pack tool $native_pack is missing: build the native preset first" \
         "(scripts/test does)" >&2
    exit 1
fi
rm -rf "$work"
mkdir -p "$work"

# Keys: stdout is the public key; pack.exe's ends its line with CR LF, as Windows programs do.
exe_pub=$("$wine_run" "$pack_exe" keygen "Z:$work/pack-exe.key" | tr -d '\r')
linux_pub=$("$native_pack" keygen "$work/linux-pack.key")
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/openssl.pem" 2>/dev/null
openssl_pub=$("$source_dir/tests/signing/openssl_sign.sh" public "$work/openssl.pem")

# Wine keeps no access list of its own: it maps the one asked for to the Unix mode, so
# nobody but the owner's group may read pack.exe's key file there either.
mode=$(stat -c %a "$work/pack-exe.key")
if [ "${mode: -1}" != 0 ]; then
    echo "run_signing_test: pack.exe's key file has mode $mode: others may read it" >&2
    exit 1
fi
[ "$(stat -c %a "$work/linux-pack.key")" = 600 ] || { echo "run_signing_test: the Linux key is not 0600" >&2; exit 1; }

# Each folder: the same three files, signed by one signer with one key.
signed_folder() { # NAME
    mkdir -p "$work/$1"
    head -c 1048576 /dev/urandom >"$work/$1/data.bin"
    printf 'a file whose published name has blanks\n' >"$work/$1/Setup 2.0.exe"
    : >"$work/$1/empty.bin"
    files=("$work/$1/data.bin" "$work/$1/Setup 2.0.exe" "$work/$1/empty.bin")
}
signed_folder pack-exe
"$wine_run" "$pack_exe" sign --key "Z:$work/pack-exe.key" "${files[@]/#/Z:}" >/dev/null
signed_folder pack-exe-with-linux-key
"$wine_run" "$pack_exe" sign --key "Z:$work/linux-pack.key" "${files[@]/#/Z:}" >/dev/null
signed_folder linux-pack
"$native_pack" sign --key "$work/linux-pack.key" "${files[@]}" >/dev/null
signed_folder linux-pack-with-exe-key
"$native_pack" sign --key "$work/pack-exe.key" "${files[@]}" >/dev/null
signed_folder openssl
for file in "${files[@]}"; do "$source_dir/tests/signing/openssl_sign.sh" sign "$work/openssl.pem" "$file"; done

cat >"$work/signers.txt" <<LIST
pack-exe $exe_pub
pack-exe-with-linux-key $linux_pub
linux-pack $linux_pub
linux-pack-with-exe-key $exe_pub
openssl $openssl_pub
LIST

IH_SIGNING_WORK="Z:$work" "$wine_run" "$test_exe"
