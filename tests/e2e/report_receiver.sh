#!/usr/bin/env bash
# The usage reports of the real program (Orbqikey.exe and Orbstatistics.exe)
# against the receiver the packages describe, packaging/report-receiver,
# speaking HTTPS on a free loopback port with a certificate of a CA made
# here (valid for a day, never installed anywhere). The ReportReceiver tests
# of tikora_e2e_tests send feedback to it, and with it down (a port nobody
# listens on) see the feedback kept and sent at the next start.
#   report_receiver.sh BUILD_DIR SRC_DIR
set -euo pipefail
build=$1
src=$2
exe="$build/tests/tikora_e2e_tests.exe"
[ -f "$exe" ] && [ -f "$build/Orbqikey.exe" ] && [ -f "$build/Orbstatistics.exe" ] ||
  { echo "missing $exe, Orbqikey.exe or Orbstatistics.exe in $build" >&2; exit 1; }
command -v openssl >/dev/null || { echo "openssl is needed (scripts/install-packages.sh)" >&2; exit 1; }

work=$(mktemp -d)
receiver_pid=
stop_receiver() {
  if [ -n "$receiver_pid" ]; then
    kill "$receiver_pid" 2>/dev/null || true
    wait "$receiver_pid" 2>/dev/null || true
  fi
  receiver_pid=
}
trap 'stop_receiver; rm -rf "$work"' EXIT

(
  cd "$work"
  ssl() { openssl "$@" 2>/dev/null; }
  ssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -keyout ca.key -out ca.pem \
    -subj "/CN=Tikora Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  ssl req -newkey rsa:2048 -nodes -sha256 -keyout server.key -out server.csr -subj "/CN=localhost"
  printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' > server.ext
  ssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days 1 \
    -extfile server.ext -out server.pem
)

python3 "$src/packaging/report-receiver/receiver.py" --port 0 --port-file "$work/port" \
  --out "$work/reports.jsonl" --cert "$work/server.pem" --key "$work/server.key" 2>"$work/receiver.log" &
receiver_pid=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  kill -0 "$receiver_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/port" ] || { echo "the receiver did not start:"; cat "$work/receiver.log"; exit 1; }
port=$(cat "$work/port")
down=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

out=$(TIKORA_RECEIVER_URL="https://localhost:$port" TIKORA_RECEIVER_DOWN_URL="https://localhost:$down" \
      TIKORA_RECEIVER_CA="$(winepath -w "$work/ca.pem")" TIKORA_RECEIVER_OUT="$(winepath -w "$work/reports.jsonl")" \
      wine "$exe" --gtest_filter='ReportReceiver.*' 2>&1 | tr -d '\r') || { echo "$out"; exit 1; }
echo "$out" | grep -E '^\[ +(OK|FAILED|SKIPPED|PASSED) +\]'
echo "the receiver got:"; sed 's/^/  /' "$work/reports.jsonl" 2>/dev/null || true
if grep -q SKIPPED <<<"$out" || ! grep -q '\[  PASSED  \] 2 tests' <<<"$out"; then
  echo "FAIL: the receiver tests did not both run and pass"; echo "$out"; exit 1
fi
