#!/usr/bin/env bash
# DownloadFile against the curl command-line tool: the same 64 MiB file from
# the same loopback nginx in the same run, both writing to disk.
#   bash bench/download.sh [BUILD_DIR] [RUNS] [MIB]
# curl is timed as a whole process (a native program starts in about a
# millisecond); DownloadFile is timed inside its process, since Wine's
# start-up is no part of the transfer. The ratio is curl's time over
# DownloadFile's: 1.0 is as fast, above 1 is faster.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath "${1:-$top/build}")
runs=${2:-5}
mib=${3:-64}
exe="$build/bench/bench_download.exe"
[ -x "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
. "$top/scripts/wine-env.sh"
. "$top/tests/update/nginx-peer.bash"
. "$here/goals.bash"
tikora_wine_env "$build"
tikora_start_wineserver
work=$(mktemp -d)
trap 'peer_stop; tikora_stop_all; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/www" "$work/out"

head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/www/data.bin"
expected=$(md5sum "$work/www/data.bin" | cut -d' ' -f1)
peer_start "$work" "$work/www"
url="http://127.0.0.1:$PEER_PORT/data.bin"
echo "server: nginx $(nginx -v 2>&1 | sed 's/.*\///'), $mib MiB file, best of $runs runs"

best_ns=
for _ in $(seq "$runs"); do
  rm -f "$work/out/curl.bin"
  start=$(date +%s%N)
  curl -s -o "$work/out/curl.bin" "$url"
  ns=$(( $(date +%s%N) - start ))
  if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
done
[ "$(md5sum "$work/out/curl.bin" | cut -d' ' -f1)" = "$expected" ] || { echo "curl got a different file" >&2; exit 1; }
curl_ms=$(awk -v ns="$best_ns" 'BEGIN { printf "%.1f", ns / 1e6 }')
echo "curl $(curl --version | head -1 | cut -d' ' -f2): best $curl_ms ms = $(awk -v ns="$best_ns" -v m="$mib" 'BEGIN { printf "%.1f", m / (ns / 1e9) }') MiB/s"

out=$(wine "$exe" "$url" "$(winepath -w "$work/out/ours.bin")" "$runs" | tr -d '\r') || { echo "$out"; exit 1; }
echo "$out"
[ "$(md5sum "$work/out/ours.bin" | cut -d' ' -f1)" = "$expected" ] || { echo "DownloadFile got a different file" >&2; exit 1; }
ours_ms=$(grep '^DownloadFile:' <<<"$out" | sed -E 's/.*best ([0-9.]+) ms.*/\1/')
ratio=$(awk -v a="$curl_ms" -v b="$ours_ms" 'BEGIN { printf "%.2f", a / b }')
echo "ratio (curl time / DownloadFile time): ${ratio}x"
bench_goal "download against curl (curl time / DownloadFile time)" "$ratio" 0.8 x at-least
