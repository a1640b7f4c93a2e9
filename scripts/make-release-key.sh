#!/usr/bin/env bash
# Makes the key pair releases are signed with (ECDSA on the curve P-256),
# and prints the public key in the form the build takes.
#
#   make-release-key.sh KEYFILE            writes the private key to KEYFILE
#                                          (PEM, readable by its owner only) and
#                                          prints -DTIKORA_RELEASE_PUBLIC_KEY=...
#   make-release-key.sh --public KEYFILE   prints the 128 hexadecimal digits of
#                                          KEYFILE's public key (X and Y)
#
# The private key must never enter the repository: a KEYFILE inside this
# clone that git would track is refused. Configure a release build with the
# printed option; scripts/release.sh KEYFILE then signs for it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v openssl >/dev/null || { echo "openssl is not installed (scripts/install-packages.sh)" >&2; exit 1; }

public_hex() {
  # The DER form of a P-256 public key ends with the 64 bytes of X and Y.
  openssl pkey -in "$1" -pubout -outform DER 2>/dev/null | tail -c 64 | od -An -v -tx1 | tr -d ' \n'
}

if [ "${1:-}" = "--public" ]; then
  [ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: $0 --public KEYFILE" >&2; exit 2; }
  hex=$(public_hex "$2")
  [ ${#hex} -eq 128 ] || { echo "$2 is not a P-256 private key" >&2; exit 1; }
  echo "$hex"
  exit 0
fi

[ $# -eq 1 ] || { echo "usage: $0 KEYFILE | --public KEYFILE" >&2; exit 2; }
key=$1
[ ! -e "$key" ] || { echo "$key exists already; not replacing a key" >&2; exit 1; }
dir=$(cd "$(dirname "$key")" && pwd)
case "$dir/" in
  "$top"/*)
    if git -C "$top" rev-parse --git-dir >/dev/null 2>&1 && ! git -C "$top" check-ignore -q "$dir/$(basename "$key")"; then
      echo "refusing to write a private key into the repository ($key); keep it outside the clone" >&2
      exit 1
    fi ;;
esac

(umask 077; openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$key" 2>/dev/null)
echo "-DTIKORA_RELEASE_PUBLIC_KEY=$(public_hex "$key")"
