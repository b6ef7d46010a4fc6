#!/usr/bin/env bash
# A signer of this system's signature files that is not the pack tool: the openssl command
# and coreutils, following docs/signatures.md step by step. The tests use it to show that
# the format can be written from its description alone.
#
# Usage: openssl_sign.sh public PRIVATE.pem          prints the public key, X || Y in hex
#        openssl_sign.sh sign PRIVATE.pem FILE [NAME] writes FILE.sig, signed for NAME
#                                                    (default: FILE's own name)
set -euo pipefail

hex() { od -An -v -tx1 | tr -d ' \n'; }

# X || Y: the last 64 bytes of the public key's DER encoding (04 || X || Y at its end).
public_key() { openssl pkey -in "$1" -pubout -outform DER | tail -c 64; }

case "${1:-}" in
public)
    public_key "$2" | hex
    echo
    ;;
sign)
    key=$2 file=$3 name=${4:-$(basename "$3")}
    size=$(wc -c <"$file" | tr -d ' ')
    sha=$(openssl dgst -sha256 -r "$file" | cut -c1-64)
    key_id=$(public_key "$key" | openssl dgst -sha256 -binary | head -c 8 | hex)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # The canonical text: the five lines, each ended by LF.
    printf 'format installhelper-signature-1\nfile %s\nsize %s\nsha256 %s\nkey %s\n' \
        "$name" "$size" "$sha" "$key_id" >"$work/signed.txt"
    # ECDSA P-256 with SHA-256 over it; openssl writes DER, SEQUENCE { INTEGER r, INTEGER s }.
    openssl dgst -sha256 -sign "$key" -out "$work/signature.der" "$work/signed.txt"
    # r and s as 64 hex digits each: asn1parse shows each INTEGER's value in hex (without
    # DER's sign byte), which may be shorter than 64 digits.
    rs=""
    for part in $(openssl asn1parse -inform DER -in "$work/signature.der" | awk -F: '/INTEGER/ {print $NF}'); do
        part=$(printf '%s' "$part" | tr 'A-F' 'a-f')
        rs+=$(printf '%64s' "$part" | tr ' ' 0)
    done
    [ ${#rs} -eq 128 ] || { echo "openssl_sign.sh: unexpected signature" >&2; exit 1; }
    { cat "$work/signed.txt"; printf 'signature %s\n' "$rs"; } >"$file.sig"
    ;;
*)
    echo "usage: openssl_sign.sh public PRIVATE.pem | sign PRIVATE.pem FILE [NAME]" >&2
    exit 2
    ;;
esac
