#!/usr/bin/env bash
# Runs a Windows test program under Wine, in a 32-bit prefix kept inside the build tree.
# CTest calls it as the cross-compiling emulator: the program and its arguments follow.
set -e
exe="$1"; shift
build="${ZV_BUILD_DIR:-$(cd "$(dirname "$exe")" && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
exec wine "$exe" "$@"
