#!/usr/bin/env bash
# shipped_binaries.sh OBJDUMP FILE...: each FILE carries no symbol table and no
# debug sections, names FILE.debug in its .gnu_debuglink section, and imports
# nothing but Windows' own DLLs; FILE.debug holds the symbols.
set -uo pipefail
objdump=$1; shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for file in "$@"; do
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
  imports=$("$objdump" -p "$file" | sed -n 's/^\tDLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort -u | tr '\n' ' ')
  for dll in $imports; do
    case $dll in
      KERNEL32.DLL|USER32.DLL|GDI32.DLL|ADVAPI32.DLL|SHELL32.DLL|OLE32.DLL|COMCTL32.DLL|MSVCRT.DLL) ;;
      *) fail "$name imports $dll" ;;
    esac
  done
done
[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
