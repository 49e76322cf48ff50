#!/usr/bin/env bash
# Unattended installs, as an administrator deploys the setup: one run per row
# of the table below, each started with /S (no window, no message box, every
# question answered with its default) and watched for windows of the setup's
# program from start to end.
#   silent.sh LOCALE
# Each row checks the exit code (the README's table), that no window of the
# setup appeared, what was installed and the log's key lines. Two more rows
# without /S show the usage box that /? and an unknown switch give.
locale=$1
source "$(dirname "$0")/e2e_lib.sh"
scenario_folder "silent-$locale"
reset_prefix
in_wine C reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NORIX' /f >/dev/null 2>&1
check "the catalogue's texts load" load_texts "$locale" NORIX
publisher_icon=$(dirname "$0")/../sample_product/publisher.ico
# A folder with a blank and letters of no ANSI code page but the system's own.
folder_windows='C:\Program Files\网络 电话'
folder=$(host_path "$locale" "$folder_windows")
log_windows="$work_windows\\setup.log"
stop_windows="$work_windows\\watch.stop"

# The setup of the sample product with the publisher's details and an entry
# in the installed programs.
norixpack setup --stub "$e2e_bin/NORIXInstall.exe" --library "$e2e_bin/norixcpr.dll" \
  --profile "$e2e_kit/default.ini" --languages "$e2e_kit/languages.nzip" --product "$e2e_kit/product.nzip" \
  --name "NORIX 网络电话" --version 2.4.1 --publisher "NORIX Example Co." --icon "$publisher_icon" \
  --description "NORIX phone setup" --copyright "© 2026 NORIX Example Co." \
  --uninstall-entry --uninstall-quiet-switch /S -o "$work/NORIXInstall.exe" >/dev/null ||
  e2e_fail "norixpack packs the setup with the publisher's details"
cp "$e2e_kit/product.nzip" "$work/damaged.nzip"
size=$(stat -c %s "$work/damaged.nzip")
dd if=/dev/zero of="$work/damaged.nzip" bs=1 seek=$((size / 2)) count=64 conv=notrunc status=none
assemble_setup "$work/damaged.exe" "" "$work/damaged.nzip"

