#!/usr/bin/env bash
# Md5OfFile against coreutils md5sum on the same 64 MiB file in the same run.
#   bash bench/md5.sh [BUILD_DIR] [RUNS]
# Both sides are timed warm (the file is in the page cache) as the best of
# RUNS runs. md5sum is timed as a whole process; Md5OfFile is timed inside
# its process, since Wine's start-up is no part of the digest. The ratio is
# md5sum's time over Md5OfFile's: 1.0 is as fast, above 1 is faster.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath "${1:-$top/build}")
runs=${2:-5}
exe="$build/bench/bench_md5_file.exe"
[ -x "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
. "$top/scripts/wine-env.sh"
tikora_wine_env "$build"
tikora_start_wineserver
work=$(mktemp -d)
trap 'tikora_stop_all; rm -rf "$work"' EXIT

head -c $((64 * 1024 * 1024)) /dev/urandom > "$work/data.bin"
expected=$(md5sum "$work/data.bin" | cut -d' ' -f1)

best_ns=
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  md5sum "$work/data.bin" >/dev/null
  ns=$(( $(date +%s%N) - start ))
  if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
done
md5sum_ms=$(awk -v ns="$best_ns" 'BEGIN { printf "%.1f", ns / 1e6 }')
echo "md5sum:   $expected 64.0 MiB best $md5sum_ms ms = $(awk -v ns="$best_ns" 'BEGIN { printf "%.1f", 64 / (ns / 1e9) }') MiB/s ($runs runs)"

out=$(wine "$exe" "$(winepath -w "$work/data.bin")" "$runs" | tr -d '\r')
echo "$out"
line=$(grep 'Md5OfFile' <<<"$out")
digest=$(awk '{ print $3 }' <<<"$line")
ours_ms=$(sed -E 's/.*best ([0-9.]+) ms.*/\1/' <<<"$line")
[ "$digest" = "$expected" ] || { echo "WRONG DIGEST: $digest, md5sum says $expected" >&2; exit 1; }
ratio=$(awk -v a="$md5sum_ms" -v b="$ours_ms" 'BEGIN { printf "%.2f", a / b }')
echo "ratio (md5sum time / Md5OfFile time): ${ratio}x"
. "$top/bench/goals.bash"
bench_goal "MD5 of a file against md5sum (md5sum time / Md5OfFile time)" "$ratio" 0.9 x at-least
