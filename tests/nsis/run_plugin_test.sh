#!/usr/bin/env bash
# Builds the plugin's test installers with makensis (both character sets, and the two
# unload runs) and the two examples against the plugin test server and a sample pack, and runs them
# under Wine: the 8-bit example silently, checked here; the others through TEST_EXE
# (nsis_plugin_tests), which drives their windows and checks what they logged.
#   run_plugin_test.sh SOURCE_DIR WINE_RUN PLUGINS_DIR WORK_DIR TEST_EXE
set -euo pipefail
source_dir=$1 wine_run=$2 plugins=$3 work=$4 test_exe=$5

if mountpoint -q "$work/disk" 2>/dev/null; then
    umount "$work/disk"
fi
rm -rf "$work"
mkdir -p "$work"

{
    printf '%-120s' 3
    printf '%-100s%-20s' corvane.exe 10
    printf '%-100s%-20s' readme.txt 12
    printf '%-100s%-20s' 'docs\guide.txt' 9
    printf 'MZprogram!'
    printf 'Read me now.'
    printf 'The guide'
} >"$work/components.pak"
# A member whose name has '/': the plugin shows it with '\'.
{
    printf '%-120s' 2
    printf '%-100s%-20s' readme.txt 12
    printf '%-100s%-20s' docs/guide.txt 9
    printf 'Read me now.'
    printf 'The guide'
} >"$work/words.pak"

file_text='latest components list'
# The publisher of the signed rows: a key made for the run, file.txt signed with it as
# pack sign signs (tests/signing/openssl_sign.sh follows the same format); another key that
# signed nothing.
printf '%s' "$file_text" >"$work/file.txt"
for name in publisher other; do
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/$name.pem" 2>/dev/null
done
publisher_key=$("$source_dir/tests/signing/openssl_sign.sh" public "$work/publisher.pem")
other_key=$("$source_dir/tests/signing/openssl_sign.sh" public "$work/other.pem")
"$source_dir/tests/signing/openssl_sign.sh" sign "$work/publisher.pem" "$work/file.txt"
publisher_key_id=$(sed -n 's/^key //p' "$work/file.txt.sig")
# A stalled request is held for 3 seconds at most: Wine's client does not end a pending
# request whose handle is closed, so its thread waits for the peer to hang up.
python3 "$source_dir/tests/nsis/plugin_test_server.py" "$work/ports" "$file_text" 3 "$work/file.txt.sig" \
    "$work/requests.log" </dev/null >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r port refused <"$work/ports"
file_sha256=$(printf '%s' "$file_text" | sha256sum | cut -d' ' -f1)

winpath() { WINEPREFIX=$(sed -n 's/^WINEPREFIX="\(.*\)"$/\1/p' "$wine_run") winepath -w "$1" 2>/dev/null; }

build() { # OUTFILE NSI [DEFINE...]
    local out=$1 nsi=$2
    shift 2
    makensis -V2 -INPUTCHARSET UTF8 "-DPLUGINS=$plugins" "-DPACK=$work/components.pak" \
        "-DWORDS_PACK=$work/words.pak" "-DTEXTS=$source_dir/translations/de.txt" \
        "-DBASE=http://127.0.0.1:$port" "-DREFUSED=http://127.0.0.1:$refused" \
        "-DFILE_SHA256=$file_sha256" "-DPUBLISHER_KEY=$publisher_key" "-DOTHER_KEY=$other_key" \
        "-DRU_TEXTS=$source_dir/translations/ru.txt" "-DOUTFILE=$work/$out" "$@" \
        "$source_dir/tests/nsis/$nsi"
}
if [ "$test_exe" = "--queue" ]; then
    # The disk check's row: a 2 MiB tmpfs for the run (mounting needs root, as scripts/test
    # and CI run; without it the test fails, since the row cannot be judged elsewhere).
    disk="$work/disk"
    mkdir -p "$disk"
    if ! error=$(mount -t tmpfs -o size=2m,mode=0777 installhelper-queue-disk "$disk" 2>&1); then
        echo "queue installer test: FAILED: cannot mount a 2 MiB tmpfs at $disk (${error:-mount failed});" \
             "it needs root (CAP_SYS_ADMIN)" >&2
        exit 1
    fi
    trap 'umount "$disk" 2>/dev/null || true; kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
    disk_path=$(winpath "$disk")
    build queue-unicode.exe plugin_queue.nsi "-DDISK=$disk_path"
    build queue-ansi.exe plugin_queue.nsi -DANSI "-DDISK=$disk_path"
    build queue-close-unicode.exe plugin_queue_close.nsi
    build queue-close-ansi.exe plugin_queue_close.nsi -DANSI
    mkdir -p "$work/runs"
    IH_QUEUE_UNICODE=$(winpath "$work/queue-unicode.exe") IH_QUEUE_ANSI=$(winpath "$work/queue-ansi.exe") \
    IH_QUEUE_CLOSE_UNICODE=$(winpath "$work/queue-close-unicode.exe") \
    IH_QUEUE_CLOSE_ANSI=$(winpath "$work/queue-close-ansi.exe") IH_PLUGIN_WORK=$(winpath "$work/runs") \
    IH_QUEUE_REQUESTS=$(winpath "$work/requests.log") IH_PLUGIN_KEY_ID=$publisher_key_id IH_QUEUE_DISK=$disk_path \
        "$wine_run" "$6" || { echo "queue installer test: failed" >&2; exit 1; }
    echo "queue installer test: passed"
    exit 0
