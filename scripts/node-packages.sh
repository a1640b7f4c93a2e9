#!/usr/bin/env bash
# Installs the npm packages of scripts/npm/package.json (exact
# versions) into a cache outside the clone, once per content of that file.
# Prints the node_modules folder on its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${TIKORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tikora}
key=$( { cat "$here/npm/package.json"; node --version; } | sha256sum | cut -c1-16)
out="$cache/node-$key"
if [ ! -f "$out/.complete" ]; then
  rm -rf "$out"; mkdir -p "$out"
  cp "$here/npm/package.json" "$out/"
  (cd "$out" && npm install --no-audit --no-fund --ignore-scripts --loglevel=error >&2)
  touch "$out/.complete"
fi
echo "$out/node_modules"
