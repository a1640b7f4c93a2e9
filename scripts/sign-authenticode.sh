#!/usr/bin/env bash
# Authenticode signing of the shipped files with a code-signing certificate
# (Debian's osslsigncode), taken from the environment:
#   TIKORA_SIGN_PFX        the certificate and its private key, a PFX file
#   TIKORA_SIGN_PASSWORD   its password
#   TIKORA_SIGN_TIMESTAMP  an RFC 3161 timestamp server's address (none by
#                          default: then the signature is not timestamped)
#   TIKORA_SIGN_CAFILE     the roots the verification trusts, a PEM file
#                          (default: the system's); a self-signed
#                          certificate's own file for a test certificate
#
#   sign-authenticode.sh --configured        exit code 0 when TIKORA_SIGN_PFX
#                                            names a certificate
#   sign-authenticode.sh FILE...             signs each FILE in place, then
#                                            verifies it
#   sign-authenticode.sh --verify FILE...    verifies each FILE's signature
#   sign-authenticode.sh --make-test-certificate DIR
#                                            makes a throw-away self-signed
#                                            code-signing certificate:
#                                            DIR/codesign.pfx (password
#                                            "tikora-test") and its
#                                            certificate DIR/codesign.pem
# A program that carries our own trailer (scripts/sign-exe.sh) is signed
# after it, which keeps the trailer valid.
set -euo pipefail
have_tool() {
  command -v osslsigncode >/dev/null || { echo "osslsigncode is missing: run scripts/install-packages.sh" >&2; exit 1; }
}
verify() {
  local file=$1 log
  log=$(osslsigncode verify ${TIKORA_SIGN_CAFILE:+-CAfile "$TIKORA_SIGN_CAFILE"} -in "$file" 2>&1) || {
    printf '%s\n' "$log" | tail -5 >&2
    echo "$file: the Authenticode signature does not verify" >&2
    return 1
  }
}
case "${1:-}" in
  --configured)
    [ -n "${TIKORA_SIGN_PFX:-}" ] || exit 1
    [ -f "$TIKORA_SIGN_PFX" ] || { echo "TIKORA_SIGN_PFX names no file: $TIKORA_SIGN_PFX" >&2; exit 2; }
    exit 0 ;;
  --verify)
    shift
    [ $# -ge 1 ] || { echo "usage: $0 --verify FILE..." >&2; exit 2; }
    have_tool
    status=0
    for file in "$@"; do verify "$file" || status=1; done
    exit $status ;;
  --make-test-certificate)
    [ $# -eq 2 ] || { echo "usage: $0 --make-test-certificate DIR" >&2; exit 2; }
    mkdir -p "$2"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cat > "$work/cert.cnf" <<'CNF'
[req]
distinguished_name = dn
x509_extensions = ext
prompt = no
[dn]
CN = Tikora throw-away code signing
[ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
CNF
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 30 \
      -config "$work/cert.cnf" 2>/dev/null
    openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$2/codesign.pfx" \
      -passout pass:tikora-test
    cp "$work/cert.pem" "$2/codesign.pem"
    exit 0 ;;
esac
[ $# -ge 1 ] || { sed -n '2,24p' "$0" >&2; exit 2; }
have_tool
bash "$0" --configured || { echo "no code-signing certificate: set TIKORA_SIGN_PFX" >&2; exit 1; }
timestamp=()
[ -z "${TIKORA_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$TIKORA_SIGN_TIMESTAMP")
for file in "$@"; do
  [ -f "$file" ] || { echo "no file $file" >&2; exit 1; }
  # The password goes through a pipe, never the command line others can read.
  rm -f "$file.signing"
  printf '%s\n' "${TIKORA_SIGN_PASSWORD:-}" |
    osslsigncode sign -pkcs12 "$TIKORA_SIGN_PFX" -readpass - -n Tikora -h sha256 "${timestamp[@]}" \
      -in "$file" -out "$file.signing" >/dev/null ||
    { rm -f "$file.signing"; echo "$file: signing failed" >&2; exit 1; }
  # Written through, so the file keeps its mode.
  cat "$file.signing" > "$file"
  rm -f "$file.signing"
  verify "$file"
done
