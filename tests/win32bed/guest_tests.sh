#!/usr/bin/env bash
# Runs inside the 32-bit machine, from the folder the host shares (/share),
# under 32-bit Wine: the library's exports from a 32-bit caller, the 32-bit
# setup installing silently, and one windowed install with a screenshot of
# each of its three windows. The host packed the setup (setups/) and laid
# out the win32 build (bin/), the language files (lang/) and the end-to-end
# test library (src/); screenshots and logs go to out/. Prints PASS/FAIL lines.
share=/share
# Programs run from the machine's own disk: Wine reads the sections of a PE
# file that are not page-aligned with one read each, and a 9p read returns at
# most one message's worth (msize), so a larger section would load cut short.
mkdir -p /root/bed && cp -r "$share/bin" "$share/setups" /root/bed/
export NORIX_E2E_BIN=/root/bed/bin NORIX_E2E_KIT=$share/kit NORIX_E2E_LANG=$share/lang \
  NORIX_E2E_ROOT=/root/e2e NORIX_WINE_RUN=$share/src/cmake/wine-run NORIX_E2E_PREFIX=/root/prefix
export NORIX_WINE=/usr/lib/wine/wine NORIX_WINESERVER=/usr/lib/wine/wineserver32
# The Wine session's programs stay for the whole run: every start costs seconds here.
export NORIX_WINE_LINGER=600
out=$share/out
locale=C.UTF-8
echo "guest: $(uname -srm), $(nproc) processors, $(/usr/lib/wine/wine --version 2>/dev/null)"
Xvfb :1 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:1
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X1 ] && break; sleep 0.2; done
source "$share/src/tests/e2e/e2e_lib.sh"
scenario_folder bed
out_windows="Z:${out//\//\\}"
timed() { echo "time: $1 $(($SECONDS - $2)) s"; }

started=$SECONDS
prepare_prefix
check "the prefix is a 32-bit one" grep -q '^#arch=win32' "$drive_c/../system.reg"
timed "prefix" "$started"

# The exports, through every SSE2 path the processor allows, then the plain ones.
started=$SECONDS
mkdir -p "$drive_c/exports"
for path in sse2 plain; do
  plain=0; [ "$path" = plain ] && plain=1
  NORIX_CODEC_PLAIN=$plain in_wine C "$e2e_bin/exports32_test.exe" 'C:\exports' | tr -d '\r' >"$out/exports-$path.txt"
  rc=${PIPESTATUS[0]}
  grep '^FAIL' "$out/exports-$path.txt" | head -20 | sed "s/^/  $path: /"
  check_equal "exports ($path paths): $(tail -1 "$out/exports-$path.txt")" 0 "$rc"
done
timed "exports" "$started"

# The silent setup. run_setup NAME SETUP ARGS...: rc := its exit code.
run_setup() {
  local name=$1 setup=$2; shift 2
  start_setup "$locale" "$setup" "$@"
  wait_setup 600
  rc=$setup_rc
  cp "$work/setup.log" "$out/$name.log" 2>/dev/null
  echo "  $name: exit code $rc"
}
started=$SECONDS
folder_windows='C:\Program Files\NORIX'
folder=$(host_path "$locale" "$folder_windows")
log_windows="$work_windows\\setup.log"
reset_prefix
run_setup silent "/root/bed/setups/NORIXInstall.exe" /S "/LOG=$log_windows" "/D=$folder_windows"
check_equal "silent: exit code 0" 0 "$rc"
check "silent: the product's files are installed" test -f "$folder/NORIX.exe" -a -f "$folder/bin/First.exe" \
  -a -f "$folder/update/selfhood.exe" -a -f "$(host_path "$locale" "$folder_windows\\说明.txt")" -a ! -e "$folder/bin.dir"
