#!/usr/bin/env bash
# The unpack test on a really full disk: mounts a 2 MiB tmpfs for the run, passes its
# Windows path to hostile_unpack_tests.exe (IH_FULL_DISK_DIR) and unmounts it afterwards.
# Mounting needs root (CI runs as root); where it is not allowed, the program still runs
# and skips its full-disk rows with the reason (IH_FULL_DISK_UNAVAILABLE).
#   run_unpack_disk_test.sh WINE_RUN TEST_EXE WORK_DIR [TEST PROGRAM ARGUMENTS]
set -euo pipefail
wine_run=$1 test_exe=$2 work=$3
shift 3

disk="$work/disk"
if mountpoint -q "$disk" 2>/dev/null; then
    umount "$disk"
fi
rm -rf "$work"
mkdir -p "$disk"

winpath() { WINEPREFIX=$(sed -n 's/^WINEPREFIX="\(.*\)"$/\1/p' "$wine_run") winepath -w "$1" 2>/dev/null; }

if error=$(mount -t tmpfs -o size=2m,mode=0777 installhelper-full-disk "$disk" 2>&1); then
    trap 'umount "$disk" 2>/dev/null || true' EXIT
    IH_FULL_DISK_DIR="$(winpath "$disk")\\"
    export IH_FULL_DISK_DIR
    echo "full-disk test: a 2 MiB tmpfs at $disk ($IH_FULL_DISK_DIR)"
else
    error=$(tr -s '\n\t ' ' ' <<<"${error:-mount failed}")
    IH_FULL_DISK_UNAVAILABLE="cannot mount a 2 MiB tmpfs at $disk (${error% }); it needs root (CAP_SYS_ADMIN)"
    export IH_FULL_DISK_UNAVAILABLE
    echo "full-disk test: $IH_FULL_DISK_UNAVAILABLE; the full-disk rows are skipped" >&2
fi
"$wine_run" "$test_exe" "$@"
