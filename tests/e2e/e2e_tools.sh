# The host tools of the end-to-end tests that need no display: norixpack and
# the signing tool. Sourced after NORIX_E2E_BIN and NORIX_WINE_RUN are known;
# sign_setup keeps its keys in "$work/signing".

norixpack() {
  if [ -n "${NORIX_E2E_NORIXPACK:-}" ] && [ -x "$NORIX_E2E_NORIXPACK" ]; then
    "$NORIX_E2E_NORIXPACK" "$@"
  else
    LC_ALL=C "$NORIX_WINE_RUN" "$NORIX_E2E_BIN/norixpack.exe" "$@"
  fi
}

# sign_setup IN.exe OUT.exe: Authenticode signature with a certificate made for the test.
sign_setup() {
  local keys=$work/signing
  mkdir -p "$keys"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=NORIX e2e test publisher" \
    -keyout "$keys/key.pem" -out "$keys/cert.pem" >/dev/null 2>&1 &&
    osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" -n "NORIX setup" \
      -in "$1" -out "$2" >/dev/null &&
    osslsigncode verify -CAfile "$keys/cert.pem" -in "$2" >/dev/null
}
