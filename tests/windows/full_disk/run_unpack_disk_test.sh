#!/usr/bin/env bash
# The unpack test on a really full disk: mounts a 2 MiB tmpfs for the run, passes its
# Windows path to the test program (IH_FULL_DISK_DIR) and unmounts it afterwards.
# Mounting needs root (CAP_SYS_ADMIN), as scripts/test and CI run; where it is not allowed
# the test fails with the reason, since its rows cannot be judged without that disk.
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
    echo "full-disk test: FAILED: cannot mount a 2 MiB tmpfs at $disk (${error% }); it needs root" \
         "(CAP_SYS_ADMIN): run the tests as root, as CI does" >&2
    exit 1
fi
"$wine_run" "$test_exe" "$@"
