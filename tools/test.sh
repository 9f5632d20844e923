#!/usr/bin/env bash
# Installs what is missing, builds both 32-bit targets and runs every test: Linux (with the load cycles
# under valgrind), Linux under AddressSanitizer and UBSan, Windows under Wine, and the fuzz targets for a
# bounded time each (tools/fuzz.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash tools/setup.sh

# The three trees and their settings are the presets of CMakePresets.json.
for preset in linux asan win; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

# One wineserver for the whole Windows run, so that each test program does not start its own.
export WINEPREFIX="$root/build/win/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true  # the one wineboot started, which would refuse a second
fi
# A server of an earlier run that is still ending can refuse a new persistent one: end it and try again.
for attempt in 1 2 3 4 5; do
  wineserver -p && break
  [ "$attempt" = 5 ] && { echo "wineserver would not start" >&2; exit 1; }
  wineserver -k >/dev/null 2>&1 || true
  sleep 2
done
# Wine's own services start with the first program and live as long as the server: start them here, away
# from CTest's pipes, or the test that started them would wait for them to close its output.
wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

status=0
echo "== Linux"
ctest --preset linux || status=1
echo "== Linux, AddressSanitizer and UBSan"
ctest --preset asan || status=1
echo "== Windows, under Wine"
ctest --preset win || status=1
echo "== Fuzz targets, a bounded time each"
bash tools/fuzz.sh || status=1
exit $status
