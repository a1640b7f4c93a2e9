#!/usr/bin/env bash
# The transfers and the update check against a real web server: Debian's
# nginx, on a free loopback port, with its own configuration and prefix in a
# temporary folder, started and stopped here. It serves an updater file
# (with Range support) and an update answer announcing it; the NginxPeer
# tests of tikora_update_tests download, resume and verify against it.
#   update_nginx_peer.sh BUILD_DIR SRC_DIR
set -euo pipefail
build=$1
exe="$build/tests/tikora_update_tests.exe"
updater="$build/tools/fake_updater.exe"
[ -f "$exe" ] && [ -f "$updater" ] || { echo "missing $exe or $updater" >&2; exit 1; }
command -v nginx >/dev/null || { echo "nginx is not installed (scripts/install-packages.sh)" >&2; exit 1; }

. "$2/tests/update/nginx-peer.bash"
work=$(mktemp -d)
trap 'peer_stop; rm -rf "$work"' EXIT
mkdir -p "$work/www" "$work/out"

# An updater that still runs, made large enough to need several reads, and
# signed for the build's test key, as the program starts no other.
{ cat "$updater"; head -c 300000 /dev/urandom; } > "$work/unsigned.exe"
bash "$2/scripts/sign-exe.sh" "$build/test-release-key.pem" "$work/unsigned.exe" "$work/www/OrbUpdate.exe"
length=$(stat -c %s "$work/www/OrbUpdate.exe")
md5=$(md5sum "$work/www/OrbUpdate.exe" | cut -d' ' -f1)

peer_start "$work" "$work/www" "peer}1}http://127.0.0.1:{port}/OrbUpdate.exe}$md5"
port=$PEER_PORT
: > "$work/access.log"  # only the program's requests from here on

out=$(TIKORA_PEER_URL="http://127.0.0.1:$port" TIKORA_PEER_DIR="$(winepath -w "$work/out")" \
      wine "$exe" --gtest_filter='NginxPeer.*' 2>&1 | tr -d '\r') || { echo "$out"; exit 1; }
echo "$out" | grep -E '^\[ +(OK|FAILED|SKIPPED|PASSED) +\]'
if grep -q SKIPPED <<<"$out" || ! grep -q '\[  PASSED  \] 2 tests' <<<"$out"; then
  echo "FAIL: the peer tests did not both run and pass"; echo "$out"; exit 1
fi

fail=0
cmp -s "$work/out/whole.exe" "$work/www/OrbUpdate.exe" || { echo "FAIL: downloaded file differs"; fail=1; }
echo "nginx saw:"; sed 's/^/  /' "$work/access.log"
for expect in "GET /OrbUpdate.exe 200 range=-" \
              "HEAD /OrbUpdate.exe 200 range=-" \
              "GET /OrbUpdate.exe 206 range=bytes=1000-$length" \
              "GET /goto.php?ver=0&action=downupdate 200 range=-" \
              "GET /OrbUpdate.exe 206 range=bytes=2048-$length"; do
  grep -qxF "$expect" "$work/access.log" || { echo "FAIL: no request '$expect'"; fail=1; }
done
exit $fail
