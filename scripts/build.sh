#!/usr/bin/env bash
# Installs what is missing, builds the dependencies (cached) and the program
# with its tests into BUILD_DIR (default: build). TIKORA_WERROR=ON (as CI
# sets it) makes every compiler warning an error. Prints nothing but errors
# and a last line naming the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${1:-$top/build}")

bash "$here/install-packages.sh"
deps=$(bash "$here/build-deps.sh" | tail -1)
. "$here/wine-env.sh"

# The cross compiler does not search /usr/include; give it Boost alone.
boost="$(tikora_cache)/boost-include"
[ -e "$boost/boost" ] || { mkdir -p "$boost"; ln -sfn /usr/include/boost "$boost/boost"; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" \
    -DTIKORA_DEPS_DIR="$deps" -DTIKORA_BOOST_INCLUDE="$boost" -DTIKORA_WERROR="${TIKORA_WERROR:-OFF}" >/dev/null
else
  cmake -S "$top" -B "$build" -DTIKORA_DEPS_DIR="$deps" -DTIKORA_WERROR="${TIKORA_WERROR:-OFF}" >/dev/null
fi
# Only warnings and errors reach the terminal, not the progress lines.
cmake --build "$build" -j "$(nproc)" > "$build/build.log" 2>&1 || { grep -v '^\[' "$build/build.log" | tail -60; exit 1; }
echo "built: $build"
