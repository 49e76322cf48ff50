#!/usr/bin/env bash
# The ways a setup ends without a complete installation, one per run:
#   ways_out.sh CASE LOCALE
#   cancel     the path dialog is cancelled
#   no-marker  the setup file carries no payload (the bare program)
#   no-brand   the profile has no main executable
#   damaged    the product archive is damaged: message 9
#   stop-yes   the progress window is closed during a slow install, answer Yes
#   stop-no    the same, answer No: the installation completes
#   second-copy  a second copy is started while the first shows its path
#              dialog: it says so and ends; the first installs fully
#   second-copy-installing  the same while the first is extracting
#   blocked-file  an earlier install holds a file that cannot be replaced (a
#              folder of its name): the failure names it and the system's
#              cause, and so does the log that /LOG asks for
#   read-only  an earlier install's file is read-only: named with its cause,
#              and the folder is as it was before
#   no-space   a drive too small for the product: refused at the path dialog
#              with both sizes, before any folder is made
#   disk-full  a drive that fills while the product is written (its profile
#              claims a tiny product): the failure names the file and the
#              cause, and the drive is as empty as before
#   killed     the setup is killed in the middle of the install; the next run
#              undoes what it left and installs fully
#   killed-cancel  the same, and the next run is cancelled at its path
#              dialog: nothing of the killed run is left
# Each checks the messages shown, the exit code (the README's table) and that
# no workspace is left.
case_name=$1 locale=$2
source "$(dirname "$0")/e2e_lib.sh"
# small_drive SIZE: a tmpfs of SIZE mapped as drive E:, gone again on every way out.
small_drive() {
  drive_e=$work/drive-e
  mkdir -p "$drive_e"
  mount -t tmpfs -o "size=$1" norix-e2e "$drive_e" || return 1
  trap 'rm -f "$NORIX_WINEPREFIX/dosdevices/e:"; umount "$drive_e"' EXIT
  ln -sfn "$drive_e" "$NORIX_WINEPREFIX/dosdevices/e:"
}
# leftovers FOLDER: what an install of ours must never leave there.
leftovers() {
  find "$1" \( -iname '*.dir' -o -name '.ntmp' -o -name '~norix-replaced' \) -print 2>/dev/null
}
install_dir_windows='C:\Program Files\NORIX\'
install_dir=$(host_path "$locale" "$install_dir_windows")
scenario_folder "way-out-$case_name-$locale"
reset_prefix
check "the catalogue's texts load" load_texts "$locale" NORIX "$install_dir_windows"
yes=$(yes_button "$locale")
choose_folder=("window:TfrmSetPath|${text[21]}|90000" "type:0|$(esc "$install_dir_windows")"
               "click:${text[18]}" "box:${text[6]}|${text[26]}|$yes")
ok=$(ok_button "$locale")

