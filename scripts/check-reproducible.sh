#!/usr/bin/env bash
# Builds the program a second time from the same sources, in a fresh folder
# elsewhere, and compares the bytes of the programs (Orbqikey.exe,
# OrbUpdate.exe, without its signature, and Orbstatistics.exe) and their .debug files with those of
# BUILD_DIR. Exit code 1 and the differing files when they differ.
#   bash scripts/check-reproducible.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${1:-$top/build}")
[ -f "$build/Orbqikey.exe" ] || { echo "build first: bash scripts/build.sh $build" >&2; exit 1; }
. "$here/wine-env.sh"
deps=$(bash "$here/build-deps.sh" | tail -1)
other=$(mktemp -d)
trap 'rm -rf "$other"' EXIT
# The same release key: a test build makes its own key pair once, and the
# updater carries its public half.
[ -f "$build/test-release-key.pem" ] && cp "$build/test-release-key.pem" "$other/"
cmake -S "$top" -B "$other" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" \
  -DTIKORA_DEPS_DIR="$deps" -DTIKORA_BOOST_INCLUDE="$(tikora_cache)/boost-include" \
  -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")" \
  -DTIKORA_BUILD_TESTS=OFF -DTIKORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$other" -j "$(nproc)" --target Orbqikey OrbUpdate Orbstatistics > "$other/build.log" 2>&1 || { tail -40 "$other/build.log"; exit 1; }
status=0
for file in Orbqikey.exe Orbqikey.debug OrbUpdate.exe OrbUpdate.debug Orbstatistics.exe Orbstatistics.debug; do
  ours=$build/$file theirs=$other/$file
  if [ "$file" = OrbUpdate.exe ]; then
    # A signed updater carries an ECDSA signature, which differs at every
    # signing (and may carry an Authenticode one after it): what is compared
    # is the program the trailer covers.
    ours=$other/ours-$file theirs=$other/theirs-$file
    bash "$here/sign-exe.sh" --unsigned "$build/$file" "$ours"
    bash "$here/sign-exe.sh" --unsigned "$other/$file" "$theirs"
  fi
  if cmp -s "$ours" "$theirs"; then
    echo "same bytes: $file ($(stat -c %s "$ours") bytes)"
  else
    echo "DIFFERENT: $file" >&2
    status=1
  fi
done
exit $status
