#!/usr/bin/env bash
# The test programs' emulator: runs a test command in the Wine session of the
# lane ctest gave it (see tikora_start_lanes in scripts/wine-env.sh), that is
# that lane's prefix, and so its wineserver, and its display; a test given no
# lane runs in the main session as it is. A test that needs a lane
# (TIKORA_NEEDS_LANE=1) and got none was not started through
# scripts/ctest-wine.sh, and fails rather than meet the other tests' focus
# and hotkeys.
#   wine-lane.sh COMMAND [arguments...]
set -uo pipefail
lane=${CTEST_RESOURCE_GROUP_0_LANES:-}
if [ -z "$lane" ]; then
  if [ -n "${TIKORA_NEEDS_LANE:-}" ]; then
    echo "wine-lane.sh: no lane for this test (run it through scripts/ctest-wine.sh)" >&2
    exit 1
  fi
  exec "$@"
fi
# ctest names the lane as "id:N,slots:1".
lane=${lane#id:}
lane=${lane%%,*}
env="${TIKORA_LANES_DIR:-}/lane$lane.env"
[ -f "$env" ] || { echo "wine-lane.sh: lane $lane has no session ($env)" >&2; exit 1; }
. "$env"
exec "$@"
