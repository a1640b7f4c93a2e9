#!/usr/bin/env bash
# Builds everything, checks that a second build gives the same bytes, and
# runs every test under Wine; the last lines say what came of it and how long
# it took.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$(dirname "$here")/build}")
started=$SECONDS
bash "$here/build.sh" "$build"
# The second build needs no Wine and the tests mostly wait on it, so it runs
# beside them, niced so that it only takes what they leave.
check_log=$(mktemp) check_time=$(mktemp)
trap 'rm -f "$check_log" "$check_time"' EXIT
(
  from=$SECONDS
  nice -n 19 bash "$here/check-reproducible.sh" "$build" >"$check_log" 2>&1
  code=$?
  echo $((SECONDS - from)) > "$check_time"
  exit $code
) &
check=$!
status=0
tests_from=$SECONDS
bash "$here/ctest-wine.sh" "$build" || status=$?
tests_took=$((SECONDS - tests_from))
reproducible=0
wait "$check" || reproducible=$?
# Whether the second build kept up: it should end well within the tests.
echo "== the reproducibility check ($(cat "$check_time") s, beside the tests' $tests_took s):"
sed 's/^/   /' "$check_log"
[ "$reproducible" = 0 ] || status=1
elapsed=$((SECONDS - started))
echo "== scripts/test.sh $([ "$status" = 0 ] && echo passed || echo FAILED):" \
  "build, reproducibility check and tests in $((elapsed / 60)) min $((elapsed % 60)) s"
exit "$status"
