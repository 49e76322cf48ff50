#!/usr/bin/env bash
# The path dialog and the progress window on a display of 96 DPI and on one of
# 144 DPI (150 %, set by Wine's LogPixels in a prefix of its own, which also
# lacks the test prefixes' stand-in for the design's Chinese face, as a fresh
# Wine does):
#   display_scale.sh LOCALE
# At 96 DPI the path dialog has its design's size. At 144 DPI every control
# lies 1.5 times as far from its window's corner and is 1.5 times as large as
# at 96 DPI, within a pixel of rounding, and so are the windows' client areas.
# (Panels that fill their parent's side are left out: they keep the parent's
# bevel, which stays one or two pixels wide at any DPI, as Windows' edges do.)
# At both, every text fits its control's width, measured with the control's
# own font, and that font has a glyph for every character (Chinese included:
# the proposed folder C:\网络电话\): no text turns into boxes, whichever face
# the setup falls back to. The installation is stopped once the progress
# window is measured.
locale=$1
source "$(dirname "$0")/e2e_lib.sh"
scenario_folder "display-scale-$locale"
install_dir_windows='C:\Program Files\NORIX\'
check "the catalogue's texts load" load_texts "$locale" NORIX "$install_dir_windows"
slow_product
check "norixpack packs the setup" pack_setup "$work/NORIXInstall.exe" "" "$work/slow-product.nzip"
yes=$(yes_button "$locale")

# use_prefix DIR: the scenario's next steps run in that prefix.
use_prefix() {
  export NORIX_WINEPREFIX=$1
  drive_c=$NORIX_WINEPREFIX/drive_c
  sample_log=$drive_c/norix-sample.log
}
# at_dpi DPI: sizes and fits of both windows, as nxdriver prints them, into
# $work/layout-DPI.txt. A prefix reads its DPI and fonts when its session starts.
at_dpi() {
  local dpi=$1
  if [ "$dpi" != 96 ]; then
    use_prefix "$e2e_root/prefix-${dpi}dpi"
    prepare_prefix
    if [ ! -f "$NORIX_WINEPREFIX/.norix-${dpi}dpi-plain-fonts" ]; then
      in_wine C reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      in_wine C reg delete 'HKCU\Software\Wine\Fonts\Replacements' /f >/dev/null 2>&1
      WINEPREFIX=$NORIX_WINEPREFIX "${NORIX_WINESERVER:-/usr/lib/wine/wineserver}" -k 2>/dev/null
      WINEPREFIX=$NORIX_WINEPREFIX "${NORIX_WINESERVER:-/usr/lib/wine/wineserver}" -w 2>/dev/null
      touch "$NORIX_WINEPREFIX/.norix-${dpi}dpi-plain-fonts"
    fi
  fi
  check_equal "the display has $dpi DPI" "dpi=$dpi" "$(inspect C dpi)"
  reset_prefix
  start_setup "$locale" "$work/NORIXInstall.exe"
  # The worker's first texts are in the progress window's labels a moment
  # after it appears; the stop question is shown before it is answered.
  drive "$locale" \
    "window:TfrmSetPath|${text[21]}|90000" size: "size:Static|0" "size:Edit|0" "size:Button|0" \
    "size:Button|1" "size:Button|2" \
    "fits:Static|0" "fits:Edit|0" "fits:Button|0" "fits:Button|1" "fits:Button|2" \
    "glyphs:Static|0" "glyphs:Edit|0" "glyphs:Button|1" "glyphs:Button|2" \
    "shot:$work/path-dialog-$dpi.bmp" \
    "type:0|$(esc "$install_dir_windows")" "click:${text[18]}" "box:${text[6]}|${text[26]}|$yes" \
    "window:TfrmMain|${text[21]}|60000" "sleep:1000" size: "size:Static|0" "size:Static|1" \
    "size:msctls_progress32|0" "fits:Static|0" "fits:Static|1" "glyphs:Static|0" \
    "shot:$work/progress-window-$dpi.bmp" \
    "close" "sleep:500" "shot:$work/stop-question-$dpi.bmp" \
    "box:${text[6]}|${text[5]}|$yes" "box:${text[2]}||$(ok_button "$locale")|60000" | tr -d '\r' >"$work/layout-$dpi.txt"
  local status=${PIPESTATUS[0]}
  sed 's/^/  /' "$work/layout-$dpi.txt"
  check "the path dialog and the progress window at $dpi DPI are measured, every text fits, no glyph is missing" \
    test "$status" -eq 0
  wait_setup 120
  check_equal "the setup at $dpi DPI, stopped by the user, exits with code 1" 1 "$setup_rc"
}

at_dpi 96
check "the path dialog at 96 DPI has its design's client area" grep -qx 'size client 0 0,0 386x210' "$work/layout-96.txt"
at_dpi 144
shots_to_png

# Each "size" line at 144 DPI against the same line at 96 DPI.
scaled_by_one_and_a_half() {
  paste -d ' ' <(grep '^size ' "$work/layout-96.txt") <(grep '^size ' "$work/layout-144.txt") |
    awk '{
      split($4 "," $5, small, /[,x]/); split($9 "," $10, large, /[,x]/)
      for (i = 1; i <= 4; i++) {
        want = int(small[i] * 1.5 + 0.5); diff = large[i] - want
        if (diff < -1 || diff > 1) { print "  " $2 " " $3 ": " $4 " " $5 " became " $9 " " $10; bad = 1; break }
      }
      n++
    }
    END { if (n < 10) print "  only " n " sizes measured"; exit (bad || n < 10) }'
}
check "at 144 DPI every position and size is 1.5 times that at 96 DPI" scaled_by_one_and_a_half
e2e_finish "$locale"
