#!/usr/bin/env bash
# HTTPS certificate checks against real TLS servers: a CA of this test's own
# (made here with openssl, valid for a day, never installed anywhere), and
# Debian's nginx on five free loopback ports, each serving the same updater
# and an update answer that announces it from the same server:
#   trusted      a certificate for "localhost" from the test CA
#   self-signed  a self-signed certificate for "localhost"
#   wrong-name   a certificate from the test CA for another name
#   ip           a certificate from the test CA for the IP address 127.0.0.1
#                (an IP subject alternative name, no DNS name)
#   wrong-ip     a certificate from the test CA for the IP address 127.0.0.2
# The TlsPeer tests of tikora_update_tests (the transfers and the update
# check) and of tikora_e2e_tests (the real Orbqikey.exe, whose config.ini
# names the CA file) then run against them. nginx is stopped by its PID.
#   https_certificates.sh BUILD_DIR SRC_DIR
set -euo pipefail
build=$1
unit="$build/tests/tikora_update_tests.exe"
e2e="$build/tests/tikora_e2e_tests.exe"
updater="$build/tools/fake_updater.exe"
for f in "$unit" "$e2e" "$updater" "$build/Orbqikey.exe"; do
  [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v nginx >/dev/null && command -v openssl >/dev/null ||
  { echo "nginx and openssl are needed (scripts/install-packages.sh)" >&2; exit 1; }

work=$(mktemp -d)
nginx_pid=
stop_nginx() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
  nginx_pid=
}
trap 'stop_nginx; rm -rf "$work"' EXIT
mkdir -p "$work/www" "$work/temp" "$work/out"

# --- the test's own certificates ---
(
  cd "$work"
  ssl() { openssl "$@" 2>/dev/null; }
  ssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -keyout ca.key -out ca.pem \
    -subj "/CN=Tikora Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  leaf() {  # leaf NAME CN SAN: a server certificate from the test CA
    ssl req -newkey rsa:2048 -nodes -sha256 -keyout "$1.key" -out "$1.csr" -subj "/CN=$2"
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' "$3" > "$1.ext"
    ssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days 1 \
      -extfile "$1.ext" -out "$1.pem"
  }
  leaf trusted localhost DNS:localhost
  leaf wrongname update.elsewhere.example DNS:update.elsewhere.example
  leaf ip 127.0.0.1 IP:127.0.0.1
  leaf wrongip 127.0.0.2 IP:127.0.0.2
  ssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -keyout selfsigned.key -out selfsigned.pem \
    -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost"
)

# An updater that still runs, with bytes of its own, signed for the build's
# test key, as the program starts no other.
{ cat "$updater"; head -c 5000 /dev/urandom; } > "$work/unsigned.exe"
bash "$2/scripts/sign-exe.sh" "$build/test-release-key.pem" "$work/unsigned.exe" "$work/www/OrbUpdate.exe"
md5=$(md5sum "$work/www/OrbUpdate.exe" | cut -d' ' -f1)

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

server_block() {  # server_block PORT CERT
  cat <<CONF
  server {
    listen 127.0.0.1:$1 ssl;
    server_name localhost;
    ssl_certificate $work/$2.pem;
    ssl_certificate_key $work/$2.key;
    root $work/www;
    location = /goto.php {
      default_type text/plain;
      return 200 "tls}1}https://\$host:\$server_port/OrbUpdate.exe}$md5";
    }
  }
CONF
}

try_start() {
  ports=("$(free_port)" "$(free_port)" "$(free_port)" "$(free_port)" "$(free_port)")
  [ "$(printf '%s\n' "${ports[@]}" | sort -u | wc -l)" -eq 5 ] || return 1
  {
    cat <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log info;
events { worker_connections 64; }
http {
  log_format peer '\$server_port \$request_method \$request_uri \$status';
  access_log $work/access.log peer;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
CONF
    server_block "${ports[0]}" trusted
    server_block "${ports[1]}" selfsigned
    server_block "${ports[2]}" wrongname
    server_block "${ports[3]}" ip
    server_block "${ports[4]}" wrongip
    echo "}"
  } > "$work/nginx.conf"
  nginx -p "$work" -c "$work/nginx.conf" 2>>"$work/error.log" &
  nginx_pid=$!
  local i
  for i in $(seq 50); do
    # Only a readiness probe of our own server; the checks are the program's.
    if curl -s -o /dev/null --cacert "$work/ca.pem" "https://localhost:${ports[0]}/goto.php"; then return 0; fi
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_nginx
  return 1
}
started=
for attempt in 1 2 3 4 5; do
  if try_start; then started=1; break; fi
done
[ -n "$started" ] || { echo "nginx did not start:" >&2; cat "$work/error.log" >&2; exit 1; }

# The host's own curl, as a second opinion that the servers are what they say.
curl -s -o /dev/null --cacert "$work/ca.pem" "https://localhost:${ports[1]}/goto.php" &&
  { echo "FAIL: the self-signed server passed the host's check"; exit 1; }
curl -s -o /dev/null --cacert "$work/ca.pem" "https://localhost:${ports[2]}/goto.php" &&
  { echo "FAIL: the wrong-name server passed the host's check"; exit 1; }
curl -s -o /dev/null --cacert "$work/ca.pem" "https://127.0.0.1:${ports[3]}/goto.php" ||
  { echo "FAIL: the IP server failed the host's check"; exit 1; }
curl -s -o /dev/null --cacert "$work/ca.pem" "https://127.0.0.1:${ports[4]}/goto.php" &&
  { echo "FAIL: the wrong-IP server passed the host's check"; exit 1; }
: > "$work/access.log"

export TIKORA_TLS_TRUSTED="https://localhost:${ports[0]}"
export TIKORA_TLS_SELF_SIGNED="https://localhost:${ports[1]}"
export TIKORA_TLS_WRONG_NAME="https://localhost:${ports[2]}"
export TIKORA_TLS_IP="https://127.0.0.1:${ports[3]}"
export TIKORA_TLS_WRONG_IP="https://127.0.0.1:${ports[4]}"
export TIKORA_TLS_IP_BY_NAME="https://localhost:${ports[3]}"
export TIKORA_TLS_CA=$(winepath -w "$work/ca.pem")
export TIKORA_TLS_MD5=$md5
export TIKORA_TLS_ERROR_LOG=$(winepath -w "$work/error.log")

fail=0
for exe in "$unit" "$e2e"; do
  out=$(wine "$exe" --gtest_filter='TlsPeer.*' 2>&1 | tr -d '\r') || fail=1
  echo "$out" | grep -E '^\[ +(OK|FAILED|SKIPPED|PASSED) +\]' || true
  if grep -q SKIPPED <<<"$out" || grep -q FAILED <<<"$out" || ! grep -qE '\[  PASSED  \] [1-9][0-9]* tests?\.' <<<"$out"; then
    echo "FAIL: the TlsPeer tests of $(basename "$exe") did not all run and pass"; echo "$out"; fail=1
  fi
done
echo "nginx saw:"; sed 's/^/  /' "$work/access.log"
# The refused servers never got as far as a request.
for port in "${ports[1]}" "${ports[2]}" "${ports[4]}"; do
  if grep -q "^$port " "$work/access.log"; then echo "FAIL: a request reached the server on $port"; fail=1; fi
done
exit $fail
