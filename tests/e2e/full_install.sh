#!/usr/bin/env bash
# A whole installation as a user meets it, in one system locale:
#   full_install.sh LOCALE [main=EXE] [run=0|1] [folder=PATH] [from=FOLDER] [signed]
# LOCALE   the Unix locale Wine takes the system locale, the ANSI code page and
#          the charset of the host's file names from
# main     the profile's main executable: NORIX.exe as shipped (default), Foo.exe
#          for another brand
# run      1 (default) to leave "run now" checked in the completion dialog, 0 to clear it
# folder   the folder typed into the path dialog (as a user types it, without
#          the closing backslash); without it the proposed folder C:\网络电话\ is kept
# from     a folder of drive C: that the setup is copied into and started from
#          (default: the scenario's folder on the host, drive Z:)
# signed   signs the setup with osslsigncode first (a certificate made here);
#          the signed setup must install exactly like the unsigned one
# Checks the windows' texts as UTF-16 against the language file's texts, the
# installed tree under its Unicode names on the host, the updater in the
# Windows folder, the .NXK registration, the shortcuts and program group, the
# programs started, the workspace gone and the exit code.
locale=$1; shift
main=NORIX.exe run_product=1 folder= from= signed=
for option in "$@"; do
  case $option in
    main=*) main=${option#main=} ;;
    run=*) run_product=${option#run=} ;;
    folder=*) folder=${option#folder=} ;;
    from=*) from=${option#from=} ;;
    signed) signed=1 ;;
    *) echo "unknown option $option"; exit 2 ;;
  esac
done
source "$(dirname "$0")/e2e_lib.sh"
brand=${main%????}
main_upper=$(echo "$main" | tr a-z A-Z)
# The dialog gives the folder its closing backslash.
install_dir_windows=${folder:+$folder\\}
install_dir_windows=${install_dir_windows:-$default_install_dir}
install_dir=$(host_path "$locale" "$install_dir_windows")
scenario_folder "install-$locale-$brand${signed:+-signed}"

printf '[brimset]\r\nmain=%s\r\n' "$main" >"$work/default.ini"
reset_prefix
check_equal "Wine runs with the code page of $locale" "acp=$(code_page_of "$locale")" "$(inspect "$locale" acp)"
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
setup=$work/NORIXInstall.exe
if [ -n "$from" ]; then
  setup=$(host_path "$locale" "$from\\NORIXInstall.exe")
  mkdir -p "${setup%/*}" && cp "$work/NORIXInstall.exe" "$setup"
fi
start_setup "$locale" "$setup"

# The proposed folder is shown as it is, or replaced by the typed one.
if [ -n "$folder" ]; then choose="type:0|$(esc "$folder")"
else choose="expect:Edit|0|$(esc "$default_install_dir")"; fi
# "Run now" starts checked: left alone, the product must start.
if [ "$run_product" = 1 ]; then run_choice="expect:Button|$completion_check_box|${text[14]}"
else run_choice="check:${text[14]}|0"; fi
check "the path dialog, the folder question and the completion dialog show the catalogue's texts" \
  drive "$locale" \
    "window:TfrmSetPath|${text[21]}|90000" "expect:Static|0|${text[25]}" \
    "expect:Button|1|${text[18]}" "expect:Button|2|${text[19]}" "$choose" \
    "shot:$work/1-path-dialog.bmp" "click:${text[18]}" \
    "box:${text[6]}|${text[26]}|$(yes_button "$locale")" \
    "window:TfrmLastChoose|${text[12]}|120000" "expect:Static|0|${text[20]}" \
    "expect:Button|$completion_ok_button|${text[15]}" \
    "$run_choice" "shot:$work/2-completion-dialog.bmp" \
    "click:${text[15]}" "gone"
wait_setup 60
check_equal "the setup exits with code 0" 0 "$setup_rc"
shots_to_png

# Under its own name on the host, and no folder of a garbled name beside it.
check "the install folder has its name on the host" test -d "$install_dir"
# The first folder of a path on drive C:, as the host names it.
top_folder() { local path=${1#[Cc]:\\}; host_path "$locale" "C:\\${path%%\\*}" | sed 's|.*/||'; }
new_folders=$(cd "$drive_c" && find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' |
  LC_ALL=C grep -vxF -e windows -e users -e ProgramData -e 'Program Files' -e 'Program Files (x86)' \
            -e "$(top_folder "$install_dir_windows")" ${from:+-e "$(top_folder "$from")"})
check_equal "no other folder appeared on drive C:" "" "$new_folders"

# Every file of the product, under the name it has in the kit (the brand's
# files renamed), with the same bytes; the profiles are checked below.
installed_as() {
  case $1 in
    NORIX.exe | bin/NORIX.exe) echo "${1%NORIX.exe}$main_upper" ;;
    bin/NORIX.exe.sha) echo "bin/$main_upper.sha" ;;
    *) echo "$1" ;;
  esac
}
[ "$main_upper" = NORIX.EXE ] && installed_as() { echo "$1"; }
installed_like_kit() {
  local file missing=0 target
  while IFS= read -r file; do
    target=$install_dir$(printf '%s' "$(installed_as "$file")" | iconv -f UTF-8 -t "$(LC_ALL=$locale locale charmap)")
    cmp -s "$target" "$e2e_kit/product/$file" || { echo "  not installed as in the kit: $file"; missing=1; }
  done < <(cd "$e2e_kit/product" && find . -type f ! -name default.inf -printf '%P\n' | sort)
  return $missing
}
check "every file of the product is installed under its name, with its bytes" installed_like_kit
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
link_of() { inspect "$locale" "link:$(esc "$1")"; }
check_equal "the desktop shortcut points at the installed $main_upper" \
  "$(link_facts "$install_dir_windows$main_upper" "$brand av phone")" "$(link_of "$desktop\\$brand.lnk")"
check_equal "the program group's $brand.lnk points at the installed $main_upper" \
  "$(link_facts "$install_dir_windows$main_upper" "$brand av phone")" "$(link_of "$programs\\$brand\\$brand.lnk")"
check_equal "the program group's uninstall link points at Uninstall.exe" \
  "$(link_facts "${install_dir_windows}Uninstall.exe" "Uninstall $brand")" \
  "$(link_of "$programs\\$brand\\Uninstall $brand.lnk")"

started() { wait_for_log "started: ${install_dir_windows//\\/\\\\}$1 \| args: $2"; }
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
  wait_for_log 'started: C:\\windows\\selfhood.exe \| args: "?C:\\norix-doc.nxk"?'
e2e_finish "$locale $main"
