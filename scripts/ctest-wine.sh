#!/usr/bin/env bash
# Runs ctest in BUILD_DIR under Wine: the build's own prefix, one persistent
# wineserver for all tests, and a private virtual display. Extra arguments go
# to ctest (for example -R storage).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1"); shift
. "$here/wine-env.sh"
tikora_wine_env "$build"
tikora_start_display
tikora_start_wineserver
trap tikora_stop_all EXIT
cd "$build"
status=0
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@" || status=$?
# Now and then, with many tests at once, a test process ends with SIGSEGV
# after its test passed (the cause is not found yet), or a test that holds
# a hotkey or waits for a second misses. A few failed tests therefore run
# once more, one at a time, and are named in the log, so a fault that fails
# twice still fails the run.
failed=Testing/Temporary/LastTestsFailed.log
if [ "$status" != 0 ] && [ -s "$failed" ] && [ "$(wc -l <"$failed")" -le 5 ]; then
  echo "== failed once, running again alone:"
  sed 's/^/   /' "$failed"
  ctest --output-on-failure --timeout 300 --rerun-failed -j 1 && status=0
fi
exit "$status"
