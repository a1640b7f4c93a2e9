#!/usr/bin/env bash
# Runs one Windows program of a build in a Wine session of its own: a fresh
# prefix copied from the template, its own wineserver and its own virtual
# display. It then shares no hotkeys, named objects (the program's
# single-instance mutex), keyboard focus or cursor with the tests that run
# beside it, so it needs no turn of theirs. The exit code is the program's.
#   wine-apart.sh BUILD_DIR PROGRAM.exe [arguments...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1") program=$(realpath "$2")
shift 2
. "$here/wine-env.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-apart.XXXXXX")
cleanup() {
  tikora_stop_all
  rm -rf "$work"
}
trap cleanup EXIT
tikora_fresh_prefix "$build" "$work/prefix" || exit 1
tikora_start_display
tikora_start_wineserver
cd "$(dirname "$program")"
wine "$program" "$@"