check "silent: selfhood.exe is in the Windows folder" test -f "$drive_c/windows/selfhood.exe"
check "silent: no workspace is left" test ! -e "$drive_c/~PhoneSetupTemp"
# nxprobe is a 32-bit program in a 32-bit prefix: it reads the registry's
# 32-bit view, the one Windows lists the installed programs from.
inspect "$locale" "uninstall:NORIX" >"$out/entry.txt"
fact() { grep -m1 "^$1=" "$out/entry.txt" | cut -d= -f2-; }
check_equal "silent: entry DisplayName" "NORIX Phone" "$(fact DisplayName)"
check_equal "silent: entry DisplayVersion" "2.4.1" "$(fact DisplayVersion)"
check_equal "silent: entry QuietUninstallString" "\"$folder_windows\\Uninstall.exe\" /S" "$(fact QuietUninstallString)"
check_equal "silent: entry InstallLocation" "$folder_windows\\" "$(fact InstallLocation)"
installed_kib=$(find "$folder" -type f -printf '%s\n' | awk '{ sum += $1 } END { printf "%d", (sum + 1023) / 1024 }')
check_equal "silent: entry EstimatedSize" "$installed_kib" "$(fact EstimatedSize)"
inspect "$locale" 'hkcr:.NXK' 'hkcr:NXKfile\shell\open\command' >"$out/document-type.txt"
check_equal "silent: the .NXK document type opens with the updater" \
  "$(printf '%s\n' 'value=NXKfile' 'type=REG_SZ' 'value="C:\windows\selfhood.exe" "%1"' 'type=REG_SZ')" \
  "$(cat "$out/document-type.txt")"

# A setup whose product archive has 64 zero bytes in its middle.
cp "$e2e_kit/product.nzip" "$work/damaged.nzip"
size=$(stat -c %s "$work/damaged.nzip")
dd if=/dev/zero of="$work/damaged.nzip" bs=1 seek=$((size / 2)) count=64 conv=notrunc status=none
assemble_setup "$work/damaged.exe" "" "$work/damaged.nzip"
reset_prefix
run_setup damaged "$work/damaged.exe" /S "/LOG=$log_windows" '/D=C:\damaged here'
check_equal "damaged: exit code 2" 2 "$rc"
check "damaged: the folder made for it is gone again" test ! -e "$drive_c/damaged here"
run_setup unknown-switch "/root/bed/setups/NORIXInstall.exe" /S "/LOG=$log_windows" /X
check_equal "a bad command line (/X): exit code 7" 7 "$rc"
run_setup relative-folder "/root/bed/setups/NORIXInstall.exe" /S "/LOG=$log_windows" /D=NORIX
check_equal "a bad command line (/D=NORIX): exit code 7" 7 "$rc"
timed "silent setups" "$started"

# One windowed install: the path dialog, the folder question and the
# completion dialog, each on screen.
started=$SECONDS
reset_prefix
check "the catalogue's texts load" load_texts "$locale" NORIX "$default_install_dir"
start_setup "$locale" "/root/bed/setups/NORIXInstall.exe"
check "the three windows appear and are answered" drive "$locale" \
  "window:TfrmSetPath|${text[21]}|300000" "expect:Static|0|${text[25]}" \
  "sleep:3000" "shot:$out_windows\\1-path-dialog.bmp" "click:${text[18]}" \
  "window:#32770|${text[6]}|120000" "sleep:3000" "shot:$out_windows\\2-folder-question.bmp" \
  "box:${text[6]}|${text[26]}|$(yes_button "$locale")" \
  "window:TfrmLastChoose|${text[12]}|600000" "expect:Static|0|${text[20]}" \
  "check:${text[14]}|0" "sleep:3000" "shot:$out_windows\\3-completion-dialog.bmp" \
  "click:${text[15]}" "gone"
wait_setup 120
check_equal "windowed: exit code 0" 0 "$setup_rc"
check "windowed: the product is installed" test -f "$(host_path "$locale" "${default_install_dir}NORIX.exe")"
timed "windowed setup" "$started"
e2e_finish win32
