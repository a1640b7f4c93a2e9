#!/usr/bin/env bash
# Signs a release manifest: prints BODY followed by its "signature=" line,
# the signature of every byte of BODY (scripts/sign-p256.sh).
#   sign-manifest.sh KEYFILE BODY > downapp.txt
# BODY is the manifest without its signature and ends with a line feed.
# scripts/release.sh writes the body and calls this.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] && [ -f "$1" ] && [ -f "$2" ] || { echo "usage: $0 KEYFILE BODY" >&2; exit 2; }
key=$1 body=$2
[ -z "$(tail -c 1 "$2")" ] || { echo "$body does not end with a line feed" >&2; exit 1; }
hex=$(bash "$here/sign-p256.sh" "$key" "$body")
cat "$body"
echo "signature=$hex"
