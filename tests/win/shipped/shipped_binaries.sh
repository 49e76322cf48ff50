#!/usr/bin/env bash
# shipped_binaries.sh OBJDUMP MACHINE SETUP LIBRARY: the shipped setup and
# library as they leave the build, for MACHINE (i386 or x86-64):
#   - stripped: no symbol table and no debug sections; each names FILE.debug in
#     its .gnu_debuglink section, and FILE.debug holds the symbols;
#   - built for MACHINE;
#   - importing exactly from the DLLs the README allows: the library KERNEL32.dll
#     and msvcrt.dll, the setup Windows' own DLLs below;
#   - the library exporting exactly BuffCompressToBuff, BuffDecompressToBuff,
#     CompressFile and UnCompressFile, undecorated.
set -uo pipefail
objdump=$1 machine=$2 setup=$3 library=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

setup_imports="ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL SHELL32.DLL USER32.DLL"
library_imports="KERNEL32.DLL MSVCRT.DLL"
library_exports="BuffCompressToBuff BuffDecompressToBuff CompressFile UnCompressFile"

# check FILE ALLOWED-IMPORTS
check() {
  local file=$1 allowed=$2 name
  name=$(basename "$file")
  echo "$name: $(stat -c %s "$file") bytes"
  headers=$("$objdump" -h "$file")
  grep -q ' \.debug_' <<<"$headers" && fail "$name keeps debug sections"
  grep -q ' \.gnu_debuglink ' <<<"$headers" || fail "$name names no symbol file"
  symbols=$("$objdump" -t "$file")
  grep -q '^\[' <<<"$symbols" && fail "$name keeps its symbol table"
  link=$("$objdump" -s -j .gnu_debuglink "$file" 2>/dev/null | sed -n 's/^ [0-9a-f]* \(\([0-9a-f]\{2,8\} \)\{1,4\}\) *\(.*\)$/\3/p' | tr -d '\n')
  [[ "$link" == "$name.debug"* ]] || fail "$name names '$link' as its symbol file, not $name.debug"
  [ -f "$file.debug" ] || fail "$name.debug is missing"
  symbols=$("$objdump" -t "$file.debug" 2>/dev/null)
  grep -q '^\[' <<<"$symbols" || fail "$name.debug holds no symbols"
  format=$("$objdump" -f "$file" | sed -n 's/.*file format //p')
  [ "$format" = "pei-$machine" ] || fail "$name is $format, not pei-$machine"
  imports=$("$objdump" -p "$file" | sed -n 's/^\tDLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort -u | tr '\n' ' ')
  for dll in $imports; do
    [[ " $allowed " == *" $dll "* ]] || fail "$name imports $dll"
  done
}

check "$setup" "$setup_imports"
check "$library" "$library_imports"
exports=$("$objdump" -p "$library" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "$library_exports " ] || fail "$(basename "$library") exports '$exports', not '$library_exports'"
[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
