#!/usr/bin/env bash
# Every ```nsis block of README.md, as a setup author uses it: pasted alone into an empty
# .nsi, with only the paths and URLs replaced (readme_blocks.py says which and how), built
# with makensis (warnings are errors) and run silently under Wine against a local web
# server. A block passes when its installer ends with exit status 0, every member that
# the unpack calls printed was written whole, every file it downloaded or unpacked holds
# what was served or packed, and its log, if it writes one, reports OK on every line.
# Prints the list of the blocks it ran.
#   run_readme_blocks_test.sh SOURCE_DIR WINE_RUN DLL PLUGINS_DIR WORK_DIR
set -euo pipefail
source_dir=$1 wine_run=$2 dll=$3 plugins=$4 work=$5

fail() { echo "README block test: $*" >&2; exit 1; }
command -v makensis >/dev/null || fail "makensis is missing (package nsis; scripts/setup installs it)"

rm -rf "$work"
mkdir -p "$work/site" "$work/blocks"

# The release bundle's layout, from the build: what path\to\installhelper\ stands for.
bundle="$work/bundle"
mkdir -p "$bundle/nsis/Plugins/x86-unicode" "$bundle/nsis/Plugins/x86-ansi"
cp "$dll" "$bundle/"
cp "$plugins/x86-unicode/installhelper_nsis.dll" "$bundle/nsis/Plugins/x86-unicode/"
cp "$plugins/x86-ansi/installhelper_nsis.dll" "$bundle/nsis/Plugins/x86-ansi/"
mkdir -p "$bundle/translations"
cp "$source_dir"/translations/*.txt "$bundle/translations/"

# The author's pack beside each script: three members, the first one for the program
# folder, one in a subfolder.
make_pack() {
    printf '%-120s' 3
    printf '%-100s%-20s' corvane.exe 10
    printf '%-100s%-20s' readme.txt 12
    printf '%-100s%-20s' 'docs\guide.txt' 9
    printf 'MZprogram!'
    printf 'Read me now.'
    printf 'The guide'
}
declare -A member_text=([corvane.exe]='MZprogram!' [readme.txt]='Read me now.' [guide.txt]='The guide')

printf 'latest components list\n' >"$work/site/latest.txt"
latest_sha256=$(sha256sum "$work/site/latest.txt" | cut -d' ' -f1)
# The publisher of the signed-download block: a key made for the run, latest.txt.sig beside
# the file, signed as pack sign signs (tests/signing/openssl_sign.sh follows the same format).
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/publisher.pem" 2>/dev/null
publisher_key=$("$source_dir/tests/signing/openssl_sign.sh" public "$work/publisher.pem")
"$source_dir/tests/signing/openssl_sign.sh" sign "$work/publisher.pem" "$work/site/latest.txt"

. "$source_dir/scripts/lib/http-server.sh"
trap http_server_stop EXIT
http_server_start "$work/site"

python3 "$source_dir/tests/nsis/readme_blocks.py" "$source_dir/README.md" "$bundle" \
    "http://127.0.0.1:$ih_http_port/" "$work/blocks"

winpath() { WINEPREFIX=$(sed -n 's/^WINEPREFIX="\(.*\)"$/\1/p' "$wine_run") winepath -w "$1" 2>/dev/null; }

# Empty when the installation below TARGET is as the block meant it, else what is wrong.
# OUTPUT holds what the installer printed: the unpack calls' lines.
check_installation() { # TARGET OUTPUT
    local target=$1 output=$2 name file found
    # UnpackMultipaths prints no blank before OK.
    tr -d '\r' <"$output" | grep '^Unpacking ' | grep -Ev '\([0-9]+ bytes\) ?OK, written=[0-9]+ bytes$' || true
    found=$(find "$target" -type f -name latest.txt)
    [ -n "$found" ] || { echo "no latest.txt was downloaded"; return; }
    for file in $found; do
        cmp -s "$file" "$work/site/latest.txt" || echo "${file#"$target"/} differs from the served file"
    done
    for name in "${!member_text[@]}"; do
        found=$(find "$target" -type f -name "$name")
        [ -n "$found" ] || echo "no $name was unpacked"
        for file in $found; do
            [ "$(cat "$file")" = "${member_text[$name]}" ] || echo "${file#"$target"/} does not hold the member's bytes"
        done
    done
    for file in $(find "$target" -type f -name '*.log'); do
        if tr -d '\r' <"$file" | grep -v ': OK$' | grep -q .; then
            echo "${file#"$target"/} reports a failure: $(tr -d '\r' <"$file" | tr '\n' ' ')"
        fi
    done
}

failed=()
ran=()
while IFS=$'\t' read -r name line heading; do
    dir="$work/blocks/$name"
    label="block $name (README.md line $line, under \"$heading\")"
    ran+=("$label")
    make_pack >"$dir/components.pak"
    # As the author builds it; the defines a block asks for on the command line are the
    # SHA-256 of the file at its URL and the public key of its publisher.
    if ! (cd "$dir" && makensis -V2 -WX -INPUTCHARSET UTF8 "-DURL_SHA256=$latest_sha256" \
              "-DPUBLISHER_KEY=$publisher_key" block.nsi); then
        echo "$label: makensis failed" >&2
        failed+=("$name")
        continue
    fi
    mkdir -p "$dir/target"
    status=0
    "$wine_run" "$dir/block.exe" /S "/D=$(winpath "$dir/target")" </dev/null >"$dir/output.txt" || status=$?
    problems=$(check_installation "$dir/target" "$dir/output.txt")
    if [ "$status" -ne 0 ] || [ -n "$problems" ]; then
        echo "$label: the installer's exit status is $status" >&2
        [ -z "$problems" ] || sed 's/^/  /' <<<"$problems" >&2
        failed+=("$name")
        continue
    fi
    echo "$label: built and ran, installed as meant"
done <"$work/blocks/blocks.txt"

echo "README blocks run:"
printf '  %s\n' "${ran[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "README block test: failed: ${failed[*]}" >&2
    exit 1
fi
echo "README block test: passed (${#ran[@]} blocks)"