# silent_run NAME SETUP ARGS...: runs the setup while a watcher notes every
# window of a program of its name; rc := its exit code, windows := what the
# watcher saw, log := the setup's log.
silent_run() {
  local name=$1 setup=$2; shift 2
  rm -f "$work/watch.stop" "$work/setup.log"
  : >"$work/$name.windows"
  in_wine "$locale" "$e2e_bin/nxprobe.exe" "watch:$(esc "${setup##*/}")|$(esc "$stop_windows")" \
    >"$work/$name.windows" 2>&1 &
  local watcher=$! waited=0
  until grep -q watching "$work/$name.windows" || [ "$waited" -ge 100 ]; do sleep 0.2; waited=$((waited + 1)); done
  # Wine reads the arguments in the locale's character set.
  local charset argument arguments=()
  charset=$(LC_ALL=$locale locale charmap)
  for argument in "$@"; do arguments+=("$(printf '%s' "$argument" | iconv -f UTF-8 -t "$charset")"); done
  start_setup "$locale" "$setup" "${arguments[@]}"
  wait_setup 120
  rc=$setup_rc
  # A last look after the end: a window that came up at the very end was seen.
  sleep 0.3
  touch "$work/watch.stop"
  wait "$watcher"
  windows=$(grep '^window=' "$work/$name.windows" | tr -d '\r')
  log=$(tr -d '\r' <"$work/setup.log" 2>/dev/null)
  cp "$work/setup.log" "$work/$name.log" 2>/dev/null
  echo "  $name: exit code $rc${windows:+, windows: $windows}"
}
in_log() { grep -qF -- "$1" <<<"$log"; }

# A program of the product's name that keeps running (the probe, watching).
product_running() {
  cp "$e2e_bin/nxprobe.exe" "$work/NORIX.exe"
  rm -f "$work/product.stop"
  in_wine "$locale" "$work/NORIX.exe" "watch:none.exe|$(esc "$work_windows\\product.stop")" >"$work/product.out" 2>&1 &
  product_pid=$!
  local waited=0
  until grep -q watching "$work/product.out" || [ "$waited" -ge 100 ]; do sleep 0.2; waited=$((waited + 1)); done
}

# name | setup | what comes before | arguments | exit code | a line the log must hold
rows=(
  "installed|NORIXInstall.exe||/S /LOG=$log_windows /D=$folder_windows|0|install folder: $folder_windows\\"
  "default-folder|NORIXInstall.exe||/S /LOG=$log_windows|0|install folder: $default_install_dir"
  "product-running|NORIXInstall.exe|product_running|/S /LOG=$log_windows|3|message not shown: "
  "damaged|damaged.exe||/S /LOG=$log_windows /D=C:\\damaged here|2|message not shown: "
  "no-folder|NORIXInstall.exe||/S /LOG=$log_windows /D=Q:\\no drive\\NORIX|4|message not shown: "
  "second-copy|NORIXInstall.exe|first_copy|/S /LOG=$log_windows|6|message not shown: "
  "unknown-switch|NORIXInstall.exe||/S /LOG=$log_windows /X|7|failed: unknown argument: /X"
  "relative-folder|NORIXInstall.exe||/S /LOG=$log_windows /D=NORIX|7|failed: unknown argument: /D=NORIX"
)

# A first copy, windowed and under another file name, holds its path dialog open.
first_copy() {
  cp "$work/NORIXInstall.exe" "$work/first.exe"
  start_setup "$locale" "$work/first.exe"
  first_pid=$setup_pid
  drive "$locale" "window:TfrmSetPath|${text[21]}|90000" >/dev/null
}

for row in "${rows[@]}"; do
  IFS='|' read -r name setup before arguments expected_rc log_line <<<"$row"
  reset_prefix
  rm -rf "$folder"
  product_pid='' first_pid=''
  [ -n "$before" ] && $before
  # Word splitting keeps /D= last and whole: everything after it is one argument.
  folder_argument=''
  case $arguments in *' /D='*) folder_argument="/D=${arguments#* /D=}"; arguments=${arguments%% /D=*} ;; esac
  # shellcheck disable=SC2086
  silent_run "$name" "$work/$setup" $arguments ${folder_argument:+"$folder_argument"}
  check_equal "$name: the setup exits with code $expected_rc" "$expected_rc" "$rc"
  check_equal "$name: no window of the setup appeared" "" "$windows"
  check "$name: the log holds '$log_line'" in_log "$log_line"
  check "$name: the log ends with the exit code" in_log "exit code: $expected_rc"
  if [ "$name" = second-copy ]; then
    check "$name: the first copy's workspace was left alone" test -e "$drive_c/~PhoneSetupTemp"
  else
    check "$name: no workspace is left" test ! -e "$drive_c/~PhoneSetupTemp"
  fi
  case $name in
    installed | default-folder)
      [ "$name" = installed ] && where_windows=$folder_windows\\ || where_windows=$default_install_dir
      where=$(host_path "$locale" "$where_windows")
      check "$name: the product is installed" test -f "$where/NORIX.exe" -a -f "$where/bin/First.exe" \
        -a -f "$(host_path "$locale" "${where_windows}说明.txt")"
      check "$name: the directory archives are expanded" test -f "$where/update/selfhood.exe" -a ! -e "$where/bin.dir"
      check "$name: the installed-programs entry is logged" in_log "installed-programs entry: "
      sleep 2
      check "$name: no program of the product was started" not_in_log "| args:" ;;
    product-running)
      touch "$work/product.stop"; wait "$product_pid"
      check "$name: the folder made for it is gone again" test ! -e "$(host_path "$locale" "$default_install_dir")" ;;
    damaged)
      check "$name: the folder made for it is gone again" test ! -e "$drive_c/damaged here" ;;
    second-copy)
      setup_pid=$first_pid
      drive "$locale" "window:TfrmSetPath|${text[21]}|90000" "click:${text[19]}" gone >/dev/null
      wait_setup 60
      check_equal "$name: the first copy, cancelled, exits with code 1" 1 "$setup_rc"
      check "$name: no workspace is left" test ! -e "$drive_c/~PhoneSetupTemp" ;;
  esac
done

# The entry in the installed programs and the setup file's details, read back
# through Windows' own interfaces after an install of its own.
in_wine C reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NORIX' /f >/dev/null 2>&1
reset_prefix
rm -rf "$folder"
silent_run entry "$work/NORIXInstall.exe" /S "/LOG=$log_windows" "/D=$folder_windows"
inspect "$locale" "uninstall:NORIX" >"$work/entry.txt"
inspect "$locale" "version:$(esc "$work_windows\\NORIXInstall.exe")" "icons:$(esc "$work_windows\\NORIXInstall.exe")" \
  >"$work/details.txt"
