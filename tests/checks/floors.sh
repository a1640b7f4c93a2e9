#!/usr/bin/env bash
# The source tree keeps its floors, and the check that says so fails on an
# include that goes up one: a copy of the tree with one such include added
# must be refused, naming the file and the line.
set -euo pipefail
source_dir=$2
check="$source_dir/scripts/check-floors.py"

python3 "$check" --root "$source_dir"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in core storage update lists scheduling controller ui app updater statistics; do
  [ -d "$source_dir/$folder" ] && cp -r "$source_dir/$folder" "$work/"
done
# A ground-floor file that reaches for the controller, and a storage file
# that reaches sideways for update/.
printf '#include "controller/VokimoControl.h"\n' >> "$work/core/Helpers.h"
printf '#include "update/Http.h"\n' >> "$work/storage/Settings.h"

if output=$(python3 "$check" --root "$work"); then
  echo "an upward include was let through" >&2
  exit 1
fi
grep -q '^core/Helpers.h:[0-9]*: core/ may not include controller/VokimoControl.h' <<<"$output" || { echo "$output" >&2; exit 1; }
grep -q '^storage/Settings.h:[0-9]*: storage/ may not include update/Http.h' <<<"$output" || { echo "$output" >&2; exit 1; }
echo "upward includes are refused"
