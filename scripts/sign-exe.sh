#!/usr/bin/env bash
# Signs a Windows program for the release key: writes IN to OUT (which may
# be IN) followed by a 72-byte trailer, the 64 bytes of the signature (r and
# s, scripts/sign-p256.sh) and the mark "TKRSIG01". The signature covers
# every byte before the trailer, with the PE header's checksum and its
# certificate-table entry read as zeros, so that Authenticode signing
# (osslsigncode, signtool), which writes those two fields and appends its
# certificate table after the trailer, leaves it valid. The order is thus:
# this script first, Authenticode after. A trailer IN already carries is
# replaced; a program that already carries an Authenticode signature is
# refused. The program and OrbUpdate.exe verify it (update/SignedFile.h).
#   sign-exe.sh KEYFILE IN OUT
#   sign-exe.sh --is-signed FILE      exit code 0 when FILE carries a trailer
#   sign-exe.sh --unsigned FILE OUT   writes FILE without its trailer to OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mark=TKRSIG01
trailer=72
has_trailer() {
  [ "$(stat -c %s "$1")" -ge $trailer ] && [ "$(tail -c 8 "$1" | od -An -v -c | tr -d ' \n')" = "$mark" ]
}
case "${1:-}" in
  --is-signed)
    [ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: $0 --is-signed FILE" >&2; exit 2; }
    has_trailer "$2"; exit ;;
  --unsigned)
    [ $# -eq 3 ] && [ -f "$2" ] || { echo "usage: $0 --unsigned FILE OUT" >&2; exit 2; }
    if has_trailer "$2"; then head -c $(($(stat -c %s "$2") - trailer)) "$2" > "$3"; else cat "$2" > "$3"; fi
    exit 0 ;;
esac
[ $# -eq 3 ] && [ -f "$1" ] && [ -f "$2" ] || { echo "usage: $0 KEYFILE IN OUT" >&2; exit 2; }
key=$1 in=$2 out=$3
fail() { echo "$in: $1" >&2; exit 1; }
u16() { od -An -v -tu2 -j "$2" -N 2 "$1" | tr -d ' \n'; }
u32() { od -An -v -tu4 -j "$2" -N 4 "$1" | tr -d ' \n'; }

size=$(stat -c %s "$in")
[ "$size" -ge 64 ] && [ "$(head -c 2 "$in")" = MZ ] || fail "not a Windows program"
pe=$(u32 "$in" 60)
[ "$((pe + 24 + 96))" -le "$size" ] && [ "$(od -An -v -tx1 -j "$pe" -N 4 "$in" | tr -d ' \n')" = 50450000 ] ||
  fail "no PE header"
optional=$((pe + 24))
case "$(u16 "$in" "$optional")" in
  267) count=$(u32 "$in" $((optional + 92))); directories=$((optional + 96)) ;;   # PE32
  523) count=$(u32 "$in" $((optional + 108))); directories=$((optional + 112)) ;; # PE32+
  *) fail "unknown optional header" ;;
esac
security=""
if [ "$count" -gt 4 ]; then
  security=$((directories + 4 * 8))
  [ "$(u32 "$in" $((security + 4)))" = 0 ] || fail "carries an Authenticode signature already: sign with this script first"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$0" --unsigned "$in" "$work/image"
cp "$work/image" "$work/covered"
zero() { head -c "$2" /dev/zero | dd of="$work/covered" bs=1 seek="$1" conv=notrunc status=none; }
zero $((optional + 64)) 4
[ -z "$security" ] || zero "$security" 8
hex=$(bash "$here/sign-p256.sh" "$key" "$work/covered")
[ ${#hex} -eq 128 ] || fail "no signature"
{ cat "$work/image"; printf "$(sed 's/../\\x&/g' <<<"$hex")"; printf '%s' "$mark"; } > "$work/signed"
# Written through, so OUT keeps its mode when it exists.
cat "$work/signed" > "$out"
