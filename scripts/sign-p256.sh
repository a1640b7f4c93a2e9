#!/usr/bin/env bash
# Prints the signature of FILE made with the private key in KEYFILE: ECDSA
# P-256 with SHA-256 over every byte of FILE, as r and s in 128 hexadecimal
# digits (the form the program and OrbUpdate.exe verify).
#   sign-p256.sh KEYFILE FILE
# scripts/sign-manifest.sh and scripts/sign-exe.sh sign through this.
set -euo pipefail
[ $# -eq 2 ] && [ -f "$1" ] && [ -f "$2" ] || { echo "usage: $0 KEYFILE FILE" >&2; exit 2; }
der=$(mktemp)
trap 'rm -f "$der"' EXIT
openssl dgst -sha256 -sign "$1" -out "$der" "$2"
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
echo "$hex"
