#!/usr/bin/env bash
# Runs a test program under Wine with a drive S: that holds 64 KiB: a tmpfs
# mapped into the test prefix, unmapped and unmounted again on every way out.
# The program finds the drive's letter in NORIX_SMALL_DRIVE.
#   on_small_drive.sh WINE_RUN PROGRAM [ARGUMENTS...]
set -euo pipefail
wine_run=$1 program=$2; shift 2
prefix=$(cd "$(dirname "$program")/.." && pwd)/wineprefix
mount_point=$(mktemp -d)
link=$prefix/dosdevices/s:
cleanup() {
  rm -f "$link"
  umount "$mount_point" 2>/dev/null || true
  rmdir "$mount_point"
}
trap cleanup EXIT
mount -t tmpfs -o size=64k norix-small-drive "$mount_point"
# The prefix may be made by this very run.
"$wine_run" "$program" --gtest_list_tests >/dev/null
ln -sfn "$mount_point" "$link"
NORIX_SMALL_DRIVE='S:\' "$wine_run" "$program" "$@"