case $case_name in
  cancel)
    pack_setup "$work/NORIXInstall.exe"
    start_setup "$locale" "$work/NORIXInstall.exe"
    check "Cancel closes the path dialog" drive "$locale" "window:TfrmSetPath|${text[21]}|90000" "click:${text[19]}" gone ;;
  no-marker)
    # Built-in texts: the language file is not there yet.
    case $locale in zh_*) caption=$(esc '错误提示') message=$(esc '非法的安装程序!') ;;
                    *) caption=Error message='Illegal setup program!' ;; esac
    cp "$e2e_bin/NORIXInstall.exe" "$work/NORIXInstall.exe"
    start_setup "$locale" "$work/NORIXInstall.exe"
    check "the marker message is shown" drive "$locale" "box:$caption|$message|$ok|90000" ;;
  no-brand)
    printf '[brimset]\r\nserver=video.norix.example\r\n' >"$work/default.ini"
    assemble_setup "$work/NORIXInstall.exe" "$work/default.ini"
    start_setup "$locale" "$work/NORIXInstall.exe"
    check "the brand error box is shown" drive "$locale" "box:$(catalogue_text "$(language_file_of "$locale")" 2)|$(catalogue_text "$(language_file_of "$locale")" 1)|$ok|90000" ;;
  damaged)
    cp "$e2e_kit/product.nzip" "$work/damaged.nzip"
    size=$(stat -c %s "$work/damaged.nzip")
    dd if=/dev/zero of="$work/damaged.nzip" bs=1 seek=$((size / 2)) count=64 conv=notrunc status=none
    assemble_setup "$work/NORIXInstall.exe" "" "$work/damaged.nzip"
    start_setup "$locale" "$work/NORIXInstall.exe"
    check "the failure box shows message 9" drive "$locale" "${choose_folder[@]}" "box:${text[2]}|${text[9]}|$ok|120000" ;;
  second-copy)
    pack_setup "$work/NORIXInstall.exe"
    start_setup "$locale" "$work/NORIXInstall.exe"
    first_pid=$setup_pid
    check "the first copy shows its path dialog" drive "$locale" "window:TfrmSetPath|${text[21]}|90000"
    start_setup "$locale" "$work/NORIXInstall.exe"
    check "the second copy says another setup is running" drive "$locale" \
      "box:Error|Another copy of the setup is already running. Please wait until it has finished, then try again.|$ok|90000"
    wait_setup 60
    check_equal "the second copy exits with code 6" 6 "$setup_rc"
    check "the second copy left the first's workspace alone" test -f "$drive_c/~PhoneSetupTemp/0x0809.ini"
    setup_pid=$first_pid
    check "the first copy installs" drive "$locale" "${choose_folder[@]}" \
      "window:TfrmLastChoose|${text[12]}|120000" "click:${text[15]}" gone ;;
  second-copy-installing)
    slow_product
    pack_setup "$work/NORIXInstall.exe" "" "$work/slow-product.nzip"
    start_setup "$locale" "$work/NORIXInstall.exe"
    first_pid=$setup_pid
    check "the first copy is installing" drive "$locale" "${choose_folder[@]}" "window:TfrmMain|${text[21]}|60000"
    start_setup "$locale" "$work/NORIXInstall.exe"
    check "the second copy says another setup is running" drive "$locale" \
      "box:Error|Another copy of the setup is already running. Please wait until it has finished, then try again.|$ok|90000"
    wait_setup 60
    check_equal "the second copy exits with code 6" 6 "$setup_rc"
    setup_pid=$first_pid
    check "the first copy installs" drive "$locale" "window:TfrmLastChoose|${text[12]}|180000" "click:${text[15]}" gone ;;
  blocked-file | read-only)
    pack_setup "$work/NORIXInstall.exe"
    readme=$(host_path "$locale" "${install_dir_windows}说明.txt")
    if [ "$case_name" = blocked-file ]; then
      mkdir -p "$readme" && echo "an earlier install's file" >"$readme/kept.txt"
    else
      mkdir -p "$install_dir" && echo "an earlier install's file" >"$readme" && chmod a-w "$readme"
    fi
    start_setup "$locale" "$work/NORIXInstall.exe" "/LOG=$work_windows\\setup.log"
    drive "$locale" "window:TfrmSetPath|${text[21]}|90000" "type:0|$(esc "$install_dir_windows")" \
      "click:${text[18]}" "box:${text[2]}||$ok|120000" | tr -d '\r' >"$work/failure.txt"
    sed 's/^/  /' "$work/failure.txt"
    check "the failure names the file" grep -qF "${install_dir_windows}说明.txt" "$work/failure.txt"
    check "the failure gives the system's cause" grep -qiE 'denied' "$work/failure.txt"
    check "what stood in the way is as it was" grep -rq "earlier install" "$readme"
    check_equal "the folder holds what it held before" "说明.txt" "$(ls -A "$install_dir")" ;;
  no-space)
    small_drive 512k || fail "a small drive is mounted"
    pack_setup "$work/NORIXInstall.exe"
    start_setup "$locale" "$work/NORIXInstall.exe"
    drive "$locale" "window:TfrmSetPath|${text[21]}|90000" "type:0|E:\\NORIX\\" "click:${text[18]}" \
      "box:${text[2]}||$ok|60000" "click:${text[19]}" gone | tr -d '\r' >"$work/refusal.txt"
    sed 's/^/  /' "$work/refusal.txt"
    check "the refusal gives what is needed and what is free" \
      grep -qE 'the install needs [0-9.]+ MB, and only [0-9.]+ KB are free' "$work/refusal.txt"
    check_equal "nothing was made on the drive" "" "$(ls -A "$drive_e")" ;;
  disk-full)
    small_drive 512k || fail "a small drive is mounted"
    printf '[brimset]\r\nmain=NORIX.exe\r\n[setup]\r\nInstalledSize=1000\r\nExpansionSize=1000\r\n' >"$work/default.ini"
    assemble_setup "$work/NORIXInstall.exe" "$work/default.ini"
    start_setup "$locale" "$work/NORIXInstall.exe" "/LOG=$work_windows\\setup.log"
    drive "$locale" "window:TfrmSetPath|${text[21]}|90000" "type:0|E:\\NORIX\\" "click:${text[18]}" \
      "box:${text[6]}||$yes" "box:${text[2]}||$ok|120000" | tr -d '\r' >"$work/failure.txt"
    sed 's/^/  /' "$work/failure.txt"
    check "the failure names a file on the drive" grep -qF 'E:\NORIX\' "$work/failure.txt"
    check "the failure gives the system's cause" grep -qiE 'space|disk full' "$work/failure.txt"
    check_equal "the drive is as empty as before" "" "$(ls -A "$drive_e")" ;;
  killed | killed-cancel)
    slow_product
    pack_setup "$work/NORIXInstall.exe" "" "$work/slow-product.nzip"
    mkdir -p "$install_dir" && echo "the user's own" >"$install_dir/notes.txt"
    start_setup "$locale" "$work/NORIXInstall.exe"
    check "the install gets under way" drive "$locale" "window:TfrmSetPath|${text[21]}|90000" \
      "type:0|$(esc "$install_dir_windows")" "click:${text[18]}" "window:TfrmMain|${text[21]}|60000"
    for _ in $(seq 600); do [ -e "$install_dir/pack0100" ] && break; sleep 0.1; done
    kill -KILL "$setup_pid"
    wait_setup 30
    check "the killed run left its work half done" test -e "$install_dir/pack0100"
    start_setup "$locale" "$work/NORIXInstall.exe"
    if [ "$case_name" = killed ]; then
      check "the next run installs" drive "$locale" "${choose_folder[@]:0:3}" \
        "window:TfrmLastChoose|${text[12]}|120000" "click:${text[15]}" gone
    else
      check "the next run is cancelled at its path dialog" drive "$locale" \
        "window:TfrmSetPath|${text[21]}|90000" "click:${text[19]}" gone
    fi ;;
  stop-yes | stop-no)
    slow_product
    pack_setup "$work/NORIXInstall.exe" "" "$work/slow-product.nzip"
    start_setup "$locale" "$work/NORIXInstall.exe"
    if [ "$case_name" = stop-yes ]; then
      # Stopped before any failure: the failure box has no text. The close
      # comes at once: the stop must reach the worker before it is done.
      check "Yes to the stop question stops the installation" drive "$locale" "${choose_folder[@]}" \
        "window:TfrmMain|${text[21]}|60000" "close" \
        "box:${text[6]}|${text[5]}|$yes" "box:${text[2]}||$ok|60000"
    else
      check "No to the stop question lets the installation complete" drive "$locale" "${choose_folder[@]}" \
        "window:TfrmMain|${text[21]}|60000" "shot:$work/progress-window.bmp" "close" \
        "box:${text[6]}|${text[5]}|$(no_button "$locale")" \
        "window:TfrmLastChoose|${text[12]}|120000" "click:${text[15]}" gone
    fi ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

