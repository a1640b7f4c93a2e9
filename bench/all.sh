#!/usr/bin/env bash
# Runs every benchmark against an existing build and prints their figures.
#   bash bench/all.sh [BUILD_DIR]
# The programs built from bench/*.cpp run under the build's Wine prefix on a
# private display; the scripts beside this one set up their own peers. At
# the end, each goal with its figure, met or not.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath "${1:-$top/build}")
[ -d "$build/bench" ] || { echo "build first: bash scripts/build.sh $build" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
(
  . "$top/scripts/wine-env.sh"
  tikora_wine_env "$build"
  tikora_start_display
  tikora_start_wineserver
  trap tikora_stop_all EXIT
  for exe in "$build"/bench/bench_*.exe; do
    name=$(basename "$exe" .exe)
    case $name in bench_download|bench_md5_file|bench_first_hotkey) continue ;; esac  # driven by their scripts below
    echo "== ${name#bench_}"
    (cd "$build/bench" && wine "$exe" 2>&1 | grep -a -v ":fixme:")
    echo
  done
) | tee -a "$out"
for script in due_task popup md5 download startup hotkey exit; do
  echo "== $script"
  bash "$here/$script.sh" "$build"
  echo
done | tee -a "$out"

# Each goal of the work on waiting and idling, with its figure from above.
echo "== goals"
grep -a '^goal: ' "$out" | sed 's/^goal: /  /' || true
