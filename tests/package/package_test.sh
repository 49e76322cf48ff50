#!/usr/bin/env bash
# The Debian package as a publisher gets it, unpacked with dpkg-deb -x into a
# folder of its own (nothing is installed on the machine):
#   package_test.sh PACKAGE.deb
# From there: norixpack --version; a setup packed with the defaults alone,
# verified, and its --arch x64 twin installed silently under Wine; the one-line
# errors of a missing stub and an unknown --arch. Then the publisher's project
# beside this script, configured against the unpacked package: the setup of
# norixpack_add_setup and the setup of cpack -G External, each verified and
# installed silently under Wine. Runs under a display (xvfb-run), as the
# end-to-end scenarios do, whose helpers it uses; the build trees of the
# native and win64 presets hand in the sample product and the probe.
deb=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
export NORIX_E2E_BIN=${NORIX_E2E_BIN:-$root/build/win64/bin}
export NORIX_E2E_KIT=${NORIX_E2E_KIT:-$root/build/win64/demo-kit}
export NORIX_E2E_LANG=${NORIX_E2E_LANG:-$root/build/win64/lang}
export NORIX_E2E_ROOT=${NORIX_E2E_ROOT:-$root/build/package/test}
export NORIX_WINE_RUN=${NORIX_WINE_RUN:-$root/cmake/wine-run}
locale=en_US.UTF-8
source "$root/tests/e2e/e2e_lib.sh"
scenario_folder package
unpacked=$work/root
dpkg-deb -x "$deb" "$unpacked" || { e2e_fail "dpkg-deb -x $deb"; e2e_finish; }
# Every norixpack below is the unpacked one (e2e_tools.sh's norixpack()).
export NORIX_E2E_NORIXPACK=$unpacked/usr/bin/norixpack
share=$unpacked/usr/share/norixpack

version=$(basename "$deb" | cut -d_ -f2)
check_equal "norixpack --version" "norixpack $version" "$(norixpack --version)"

# install_silently SETUP.exe FOLDER: a silent install into C:\FOLDER;
# installed := that folder on the host.
install_silently() {
  reset_prefix
  start_setup "$locale" "$1" /S "/LOG=C:\\$2.log" "/D=C:\\$2"
  wait_setup 120
  check_equal "${1##*/}: the silent install exits with code 0" 0 "$setup_rc"
  installed=$drive_c/$2
}
# verified SETUP.exe PATTERN...: norixpack verify accepts it and prints each pattern.
verified() {
  local setup=$1 report pattern; shift
  report=$(norixpack verify "$setup" 2>&1) || { echo "  $report" | tail -3; return 1; }
  for pattern in "$@"; do grep -q -- "$pattern" <<<"$report" || { echo "  no '$pattern' in: $report"; return 1; }; done
}
# quietly COMMAND...: the command's output goes to $work/quietly.log, shown when it fails.
quietly() { "$@" >"$work/quietly.log" 2>&1 || { tail -5 "$work/quietly.log"; return 1; }; }
# one_line_error PATTERN COMMAND...: exit 1, one line on stderr holding PATTERN, no setup written.
one_line_error() {
  local pattern=$1 errors; shift
  errors=$("$@" 2>&1 >/dev/null)
  [ $? -eq 1 ] && [ "$(wc -l <<<"$errors")" -eq 1 ] && grep -qF -- "$pattern" <<<"$errors" &&
    [ ! -e "$work/refused.exe" ] || { echo "  got: $errors"; return 1; }
}

# The sample product with the defaults alone: the x86 stub and library, the
# installed language files.
defaults=(--profile "$e2e_kit/default.ini" --product "$e2e_kit/product")
check "defaults only: norixpack setup" quietly norixpack setup "${defaults[@]}" -o "$work/x86.exe"
check "defaults only: the x86 setup verifies" verified "$work/x86.exe" '^program: *x86 program'
check "--arch x64: norixpack setup" quietly norixpack setup --arch x64 "${defaults[@]}" -o "$work/x64.exe"
check "--arch x64: the setup verifies" verified "$work/x64.exe" '^program: *x64 program'
install_silently "$work/x64.exe" NORIX-x64
check "--arch x64: the product is installed" test -f "$installed/NORIX.exe" -a -f "$installed/update/selfhood.exe"
check "an unknown --arch is one line" \
  one_line_error "--arch takes x86 or x64, not 'arm'" norixpack setup --arch arm "${defaults[@]}" -o "$work/refused.exe"
mv "$share/x86/NORIXInstall.exe" "$work/stub.exe"
check "a missing stub is one line naming where it looked" \
  one_line_error "no stub found: '$share/x86/NORIXInstall.exe' is missing" norixpack setup "${defaults[@]}" -o "$work/refused.exe"
mv "$work/stub.exe" "$share/x86/NORIXInstall.exe"

# The publisher's project, built for 64-bit Windows with MinGW-w64, finds the
# unpacked package through CMAKE_PREFIX_PATH.
project=$work/project
check "the project configures against the package" quietly cmake -G Ninja \
  -S "$(dirname "$0")/publisher_project" -B "$project" -DCMAKE_SYSTEM_NAME=Windows \
  -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc -DCMAKE_PREFIX_PATH="$unpacked/usr"
check_equal "find_package takes the unpacked package" "$unpacked/usr/lib/cmake/NorixPack" \
  "$(grep '^NorixPack_DIR:' "$project/CMakeCache.txt" | cut -d= -f2-)"
check "cmake --build packs the setup of norixpack_add_setup" quietly cmake --build "$project"
check "norixpack_add_setup: the setup verifies with its details" verified "$project/HelloSetup.exe" \
  '^program: *x64 program' 'ProductName "Hello", CompanyName "Example Co"'
install_silently "$project/HelloSetup.exe" Hello-build
check "norixpack_add_setup: the product is installed" \
  test -f "$installed/Hello.exe" -a -f "$installed/readme.txt" -a -f "$installed/update/selfhood.exe"

check "cpack -G External packs the setup" quietly bash -c "cd '$project' && cpack -G External"
cpack_setup=$project/Hello-2.4.1-win64.exe
check "cpack: the setup verifies with the CPack details and the entry" verified "$cpack_setup" \
  '^program: *x64 program' 'version: *2\.4\.1\.0' 'ProductName "Hello", CompanyName "Example Co"' \
  'uninstall: DisplayName "Hello", DisplayVersion "2.4.1", Publisher "Example Co"'
in_wine C reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello' /f >/dev/null 2>&1
install_silently "$cpack_setup" Hello-cpack
check "cpack: the install tree is installed" \
  test -f "$installed/Hello.exe" -a -f "$installed/readme.txt" -a -f "$installed/update/selfhood.exe"
check_equal "cpack: the installed-programs entry names the product" "DisplayName=Hello" \
  "$(inspect C uninstall:Hello | grep '^DisplayName=')"
e2e_finish
