#!/usr/bin/env bash
# Builds the example installers with makensis against a local HTTP server and a sample
# pack, and runs them under Wine. The 8-bit example runs silently, and the script checks
# what it installed and logged. The Unicode example runs silently and interactively from
# TEST_EXE (nsis_installer_tests), which watches its windows, clicks its pages and checks
# its folder beyond the ANSI code page.
#   run_installer_test.sh SOURCE_DIR WINE_RUN DLL WORK_DIR TEST_EXE
set -euo pipefail
source_dir=$1 wine_run=$2 dll=$3 work=$4 test_exe=$5

rm -rf "$work"
mkdir -p "$work/site" "$work/target"

# The pack: three members, blank padded, the first one for the program folder.
{
    printf '%-120s' 3
    printf '%-100s%-20s' corvane.exe 10
    printf '%-100s%-20s' readme.txt 12
    printf '%-100s%-20s' 'docs\guide.txt' 9
    printf 'MZprogram!'
    printf 'Read me now.'
    printf 'The guide'
} >"$work/components.pak"
mkdir -p "$work/target/data/docs" "$work/target/all/docs"

printf 'latest components list\n' >"$work/site/latest.txt"

. "$source_dir/scripts/lib/http-server.sh"
trap http_server_stop EXIT
http_server_start "$work/site"
port=$ih_http_port

winpath() { WINEPREFIX=$(sed -n 's/^WINEPREFIX="\(.*\)"$/\1/p' "$wine_run") winepath -w "$1" 2>/dev/null; }

makensis -V2 -INPUTCHARSET UTF8 \
    "-DDLL=$dll" "-DPACK=$work/components.pak" \
    "-DURL=http://127.0.0.1:$port/latest.txt" "-DOUTFILE=$work/corvane-components.exe" \
    "$source_dir/tests/nsis/system-calls-example.nsi"

status=0
"$wine_run" "$work/corvane-components.exe" /S "/D=$(winpath "$work/target")" || status=$?

fail() { echo "installer test: $*" >&2; exit 1; }
log="$work/target/install.log"
[ -f "$log" ] || fail "no install.log (installer exit status $status)"
echo "--- install.log"; tr -d '\r' <"$log"
[ "$status" -eq 0 ] || fail "installer exit status $status"
diff <(tr -d '\r' <"$log") - <<'EOF2' || fail "unexpected results in install.log"
UnpackMultipaths=1
Unpack=1
GetFileFromURL=0
done
EOF2
check() { [ "$(cat "$work/target/$1")" = "$2" ] || fail "$1 does not hold '$2'"; }
check program/corvane.exe 'MZprogram!'
check data/readme.txt 'Read me now.'
check data/docs/guide.txt 'The guide'
check all/corvane.exe 'MZprogram!'
check all/docs/guide.txt 'The guide'
check data/latest.txt 'latest components list'
[ ! -e "$work/target/data/corvane.exe" ] || fail "the first member went to the other folder"
echo "installer test: the 8-bit example passed"

# The Unicode example; its release notes are not on the server (404).
makensis -V2 -INPUTCHARSET UTF8 \
    "-DDLL=$dll" "-DPACK=$work/components.pak" \
    "-DURL=http://127.0.0.1:$port/latest.txt" "-DNOTES_URL=http://127.0.0.1:$port/notes.txt" \
    "-DURL_SHA256=$(sha256sum "$work/site/latest.txt" | cut -d' ' -f1)" \
    "-DOUTFILE=$work/corvane-setup.exe" \
    "$source_dir/tests/nsis/system-calls-unicode-example.nsi"
mkdir -p "$work/unicode"
IH_NSIS_INSTALLER=$(winpath "$work/corvane-setup.exe") IH_NSIS_WORK=$(winpath "$work/unicode") \
    "$wine_run" "$test_exe" || fail "the Unicode example failed"
echo "installer test: passed"