fi
build rows-unicode.exe plugin_rows.nsi
build rows-ansi.exe plugin_rows.nsi -DANSI
build unload.exe plugin_unload.nsi
build cancels.exe plugin_unload_cancels.nsi

# The examples of examples/nsis, as an author builds them against the plugins.
example() { # OUTFILE NSI
    makensis -V2 -INPUTCHARSET UTF8 "-DPLUGINS=$plugins" "-DPACK=$work/components.pak" \
        "-DURL=http://127.0.0.1:$port/file.txt" "-DURL_SHA256=$file_sha256" \
        "-DNOTES_URL=http://127.0.0.1:$port/notes.txt" "-DOUTFILE=$work/$1" "$source_dir/examples/nsis/$2"
}
example example-ansi.exe installhelper-example.nsi
example example-unicode.exe installhelper-unicode-example.nsi

fail() { echo "plugin installer test: $*" >&2; exit 1; }
# The 8-bit example, silently: what it installed and logged.
mkdir -p "$work/example-ansi"
status=0
"$wine_run" "$work/example-ansi.exe" /S "/D=$(winpath "$work/example-ansi")" || status=$?
log="$work/example-ansi/install.log"
[ -f "$log" ] || fail "the 8-bit example wrote no install.log (exit status $status)"
echo "--- install.log of the 8-bit example"; tr -d '\r' <"$log"
[ "$status" -eq 0 ] || fail "the 8-bit example's exit status is $status"
diff <(tr -d '\r' <"$log") - <<'EOF2' || fail "unexpected results in the 8-bit example's install.log"
Unpack=OK
Unpack=OK
Download=OK
done
EOF2
check() { [ "$(cat "$work/example-ansi/$1")" = "$2" ] || fail "$1 does not hold '$2'"; }
check program/corvane.exe 'MZprogram!'
check data/readme.txt 'Read me now.'
check data/docs/guide.txt 'The guide'
check all/corvane.exe 'MZprogram!'
check all/docs/guide.txt 'The guide'
check data/latest.txt "$file_text"

mkdir -p "$work/runs"
IH_PLUGIN_UNICODE=$(winpath "$work/rows-unicode.exe") IH_PLUGIN_ANSI=$(winpath "$work/rows-ansi.exe") \
IH_PLUGIN_UNLOAD=$(winpath "$work/unload.exe") IH_PLUGIN_CANCELS=$(winpath "$work/cancels.exe") \
IH_PLUGIN_EXAMPLE=$(winpath "$work/example-unicode.exe") \
IH_PLUGIN_WORK=$(winpath "$work/runs") \
IH_PLUGIN_FILE_SHA256=$file_sha256 IH_PLUGIN_KEY_ID=$publisher_key_id IH_PLUGIN_BASE=http://127.0.0.1:$port \
    "$wine_run" "$test_exe" || { echo "plugin installer test: failed" >&2; exit 1; }
echo "plugin installer test: passed"
