#!/usr/bin/env bash
# Runs ctest in BUILD_DIR under Wine: the build's own prefix, one persistent
# wineserver for all tests, and a private virtual display. Extra arguments go
# to ctest (for example -R storage). Ends with what the run came to: passed,
# failed and skipped tests (each skipped one with its reason) and the time.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1"); shift
. "$here/wine-env.sh"
tikora_wine_env "$build"
tikora_start_display
tikora_start_wineserver
trap tikora_stop_all EXIT
cd "$build"
started=$SECONDS
results=Testing/results.xml
rm -f "$results"
status=0
ctest --output-on-failure --timeout 300 -j "$(nproc)" --output-junit "$results" "$@" || status=$?
python3 "$here/test-summary.py" "$build/$results" $((SECONDS - started))
exit "$status"
