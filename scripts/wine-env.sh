# Sourced by the other scripts: prepares Wine for one build folder.
#   tikora_wine_env BUILD_DIR   exports WINEPREFIX and friends, making the
#                               prefix from a cached, booted template
#   tikora_start_display [WxH]  starts a private Xvfb, 1280x800 unless told
#                               (sets DISPLAY)
#   tikora_start_wineserver     keeps one wineserver alive for many runs
#   tikora_stop_all             stops what the two above started
#   tikora_fresh_prefix BUILD_DIR DIR
#                               a prefix of a test's own in DIR (exported as
#                               WINEPREFIX), copied from the template
#   tikora_python               Debian's Python, which sees the packages
#                               install-packages.sh installs
#   tikora_start_lanes BUILD_DIR K
#                               K Wine sessions beside the main one (see below)
#   tikora_stop_lanes           stops them and removes their prefixes

tikora_cache() { echo "${TIKORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tikora}"; }

tikora_wine_env() {
  local build=$1
  export WINEARCH=win32
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  local template
  # The name changes with Wine's version and with what this script puts into
  # the template, so a changed recipe never reuses an old prefix.
  local recipe=4
  template="$(tikora_cache)/wineprefix-$(wine --version | tr -c 'a-zA-Z0-9.\n' _)-r$recipe"
  if [ ! -f "$template/.complete" ]; then
    rm -rf "$template"; mkdir -p "$(dirname "$template")"
    echo "creating the Wine prefix template (once)" >&2
    WINEPREFIX=$template wineboot -i >/dev/null 2>&1
    # A crash must end the program with a backtrace, not open a dialog that
    # waits forever on a virtual display.
    WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    # Wine links the user's shell folders (Desktop, Documents, Downloads,
    # Music, ...) to the home folder of whoever runs it; folders of the
    # prefix's own instead, so what a test or the program saves there (a
    # shell dialog, an installer's desktop icon) never leaves the prefix.
    local folder
    for folder in "$template"/drive_c/users/*/*; do
      if [ -L "$folder" ]; then rm "$folder" && mkdir "$folder"; fi
    done
    touch "$template/.complete"
  fi
  export WINEPREFIX="$build/wineprefix"
  if [ "$(cat "$WINEPREFIX/.template" 2>/dev/null)" != "$template" ]; then
    rm -rf "$WINEPREFIX"; cp -a "$template" "$WINEPREFIX"
    echo "$template" > "$WINEPREFIX/.template"
  fi
}

tikora_start_display() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800}x24" -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  TIKORA_XVFB_PID=$!
  local i
  for i in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$fdfile")"
  rm -f "$fdfile"
  # A window manager, as every user has: without one Wine waits about two
  # seconds each time a window is hidden or destroyed. Openbox answers a
  # withdrawn window at once (twm leaves Wine waiting two seconds for that
  # too, so it is only the fallback). Windows are placed where the program
  # asks, never interactively.
  if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    TIKORA_WM_PID=$!
  else
    local twmrc
    twmrc=$(mktemp)
    printf 'RandomPlacement\nUsePPosition "on"\nNoGrabServer\n' > "$twmrc"
    twm -f "$twmrc" >/dev/null 2>&1 &
    TIKORA_WM_PID=$!
    sleep 0.3
    rm -f "$twmrc"
  fi
  sleep 0.3
}

tikora_start_wineserver() {
  wineserver -p
  # The first program of a session starts Wine's own services, which inherit
  # its output handles; start them here with none, or every later caller
  # that reads a program's output (ctest's discovery) waits for them forever.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  # Wine closes a desktop a moment after the last program on it ends, and
  # the next program that makes a window starts it again, handing the
  # desktop's process its own output: ctest then waits for that test until
  # the desktop closes once more, which on a busy run is minutes later. A
  # program that waits for a line that never comes (cmd.exe reading a pipe
  # it holds itself) keeps the session's desktop open until the session is
  # stopped, which ends it with the rest.
  local keeper="$WINEPREFIX/.desktop-keeper"
  [ -p "$keeper" ] || { rm -f "$keeper"; mkfifo "$keeper"; }
  wine cmd.exe <>"$keeper" >/dev/null 2>&1 &
  TIKORA_WINESERVER_STARTED=1
}

# Safe under `set -e`: something already gone is not a failure here.
tikora_stop_all() {
  if [ -n "${TIKORA_WINESERVER_STARTED:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${TIKORA_WM_PID:-}" ]; then kill "$TIKORA_WM_PID" 2>/dev/null || true; fi
  if [ -n "${TIKORA_XVFB_PID:-}" ]; then kill "$TIKORA_XVFB_PID" 2>/dev/null || true; fi
}

# A test that needs a prefix of its own copies the booted template the
# build's prefix came from, not the build's prefix, which holds what earlier
# tests and runs left there (an installation, registry values): it starts
# from the state it makes itself.
tikora_fresh_prefix() {
  local template
  template=$(cat "$1/wineprefix/.template" 2>/dev/null) || true
  if [ -z "$template" ] || [ ! -f "$template/.complete" ]; then
    echo "no prefix template (run through scripts/ctest-wine.sh)" >&2
    return 1
  fi
  cp -a "$template" "$2" || return 1
  export WINEPREFIX=$2
}

tikora_python() {
  if [ -x /usr/bin/python3 ]; then echo /usr/bin/python3; else command -v python3; fi
}

# Lanes: Wine sessions of their own for the tests that start the real
# program, register or press global hotkeys, move the cursor or need the
# keyboard focus. Keyboard
# focus, the foreground window, the cursor and the hotkey namespace are one
# per display and wineserver, so those tests meet neither the many window
# tests of the main session nor one another, and K of them run at once.
# Each lane is a prefix copied from the template (so it starts from nothing
# any earlier run left), its own wineserver (one per prefix) and its own
# virtual display. ctest hands a lane to a test through its resource
# allocation (RESOURCE_GROUPS "lanes:1"; the resources it hands out are in
# $TIKORA_LANES_DIR/lanes.json), and scripts/wine-lane.sh points the test at
# it with $TIKORA_LANES_DIR/laneN.env.
tikora_lane_count() {
  if [ -n "${TIKORA_LANES:-}" ]; then echo "$TIKORA_LANES"; return; fi
  # A lane mostly waits (for a window, a second, a download), so even two
  # cores gain from three: their tests' waits, a minute's at most, are the
  # longest chain of a run. More than three shorten no run, as the program
  # of end-to-end tests run whole (shuffled, in sessions of its own) is then
  # the longest chain.
  local cores; cores=$(nproc)
  if [ "$cores" -ge 2 ]; then echo 3; else echo 1; fi
}

tikora_start_lanes() {
  local build=$1 count=$2 n
  TIKORA_LANES_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tikora-lanes.XXXXXX")
  export TIKORA_LANES_DIR
  TIKORA_LANE_PIDS=()
  # Known at once, so that a start that fails half-way is stopped whole.
  TIKORA_LANE_COUNT=$count
  # Only these jobs are waited for: the displays are children of this shell too.
  local jobs=()
  for n in $(seq "$count"); do
    (tikora_fresh_prefix "$build" "$TIKORA_LANES_DIR/prefix$n") &
    jobs+=($!)
  done
  wait "${jobs[@]}"
  jobs=()
  local main_display=$DISPLAY main_xvfb=${TIKORA_XVFB_PID:-} main_wm=${TIKORA_WM_PID:-}
  local groups=""
  for n in $(seq "$count"); do
    [ -f "$TIKORA_LANES_DIR/prefix$n/.complete" ] || { echo "lane $n: no prefix" >&2; return 1; }
    tikora_start_display
    TIKORA_LANE_PIDS+=("$TIKORA_WM_PID" "$TIKORA_XVFB_PID")
    printf 'export WINEPREFIX=%q DISPLAY=%q\n' "$TIKORA_LANES_DIR/prefix$n" "$DISPLAY" > "$TIKORA_LANES_DIR/lane$n.env"
    # The lane's wineserver and Wine's services, as tikora_start_wineserver
    # does for the main session; the lanes boot side by side.
    (WINEPREFIX=$TIKORA_LANES_DIR/prefix$n; export WINEPREFIX; tikora_start_wineserver) &
    jobs+=($!)
    groups+="${groups:+,}{\"id\": \"$n\", \"slots\": 1}"
  done
  wait "${jobs[@]}"
  export DISPLAY=$main_display
  TIKORA_XVFB_PID=$main_xvfb TIKORA_WM_PID=$main_wm
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"lanes": [%s]}]}\n' "$groups" \
    > "$TIKORA_LANES_DIR/lanes.json"
}

# Safe under `set -e`, like tikora_stop_all.
tikora_stop_lanes() {
  [ -n "${TIKORA_LANES_DIR:-}" ] || return 0
  local n pid
  for n in $(seq "${TIKORA_LANE_COUNT:-0}"); do
    WINEPREFIX=$TIKORA_LANES_DIR/prefix$n wineserver -k 2>/dev/null || true
  done
  for pid in "${TIKORA_LANE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$TIKORA_LANES_DIR"
  TIKORA_LANES_DIR=""
}
