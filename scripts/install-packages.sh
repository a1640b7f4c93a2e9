#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail

need=(
  cmake make ninja-build git ca-certificates
  g++-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine32:i386 wine64
  xvfb xdotool imagemagick x11-utils openbox twm xcompmgr
  fonts-wqy-microhei
  tcl sqlite3 rhash nginx-light curl openssl
  nsis osslsigncode zip unzip
  libboost-dev googletest
  dpkg-dev python3 python3-pil python3-yaml python3-jsonschema python3-icalendar python3-markdown
  gcc-multilib locales
)
# node and npm turn the calendar packages into the embedded tables. A
# machine whose nodejs package brings its own npm needs Debian's npm no more
# (the two packages conflict).
command -v npm >/dev/null 2>&1 || need+=(npm)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_ dpkg --add-architecture i386
  updated=0
fi

# Source packages come from the same mirror the machine already installs
# from: the first deb entry for this release, in either apt format.
src=/etc/apt/sources.list.d/tikora-deb-src.sources
if [ ! -f "$src" ]; then
  . /etc/os-release
  codename=${VERSION_CODENAME:?no release codename in /etc/os-release}
  entry=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v rel="$codename" 'BEGIN { RS = ""; FS = "\n" }
        {
          types = uris = suites = key = ""
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^Types:/) types = $i
            else if ($i ~ /^URIs:/) uris = substr($i, 6)
            else if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
            else if ($i ~ /^Signed-By:/) key = substr($i, 11)
          }
          if (types ~ /[ \t]deb([ \t]|$)/ && suites ~ (" " rel " ")) { print uris "|" key; exit }
        }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk -v rel="$codename" '$1 == "deb" {
          i = 2; key = ""
          if ($2 ~ /^\[/) {
            for (; i <= NF; i++) {
              if ($i ~ /signed-by=/) { key = $i; sub(/.*signed-by=/, "", key); sub(/\]$/, "", key) }
              if ($i ~ /\]$/) { i++; break }
            }
          }
          if ($(i + 1) == rel) { print $i "|" key; exit }
        }' "$f"
    done | head -n 1
  )
  entry=$(printf '%s\n' "$entry" | sed -n '1p')
  [ -n "$entry" ] || { echo "no apt source for $codename to take source packages from" >&2; exit 1; }
  uris=$(printf '%s' "${entry%%|*}" | sed 's/^ *//; s/ *$//')
  key=$(printf '%s' "${entry#*|}" | sed 's/^ *//; s/ *$//')
  {
    echo "Types: deb-src"
    echo "URIs: $uris"
    echo "Suites: $codename"
    echo "Components: main"
    [ -z "$key" ] || echo "Signed-By: $key"
  } | sudo_ tee "$src" >/dev/null
  updated=0
fi

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ "${updated:-1}" = 0 ]; then
  sudo_ apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  # Packages such as nginx start a system-wide server as they install; the
  # tests start their own. Debian's policy-rc.d keeps any service from
  # starting during this install, and is removed again only if we made it.
  policy=/usr/sbin/policy-rc.d
  made_policy=
  if [ ! -e "$policy" ]; then
    # Taken away again however this script ends, also when interrupted.
    trap 'sudo_ rm -f "$policy"' EXIT
    printf '#!/bin/sh\nexit 101\n' | sudo_ tee "$policy" >/dev/null
    sudo_ chmod 755 "$policy"
    made_policy=1
  fi
  DEBIAN_FRONTEND=noninteractive sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  if [ -n "$made_policy" ]; then sudo_ rm -f "$policy"; trap - EXIT; fi
fi

# The users' locale, so Chinese window titles can be searched from the X side.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  sudo_ localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
