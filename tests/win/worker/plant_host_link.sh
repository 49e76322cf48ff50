#!/usr/bin/env bash
# What a user who may write to the install folder can leave there: a link to
# a folder of the system's. Windows programs cannot make one under Wine, so
# the link is made on the host, in the test prefix's drive C: (Wine's rename
# of a host link moves what it points at, so a test cannot move it into place).
#   C:\norix-planted\system\        b.txt and new.txt: the "system" files
#   C:\norix-planted\install\bin    a host link to system
set -euo pipefail
planted=$1/drive_c/norix-planted
rm -rf "$planted"
mkdir -p "$planted/system" "$planted/install"
printf 'system b' >"$planted/system/b.txt"
printf 'system new' >"$planted/system/new.txt"
ln -s "$planted/system" "$planted/install/bin"
