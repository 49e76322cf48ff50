#!/usr/bin/env bash
# A whole installation as a user meets it, in one system locale:
#   full_install.sh LOCALE MAIN RUN_PRODUCT [signed]
# LOCALE the Unix locale Wine takes the system locale from; MAIN the profile's
# main executable (NORIX.exe as shipped, Foo.exe for another brand); RUN_PRODUCT
# 1 to leave "run now" checked in the completion dialog, 0 to clear it;
# "signed" signs the setup with osslsigncode first (a certificate made here),
# and the signed setup must install exactly like the unsigned one.
# Checks the windows' texts, the installed tree, the updater in the Windows
# folder, the .NXK registration, the shortcuts and program group, the programs
# started, the workspace gone and the exit code.
locale=$1 main=$2 run_product=$3 signed=${4:-}
source "$(dirname "$0")/e2e_lib.sh"
brand=${main%????}
main_upper=$(echo "$main" | tr a-z A-Z)
lang=$(language_file_of "$locale")
scenario_folder "install-$locale-$brand${signed:+-signed}"

printf '[brimset]\r\nmain=%s\r\n' "$main" >"$work/default.ini"
reset_prefix
check "norixpack packs the setup" pack_setup "$work/NORIXInstall.exe" "$work/default.ini"
if [ -n "$signed" ]; then
  check "osslsigncode signs the setup and verifies the signature" sign_setup "$work/NORIXInstall.exe" "$work/signed.exe"
  mv "$work/signed.exe" "$work/NORIXInstall.exe"
fi
# verify exits 1 on any problem; a signed setup must show its table at the end.
verify_output=$(norixpack verify "$work/NORIXInstall.exe")
check "norixpack verify passes the setup" test $? -eq 0
if [ -n "$signed" ]; then
  check "norixpack verify finds the signature at the end" grep -q '^signature: certificate table of' <<<"$verify_output"
fi
check "the catalogue's texts load" load_texts "$locale" "$brand" "$install_dir_windows"
start_setup "$locale" "$work/NORIXInstall.exe"

# "Run now" starts checked: left alone, the product must start.
if [ "$run_product" = 1 ]; then run_choice="expect:Button|$completion_check_box|${text[14]}"
else run_choice="check:${text[14]}|0"; fi
check "the path dialog, the folder question and the completion dialog show the catalogue's texts" \
  drive "$locale" \
    "window:TfrmSetPath|${text[21]}|90000" "expect:Static|0|${text[25]}" \
    "expect:Button|1|${text[18]}" "expect:Button|2|${text[19]}" \
    "shot:$work/1-path-dialog.bmp" \
    "type:0|C:\\x5cProgram Files\\x5cNORIX" "click:${text[18]}" \
    "box:${text[6]}|${text[26]}|$(yes_button "$locale")" \
    "window:TfrmLastChoose|${text[12]}|120000" "expect:Static|0|${text[20]}" \
    "expect:Button|$completion_ok_button|${text[15]}" \
    "$run_choice" "shot:$work/2-completion-dialog.bmp" \
    "click:${text[15]}" "gone"
wait_setup 60
check_equal "the setup exits with code 0" 0 "$setup_rc"
shots_to_png

installed() { [ -f "$install_dir/$1" ] && cmp -s "$install_dir/$1" "$e2e_kit/product/$2"; }
for pair in Uninstall.exe:Uninstall.exe "$main_upper:NORIX.exe" bin/First.exe:bin/First.exe \
            "bin/$main_upper:bin/NORIX.exe" "bin/$main_upper.sha:bin/NORIX.exe.sha" \
            update/selfhood.exe:update/selfhood.exe update/update.ini:update/update.ini \
            update/locale/0x0809.lng:update/locale/0x0809.lng locale/0x0804.lng:locale/0x0804.lng \
            sound/sounds.ini:sound/sounds.ini; do
  [ "$main_upper" = NORIX.EXE ] && pair=${pair/NORIX.EXE/NORIX.exe}
  check "installed ${pair%%:*}" installed "${pair%%:*}" "${pair#*:}"
