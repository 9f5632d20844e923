#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine (run as root).
# Safe to run again: each step is skipped when its result is already there.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  updated=no
fi

# deb-src for the machine's own mirror, so that pugixml comes from Debian's source package.
src=/etc/apt/sources.list.d/zolvane-src.sources
if [ ! -f "$src" ]; then
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$uri" ] || uri=$(awk '/^deb / && $2 ~ /debian\/?$/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  cat >"$src" <<SRC
Types: deb-src
URIs: $uri
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  updated=no
fi

pkgs=(g++-multilib mingw-w64 g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 cmake ninja-build make
      wine wine32:i386 libgtest-dev dpkg-dev
      firebird-dev libfbclient2:i386 firebird3.0-server firebird3.0-utils
      clang libclang-rt-14-dev valgrind libc6-dbg:i386)
for p in "${pkgs[@]}"; do have "$p" || need+=("$p"); done

if [ ${#need[@]} -gt 0 ] || [ "${updated:-yes}" = no ] || [ ! -d /var/lib/apt/lists ] \
   || [ -z "$(ls /var/lib/apt/lists/*Sources* 2>/dev/null)" ]; then
  apt-get update -q
fi
if [ ${#need[@]} -gt 0 ]; then
  # The server's package must not start a system-wide instance here: the tests run their own.
  printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d; chmod +x /usr/sbin/policy-rc.d
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
  rm -f /usr/sbin/policy-rc.d
fi

# pugixml from Debian's source package, unpacked beside the tree (never committed).
deps="$(cd "$(dirname "$0")/.." && pwd)/.deps"
if [ ! -f "$deps/pugixml/src/pugixml.cpp" ]; then
  mkdir -p "$deps" && cd "$deps"
  rm -rf pugixml pugixml-*
  apt-get source -q pugixml >/dev/null 2>&1 || { apt-get update -q && apt-get source -q pugixml; }
  d=$(find . -maxdepth 1 -type d -name 'pugixml-*' | head -n 1)
  [ -n "$d" ] && mv "$d" pugixml
  rm -f pugixml_*
fi
