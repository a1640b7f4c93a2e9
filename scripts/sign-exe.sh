#!/usr/bin/env bash
# Signs a Windows program for the release key: writes IN to OUT (which may
# be IN) followed by a 72-byte trailer, the 64 bytes of the signature (r and
# s, scripts/sign-p256.sh) and the mark "TKRSIG01". The signature covers
# every byte before the trailer, with the PE header's checksum and its
# certificate-table entry read as zeros, so that Authenticode signing
# (osslsigncode, signtool, scripts/sign-authenticode.sh), which writes those
# two fields, pads the file to 8 bytes and appends its certificate table
# after the trailer, leaves it valid. The order is thus: this script first,
# Authenticode after; the trailer is then found just before the table that
# the header's certificate-table entry points at. A trailer IN already
# carries is replaced; a program that already carries an Authenticode
# signature is refused. The program and OrbUpdate.exe verify it
# (update/SignedFile.h).
#   sign-exe.sh KEYFILE IN OUT
#   sign-exe.sh --is-signed FILE      exit code 0 when FILE carries a trailer
#   sign-exe.sh --unsigned FILE OUT   writes to OUT the bytes the trailer's
#                                     signature covers: FILE without its
#                                     Authenticode table and its trailer, the
#                                     checksum and certificate-table entry zeros
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mark=TKRSIG01
trailer=72
fail() { echo "$1: $2" >&2; exit 1; }
u16() { od -An -v -tu2 -j "$2" -N 2 "$1" | tr -d ' \n'; }
u32() { od -An -v -tu4 -j "$2" -N 4 "$1" | tr -d ' \n'; }

# Reads the PE header of $1 into: checksum (the checksum field's offset),
# security (the certificate-table entry's offset, empty when the header has
# none), table and table_size (where an Authenticode table lies; 0 for none)
# and end (where the bytes before that table, less its alignment, end).
# Returns 1 for what is not a Windows program.
read_pe() {
  local file=$1 size pe optional count
  size=$(stat -c %s "$file")
  [ "$size" -ge 64 ] && [ "$(head -c 2 "$file")" = MZ ] || return 1
  pe=$(u32 "$file" 60)
  [ "$((pe + 24 + 96))" -le "$size" ] && [ "$(od -An -v -tx1 -j "$pe" -N 4 "$file" | tr -d ' \n')" = 50450000 ] || return 1
  optional=$((pe + 24))
  case "$(u16 "$file" "$optional")" in
    267) count=$(u32 "$file" $((optional + 92))); directories=$((optional + 96)) ;;   # PE32
    523) count=$(u32 "$file" $((optional + 108))); directories=$((optional + 112)) ;; # PE32+
    *) return 1 ;;
  esac
  checksum=$((optional + 64)) security="" table=0 table_size=0 end=$size
  if [ "$count" -gt 4 ]; then
    security=$((directories + 4 * 8))
    [ "$((security + 8))" -le "$size" ] || return 1
    table=$(u32 "$file" "$security") table_size=$(u32 "$file" $((security + 4)))
  fi
  if [ "$table_size" != 0 ]; then
    # The table must end the file, as the program's reader demands.
    [ "$table" -le "$size" ] && [ "$((size - table))" = "$table_size" ] || return 1
    end=$table
    local pad=0
    while [ $pad -lt 7 ] && [ "$end" -gt 0 ] && [ "$(od -An -v -tu1 -j $((end - 1)) -N 1 "$file" | tr -d ' \n')" = 0 ]; do
      end=$((end - 1)) pad=$((pad + 1))
    done
  fi
}
# Whether $1 (read by read_pe) carries a trailer before $end.
has_trailer() {
  [ "$end" -ge $trailer ] && [ "$(od -An -v -c -j $((end - 8)) -N 8 "$1" | tr -d ' \n')" = "$mark" ]
}
zero_at() { head -c "$3" /dev/zero | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

case "${1:-}" in
  --is-signed)
    [ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: $0 --is-signed FILE" >&2; exit 2; }
    read_pe "$2" && has_trailer "$2"; exit ;;
  --unsigned)
    [ $# -eq 3 ] && [ -f "$2" ] || { echo "usage: $0 --unsigned FILE OUT" >&2; exit 2; }
    read_pe "$2" || fail "$2" "not a Windows program"
    covered=$end
    ! has_trailer "$2" || covered=$((end - trailer))
    head -c "$covered" "$2" > "$3"
    zero_at "$3" "$checksum" 4
    [ -z "$security" ] || [ "$security" -ge "$covered" ] || zero_at "$3" "$security" 8
    exit 0 ;;
esac
[ $# -eq 3 ] && [ -f "$1" ] && [ -f "$2" ] || { echo "usage: $0 KEYFILE IN OUT" >&2; exit 2; }
key=$1 in=$2 out=$3
read_pe "$in" || fail "$in" "not a Windows program"
[ "$table_size" = 0 ] || fail "$in" "carries an Authenticode signature already: sign with this script first"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program without a trailer it may carry already, bytes unchanged.
image=$end
! has_trailer "$in" || image=$((end - trailer))
head -c "$image" "$in" > "$work/image"
bash "$0" --unsigned "$in" "$work/covered"
hex=$(bash "$here/sign-p256.sh" "$key" "$work/covered")
[ ${#hex} -eq 128 ] || fail "$in" "no signature"
{ cat "$work/image"; printf "$(sed 's/../\\x&/g' <<<"$hex")"; printf '%s' "$mark"; } > "$work/signed"
# Written through, so OUT keeps its mode when it exists.
cat "$work/signed" > "$out"
