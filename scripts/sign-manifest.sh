#!/usr/bin/env bash
# Signs a release manifest: prints BODY followed by its "signature=" line,
# ECDSA P-256 with SHA-256 over every byte of BODY, as r and s in 128
# hexadecimal digits (the form OrbUpdate.exe verifies).
#   sign-manifest.sh KEYFILE BODY > downapp.txt
# BODY is the manifest without its signature and ends with a line feed.
# scripts/release.sh writes the body and calls this.
set -euo pipefail
[ $# -eq 2 ] && [ -f "$1" ] && [ -f "$2" ] || { echo "usage: $0 KEYFILE BODY" >&2; exit 2; }
key=$1 body=$2
[ -z "$(tail -c 1 "$2")" ] || { echo "$body does not end with a line feed" >&2; exit 1; }
der=$(mktemp)
trap 'rm -f "$der"' EXIT
openssl dgst -sha256 -sign "$key" -out "$der" "$body"
# The DER signature is a sequence of the two integers; each becomes 32 bytes.
mapfile -t ints < <(openssl asn1parse -inform DER -in "$der" | awk -F: '/INTEGER/ { print $NF }')
[ ${#ints[@]} -eq 2 ] || { echo "unexpected signature from openssl" >&2; exit 1; }
hex=""
for i in "${ints[@]}"; do
  i=$(printf '%s' "$i" | tr 'A-F' 'a-f')
  while [ ${#i} -lt 64 ]; do i="0$i"; done
  [ ${#i} -eq 64 ] || { echo "unexpected signature integer from openssl" >&2; exit 1; }
  hex+=$i
done
cat "$body"
echo "signature=$hex"
