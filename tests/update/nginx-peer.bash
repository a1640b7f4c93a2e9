# Sourced by the scripts that need a real web server (tests/e2e/update_nginx_peer.sh,
# bench/download.sh): Debian's nginx on a free loopback port, with its own
# configuration, logs and temporary files in a folder of the caller's.
#   peer_start WORK ROOT [ANSWER]   serves ROOT; /goto.php answers ANSWER, in
#                                   which {port} becomes the port. Sets
#                                   PEER_PORT; the access log is WORK/access.log
#                                   ("METHOD URI STATUS range=RANGE"), and
#                                   WORK/sent.log has "URI BODY_BYTES_SENT".
#                                   With PEER_LOCATIONS naming a file of nginx
#                                   locations, that file answers /goto.php
#                                   instead (the update server's static form).
#   peer_stop                       stops it (safe to call twice)

PEER_PORT=
peer_nginx_pid=

peer_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

peer_try_port() {
  local work=$1 root=$2 answer=$3 port=$4
  local body=${answer//"{port}"/$port}
  local goto="location = /goto.php { default_type text/plain; return 200 \"$body\"; }"
  [ -z "${PEER_LOCATIONS:-}" ] || goto="include $PEER_LOCATIONS;"
  mkdir -p "$work/temp"
  cat > "$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
  log_format peer '\$request_method \$request_uri \$status range=\$http_range';
  access_log $work/access.log peer;
  # How many bytes of each answer's body went out, apart from the lines above
  # that tests compare whole.
  log_format sent '\$request_uri \$body_bytes_sent';
  access_log $work/sent.log sent;
  sendfile on;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  server {
    listen 127.0.0.1:$port;
    root $root;
    $goto
  }
}
CONF
  nginx -p "$work" -c "$work/nginx.conf" 2>>"$work/error.log" &
  peer_nginx_pid=$!
  local i
  for i in $(seq 50); do
    if curl -s -o /dev/null "http://127.0.0.1:$port/goto.php"; then PEER_PORT=$port; return 0; fi
    kill -0 "$peer_nginx_pid" 2>/dev/null || break
    sleep 0.1
  done
  peer_stop
  return 1
}

peer_start() {
  local work=$1 root=$2 answer=${3:-}
  local attempt
  # A port free a moment ago may be taken by another test first: retry.
  for attempt in 1 2 3 4 5; do
    peer_try_port "$work" "$root" "$answer" "$(peer_free_port)" && return 0
  done
  echo "nginx did not start:" >&2
  cat "$work/error.log" >&2
  return 1
}

peer_stop() {
  if [ -n "$peer_nginx_pid" ]; then
    kill "$peer_nginx_pid" 2>/dev/null || true
    wait "$peer_nginx_pid" 2>/dev/null || true
  fi
  peer_nginx_pid=
}
