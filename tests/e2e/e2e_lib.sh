# Shared steps of the end-to-end scenarios: sourced by each scenario script.
# The build tree hands in its pieces through the environment:
#   NORIX_E2E_BIN        the Windows programs (NORIXInstall.exe, norixcpr.dll, nxdriver.exe, nxprobe.exe)
#   NORIX_E2E_KIT        the sample product kit (product.nzip, languages.nzip, default.ini, product/)
#   NORIX_E2E_LANG       the built language files (GBK)
#   NORIX_E2E_NORIXPACK  norixpack for the host (optional: else norixpack.exe runs under Wine)
#   NORIX_E2E_ROOT       where the shared Wine prefix and the scenarios' folders live
#   NORIX_WINE_RUN       cmake/wine-run
# Every scenario prints one PASS or FAIL line per check and exits non-zero
# when any check failed.
set -uo pipefail

e2e_bin=$NORIX_E2E_BIN
e2e_kit=$NORIX_E2E_KIT
e2e_lang=$NORIX_E2E_LANG
e2e_root=$NORIX_E2E_ROOT
wine_run=$NORIX_WINE_RUN
e2e_failures=0
source "$(dirname "${BASH_SOURCE[0]}")/e2e_tools.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no display (run under xvfb-run, as scripts/test does)"
  exit 77
fi

# One prefix for every scenario: the locale is taken per process from LC_ALL,
# and the setup's workspace C:\~PhoneSetupTemp\ is fixed, so the scenarios run
# one after another (ctest holds a resource lock).
export NORIX_WINEPREFIX=${NORIX_E2E_PREFIX:-$e2e_root/prefix}
drive_c=$NORIX_WINEPREFIX/drive_c
# The folder the setup proposes, kept by the scenarios that install there.
default_install_dir='C:\网络电话\'
sample_log=$drive_c/norix-sample.log

e2e_pass() { echo "PASS: $*"; }
e2e_fail() { echo "FAIL: $*"; e2e_failures=$((e2e_failures + 1)); }
# check DESCRIPTION COMMAND...: PASS when the command succeeds.
check() {
  local description=$1; shift
  if "$@"; then e2e_pass "$description"; else e2e_fail "$description"; fi
}
check_equal() {
  local description=$1 expected=$2 actual=$3
  if [ "$expected" == "$actual" ]; then e2e_pass "$description"
  else e2e_fail "$description: expected '$expected', got '$actual'"; fi
}
e2e_finish() {
  if [ "$e2e_failures" -eq 0 ]; then echo "PASS: scenario $(basename "$0") $*"; exit 0; fi
  echo "FAIL: scenario $(basename "$0") $*: $e2e_failures check(s) failed"
  exit 1
}

# in_wine LOCALE PROGRAM ARGS...: a Windows program in the shared prefix.
in_wine() {
  local locale=$1; shift
  LC_ALL=$locale "$wine_run" "$@"
}