wait_setup 120
case $case_name in
  cancel | stop-yes | killed-cancel) expected_rc=1 ;;
  no-marker | no-brand | damaged) expected_rc=2 ;;
  stop-no | second-copy | second-copy-installing | killed) expected_rc=0 ;;
  no-space) expected_rc=4 ;;
  blocked-file | read-only | disk-full) expected_rc=5 ;;
esac
check_equal "the setup exits with code $expected_rc" "$expected_rc" "$setup_rc"
check "no workspace is left" test ! -e "$drive_c/~PhoneSetupTemp"
case $case_name in
  stop-no | second-copy | second-copy-installing)
    check "bin\\First.exe was started after the installation completed" wait_for_log 'bin\\First.exe \|'
    if [ "$case_name" != second-copy ]; then
      check "the last directory archive was expanded" test -f "$install_dir/pack1000/data.bin"
    else
      check "the updater was installed" test -f "$install_dir/update/selfhood.exe"
    fi ;;
  blocked-file)
    check "no program of the product was started" test ! -e "$sample_log"
    sed 's/^/  log: /' "$work/setup.log"
    for line in '^.?.?.?NORIXInstall [0-9.]+' '^command line: .*/LOG=' '^install folder: C:\\Program Files\\NORIX\\' \
                '^file: C:\\Program Files\\NORIX\\' "^failed: .*说明.txt.*denied" '^exit code: 5'; do
      check "the log has a line ${line}" grep -qaiE "$line" "$work/setup.log"
    done ;;
  disk-full)
    sed 's/^/  log: /' "$work/setup.log"
    for line in '^file: E:\\NORIX\\' '^failed: .*E:\\NORIX\\.*(space|disk full)' '^removed folder: E:\\NORIX' '^exit code: 5'; do
      check "the log has a line ${line}" grep -qaiE "$line" "$work/setup.log"
    done ;;
  read-only)
    check "the log restores nothing it did not change" test -z "$(grep -a '^restored: ' "$work/setup.log")"
    check "the log removes what it wrote" grep -qa '^removed: ' "$work/setup.log" ;;
  killed | killed-cancel)
    check_equal "the user's own file is kept" "the user's own" "$(cat "$install_dir/notes.txt")"
    check_equal "nothing of the install's own is left" "" "$(leftovers "$install_dir")"
    if [ "$case_name" = killed ]; then
      check "the last directory archive was expanded" test -f "$install_dir/pack1000/data.bin"
    else
      check_equal "nothing of the killed run is left" "notes.txt" "$(ls -A "$install_dir")"
    fi ;;
  stop-yes | damaged)
    check "no program of the product was started" test ! -e "$sample_log"
    check "no document type was registered" test "$(inspect "$locale" 'hkcr:.NXK')" = 'value=(missing)' ;;
  *)
    check "nothing was installed" test ! -e "$install_dir" -a ! -e "$sample_log" ;;
esac
shots_to_png
e2e_finish "$case_name $locale"
