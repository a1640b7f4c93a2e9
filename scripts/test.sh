#!/usr/bin/env bash
# Builds everything, checks that a second build gives the same bytes, and
# runs every test under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$(dirname "$here")/build}")
bash "$here/build.sh" "$build"
bash "$here/check-reproducible.sh" "$build"
bash "$here/ctest-wine.sh" "$build"
