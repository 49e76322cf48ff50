#!/usr/bin/env bash
# The layout a signing tool relies on, checked on every run (no display
# needed): the setup norixpack writes carries the PE checksum that osslsigncode
# computes for it; osslsigncode signs it and verifies the signature; norixpack
# verify finds the whole setup inside the signed file, its certificate table
# at the end.
set -uo pipefail
source "$(dirname "$0")/e2e_tools.sh"
work=$NORIX_E2E_ROOT/signed-layout
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

norixpack setup --stub "$NORIX_E2E_BIN/NORIXInstall.exe" --library "$NORIX_E2E_BIN/norixcpr.dll" \
  --profile "$NORIX_E2E_KIT/default.ini" --languages "$NORIX_E2E_KIT/languages.nzip" \
  --product "$NORIX_E2E_KIT/product.nzip" -o "$work/setup.exe" >/dev/null || fail "norixpack setup"

# osslsigncode shows one "PE checksum" line where the header's value is the
# one it calculates, a "Current" and a "Calculated" line where they differ.
checksums=$(osslsigncode verify -in "$work/setup.exe" 2>&1 | grep 'PE checksum')
grep -qx 'PE checksum *: *[0-9A-F]\{8\}' <<<"$checksums" ||
  fail "osslsigncode calculates another PE checksum: $(tr '\n' ' ' <<<"$checksums")"

sign_setup "$work/setup.exe" "$work/signed.exe" || fail "osslsigncode signs the setup and verifies the signature"
verified=$(norixpack verify "$work/signed.exe" 2>&1) || fail "norixpack verify on the signed setup: $verified"
grep -q '^signature: certificate table of' <<<"$verified" || fail "norixpack verify sees no certificate table at the end"

[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
