# Sourced by the other scripts: prepares Wine for one build folder.
#   tikora_wine_env BUILD_DIR   exports WINEPREFIX and friends, making the
#                               prefix from a cached, booted template
#   tikora_start_display        starts a private Xvfb (sets DISPLAY)
#   tikora_start_wineserver     keeps one wineserver alive for many runs
#   tikora_stop_all             stops what the two above started
#   tikora_fresh_prefix BUILD_DIR DIR
#                               a prefix of a test's own in DIR (exported as
#                               WINEPREFIX), copied from the template
#   tikora_python               Debian's Python, which sees the packages
#                               install-packages.sh installs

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
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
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