done
if [ "$main_upper" != NORIX.EXE ]; then
  check "no NORIX.exe left beside the renamed brand files" \
    test ! -e "$install_dir/NORIX.exe" -a ! -e "$install_dir/bin/NORIX.exe" -a ! -e "$install_dir/bin/NORIX.exe.sha"
fi
check_equal "no directory archive or temporary file left" "" \
  "$(cd "$install_dir" 2>/dev/null && find . -iname '*.dir' -o -name '.ntmp')"
profile_main() { LC_ALL=C sed -n '/^\[brimset\]/,/^\[/s/^main=\(.*\)\r$/\1/p' "$install_dir/$1"; }
check_equal "bin\\default.inf names the brand's executable" "$brand.exe" "$(profile_main bin/default.inf)"
check "bin\\default.inf keeps its other settings" grep -q '^address=video.norix.example' "$install_dir/bin/default.inf"
check_equal "skin\\default.inf gains [brimset] with the brand's executable" "$brand.exe" "$(profile_main skin/default.inf)"
check "skin\\default.inf still describes the skin" grep -q '^name=Classic' "$install_dir/skin/default.inf"
check "selfhood.exe is in the Windows folder" cmp -s "$drive_c/windows/selfhood.exe" "$e2e_kit/product/update/selfhood.exe"
check "no workspace is left" test ! -e "$drive_c/~PhoneSetupTemp"

registry=$(inspect "$locale" 'hkcr:.NXK' 'hkcr:NXKfile\shell\open\command' 'hkcr:NXKfile\DefaultIcon')
check_equal ".NXK and NXKfile are registered for the updater" \
  "$(printf '%s\n' 'value=NXKfile' 'type=REG_SZ' 'value="C:\windows\selfhood.exe" "%1"' 'type=REG_SZ' \
      'value=C:\windows\selfhood.exe,0' 'type=REG_SZ')" "$registry"

desktop=$(inspect "$locale" folder:16 | sed 's/^folder=//')
programs=$(inspect "$locale" folder:2 | sed 's/^folder=//')
link_facts() { printf 'target=%s\nargs=\nworkdir=%s\ndescription=%s' "$1" "$install_dir_windows" "$2"; }
check_equal "the desktop shortcut points at the installed $main_upper" \
  "$(link_facts "$install_dir_windows$main_upper" "$brand av phone")" "$(inspect "$locale" "link:$desktop\\$brand.lnk")"
check_equal "the program group's $brand.lnk points at the installed $main_upper" \
  "$(link_facts "$install_dir_windows$main_upper" "$brand av phone")" "$(inspect "$locale" "link:$programs\\$brand\\$brand.lnk")"
check_equal "the program group's uninstall link points at Uninstall.exe" \
  "$(link_facts "${install_dir_windows}Uninstall.exe" "Uninstall $brand")" \
  "$(inspect "$locale" "link:$programs\\$brand\\Uninstall $brand.lnk")"

started() { wait_for_log "started: ${install_dir_windows//\\/\\\\}$1 | args: $2"; }
check "bin\\First.exe was started" started 'bin\\First.exe' ''
if [ "$run_product" = 1 ]; then
  check "the product was started (run now checked)" started "$main_upper" ''
else
  sleep 2
  check "the product was not started (run now cleared)" not_in_log "$main_upper |"
fi
check "the uninstaller was not started" not_in_log 'Uninstall.exe |'

echo "e2e document" >"$drive_c/norix-doc.nxk"
inspect "$locale" 'open:C:\norix-doc.nxk' >/dev/null
check "a .NXK document opens with the updater in the Windows folder" \
  wait_for_log 'started: C:\\windows\\selfhood.exe | args: "?C:\\norix-doc.nxk"?'
e2e_finish "$locale $main"