# The prefix's user folders are links to the host's home folder; the sample
# product writes shortcuts there, so they become folders of the prefix.
prepare_prefix() {
  in_wine C "$e2e_bin/nxprobe.exe" lcid >/dev/null
  local link
  for link in "$drive_c"/users/*/*; do
    if [ -L "$link" ]; then rm -f "$link" && mkdir -p "$link"; fi
  done
}

# What an earlier installation left in the prefix goes, so that each scenario
# sees only its own traces: every folder or file on drive C: that a fresh
# prefix lacks (install folders in any charset, the workspace, the start log),
# the product under Program Files, the updater, shortcuts and registration.
reset_prefix() {
  local entry user
  for entry in "$drive_c"/*; do
    case ${entry##*/} in windows | users | ProgramData | 'Program Files' | 'Program Files (x86)') ;;
      *) rm -rf "$entry" ;; esac
  done
  rm -rf "$drive_c/Program Files/NORIX" "$drive_c/windows/selfhood.exe"
  for user in "$drive_c"/users/*; do
    rm -f "$user"/Desktop/*.lnk "$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/"*.lnk
    rm -rf "$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/"{NORIX,Foo}
  done
  in_wine C reg delete 'HKCR\.NXK' /f >/dev/null 2>&1
  in_wine C reg delete 'HKCR\NXKfile' /f >/dev/null 2>&1
  return 0
}

# pack_setup OUT.exe [PROFILE [PRODUCT]]: a setup from the kit's pieces.
pack_setup() {
  set -- "$1" "${2:-$e2e_kit/default.ini}" "${3:-$e2e_kit/product.nzip}"
  norixpack setup --stub "$e2e_bin/NORIXInstall.exe" --library "$e2e_bin/norixcpr.dll" \
    --profile "$2" --languages "$e2e_kit/languages.nzip" \
    --product "$3" -o "$1" >/dev/null
}

# A product of a thousand folders: each becomes a directory archive that the
# worker expands one by one, so the installation lasts long enough to be
# interrupted even on an idle machine, where a few hundred take a second.
slow_product() {
  local folder=$work/slow-product i
  cp -r "$e2e_kit/product" "$folder"
  for i in $(seq -w 1 1000); do
    mkdir "$folder/pack$i" && head -c 2000 /dev/urandom >"$folder/pack$i/data.bin"
  done
  norixpack archive "$folder" "$work/slow-product.nzip" >/dev/null
}

# assemble_setup OUT.exe PROFILE PRODUCT: the payload laid out byte by byte
# behind the program, for the setups that norixpack refuses to write (a profile
# without a brand, a damaged product archive).
assemble_setup() {
  perl -e 'binmode STDOUT; my $first = 1;
    for my $f (@ARGV) { open my $h, "<:raw", $f or die "$f: $!"; local $/; my $d = <$h>;
      print $d; print pack("V", length $d) unless $first; $first = 0; }
    print "norix";' \
    "$e2e_bin/NORIXInstall.exe" "${2:-$e2e_kit/default.ini}" "$e2e_bin/norixcpr.dll" \
    "$e2e_kit/languages.nzip" "${3:-$e2e_kit/product.nzip}" >"$1"
}

# start_setup LOCALE SETUP.exe [ARGS...]: runs it in the background; wait_setup gives its exit code.
start_setup() {
  LC_ALL=$1 "$wine_run" "$2" "${@:3}" >"$work/setup.out" 2>&1 &
  setup_pid=$!
}
# wait_setup SECONDS: setup_rc := the setup's exit code, or "running" when it
# did not end in time; a setup that hangs is ended, so that it cannot block the
# next scenario. (Not in a command substitution: the setup is this shell's child.)
wait_setup() {
  local waited=0
  while kill -0 "$setup_pid" 2>/dev/null && [ "$waited" -lt "$(($1 * 2))" ]; do
    sleep 0.5; waited=$((waited + 1))
  done
  if kill -0 "$setup_pid" 2>/dev/null; then
    kill "$setup_pid" 2>/dev/null; wait "$setup_pid" 2>/dev/null
    setup_rc=running
  else
    wait "$setup_pid"; setup_rc=$?
  fi
}

# drive LOCALE STEPS...: nxdriver against the setup's windows; prints what it saw.
drive() {
  local locale=$1; shift
  in_wine "$locale" "$e2e_bin/nxdriver.exe" "$@"
}

# Text number N of a language file, as the driver wants it: decoded from GBK
# to UTF-8, every "NORIX" (any case) replaced by BRAND, escaped as \xNN.
#   catalogue_text FILE N [BRAND] [DIRNAME]
catalogue_text() {
  local file=$e2e_lang/$1.ini number=$2 brand=${3:-NORIX} dirname=${4:-}
  LC_ALL=C grep -a "^$number=" "$file" | head -1 | LC_ALL=C sed "s/^$number=//; s/[ \t\r]*\$//" | tr -d '\n' |
    iconv -f GBK -t UTF-8 |
    BRAND=$brand DIRNAME=$dirname perl -pe 's/norix/$ENV{BRAND}/gi; s/dirname/$ENV{DIRNAME}/gi if length $ENV{DIRNAME}' |
    escape_bytes
}
# load_texts LOCALE BRAND [DIRNAME]: text[N] := catalogue text N of the
# language file that a setup of that locale reads.
declare -A text
load_texts() {
  local file n
  file=$(language_file_of "$1")
  for n in 2 3 4 5 6 9 11 12 14 15 18 19 20 21 25 26; do
    text[$n]=$(catalogue_text "$file" "$n" "$2" "${3:-}")
    [ -n "${text[$n]}" ] || return 1
  done
}
# Controls of the completion dialog by their place among its buttons.
completion_ok_button=0
completion_check_box=1
# The Yes, No and OK buttons of a message box, as Wine labels them in that locale.
yes_button() {
  case $1 in zh_*) esc '是(&Y)' ;; ja_*) esc 'はい(&Y)' ;; ru_*) esc 'Да' ;; *) echo '&Yes' ;; esac
}
no_button() {
  case $1 in zh_*) esc '否(&N)' ;; ja_*) esc 'いいえ(&N)' ;; ru_*) esc 'Нет' ;; *) echo '&No' ;; esac
}
ok_button() { case $1 in zh_CN*) esc '确定' ;; zh_TW*) esc '確定' ;; *) echo OK ;; esac; }
# Bytes outside printable ASCII, and the driver's separators "|" and "\", as \xNN.
escape_bytes() { perl -pe 's/([^\x20-\x5b\x5d-\x7b\x7d-\x7e])/sprintf("\\x%02x", ord $1)/ge'; }
# UTF-8 text escaped for the driver and the probe.
esc() { printf '%s' "$1" | escape_bytes; }

# host_path LOCALE WINDOWS-PATH: where Wine keeps a file of drive C: on the
# host. Wine names files in the character set of the Unix locale it runs in.
host_path() {
  local path=${2#[Cc]:}
  printf '%s' "$drive_c"
  printf '%s' "${path//\\//}" | iconv -f UTF-8 -t "$(LC_ALL=$1 locale charmap)"
}

# The ANSI code page that Wine gives a locale: a locale of no legacy code
# page (Hindi) runs with UTF-8, as Windows does with its UTF-8 option.
code_page_of() {
  case $1 in
    zh_CN*) echo 936 ;; zh_TW*) echo 950 ;; ja_JP*) echo 932 ;; ru_RU*) echo 1251 ;; hi_IN*) echo 65001 ;;
    *) echo 1252 ;;
  esac
}

# The language file that a locale's setup reads.
language_file_of() {
  case $1 in
    zh_CN*) echo 0x0804 ;;
    zh_TW*) echo 0x0404 ;;
    *) echo 0x0809 ;;
  esac
}

# inspect LOCALE QUERY...: facts from inside the prefix, one "name=value" per line.
inspect() {
  local locale=$1; shift
  in_wine "$locale" "$e2e_bin/nxprobe.exe" "$@" | tr -d '\r'
}

# Screenshot BMPs of a scenario become PNGs beside them.
shots_to_png() {
  local bmp
  for bmp in "$work"/*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp"
  done
  return 0
}

# scenario_folder NAME: a fresh folder for the scenario's setups and screenshots.
scenario_folder() {
  work=$e2e_root/$1
  rm -rf "$work" && mkdir -p "$work"
  work_windows="Z:$(echo "$work" | tr / '\\')"
}

mkdir -p "$e2e_root"
prepare_prefix

# wait_for_log REGEX: the sample product's start log gets a matching line within 10 s.
wait_for_log() {
  local waited=0
  while [ "$waited" -lt 20 ]; do
    [ -f "$sample_log" ] && LC_ALL=C grep -aiqE "$1" "$sample_log" && return 0
    sleep 0.5; waited=$((waited + 1))
  done
  echo "  start log: $(tr -d '\r' <"$sample_log" 2>/dev/null | tr '\n' ';')"
  return 1
}
not_in_log() { ! LC_ALL=C grep -aiqF "$1" "$sample_log" 2>/dev/null; }