sed 's/^/  /' "$work/entry.txt" "$work/details.txt"
fact() { grep -m1 "^$2=" "$work/$1.txt" | cut -d= -f2-; }
check_equal "entry: DisplayName" "NORIX 网络电话" "$(fact entry DisplayName)"
check_equal "entry: DisplayVersion" "2.4.1" "$(fact entry DisplayVersion)"
check_equal "entry: Publisher" "NORIX Example Co." "$(fact entry Publisher)"
check_equal "entry: DisplayIcon" "$folder_windows\\NORIX.EXE,0" "$(fact entry DisplayIcon)"
check_equal "entry: UninstallString" "\"$folder_windows\\Uninstall.exe\"" "$(fact entry UninstallString)"
check_equal "entry: QuietUninstallString" "\"$folder_windows\\Uninstall.exe\" /S" "$(fact entry QuietUninstallString)"
check_equal "entry: InstallLocation" "$folder_windows\\" "$(fact entry InstallLocation)"
check_equal "entry: InstallDate" "$(date +%Y%m%d)" "$(fact entry InstallDate)"
check_equal "entry: NoModify" 1 "$(fact entry NoModify)"
check_equal "entry: NoRepair" 1 "$(fact entry NoRepair)"
installed_kib=$(find "$folder" -type f -printf '%s\n' | awk '{ sum += $1 } END { printf "%d", (sum + 1023) / 1024 }')
check_equal "entry: EstimatedSize is the installed files' KiB" "$installed_kib" "$(fact entry EstimatedSize)"
check_equal "version: fixed" "2.4.1.0" "$(fact details fixed)"
check_equal "version: CompanyName" "NORIX Example Co." "$(fact details CompanyName)"
check_equal "version: ProductName" "NORIX 网络电话" "$(fact details ProductName)"
check_equal "version: FileDescription" "NORIX phone setup" "$(fact details FileDescription)"
check_equal "version: FileVersion" "2.4.1" "$(fact details FileVersion)"
check_equal "version: LegalCopyright" "© 2026 NORIX Example Co." "$(fact details LegalCopyright)"
check_equal "version: OriginalFilename" "NORIXInstall.exe" "$(fact details OriginalFilename)"
check_equal "icons: one icon" 1 "$(fact details icons)"
check_equal "icons: the large one" 32x32 "$(fact details large)"
check_equal "icons: the small one" 16x16 "$(fact details small)"
# Without the publisher's details the setup writes no entry.
in_wine C reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NORIX' /f >/dev/null 2>&1
reset_prefix
pack_setup "$work/plain.exe"
silent_run plain "$work/plain.exe" /S "/LOG=$log_windows"
check_equal "plain: installed" 0 "$rc"
check_equal "plain: no entry without the publisher's request" "entry=(missing)" "$(inspect "$locale" uninstall:NORIX)"

# Without /S the command line's refusals and /? speak in a box.
ok=$(ok_button "$locale")
case $locale in
  zh_*) usage_line='用法: NORIXInstall.exe [/S] [/LOG=日志文件] [/D=安装文件夹]' unknown_line='无法识别的参数: /X' ;;
  *) usage_line='Usage: NORIXInstall.exe [/S] [/LOG=file] [/D=folder]' unknown_line='Unknown argument: /X' ;;
esac
start_setup "$locale" "$work/NORIXInstall.exe" /X
drive "$locale" "box:NORIXInstall||$ok|60000" | tr -d '\r' >"$work/unknown.txt"
check "an unknown switch is named" grep -qF "$unknown_line" "$work/unknown.txt"
check "an unknown switch shows the usage" grep -qF "$usage_line" "$work/unknown.txt"
wait_setup 60
check_equal "an unknown switch: exit code 7" 7 "$setup_rc"
start_setup "$locale" "$work/NORIXInstall.exe" '/?'
drive "$locale" "box:NORIXInstall||$ok|60000" | tr -d '\r' >"$work/usage.txt"
check "/? shows the usage" grep -qF "$usage_line" "$work/usage.txt"
wait_setup 60
check_equal "/?: exit code 0" 0 "$setup_rc"
e2e_finish "$locale"
