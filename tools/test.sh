#!/usr/bin/env bash
# Installs what is missing, builds both 32-bit targets and runs every test: Linux, Linux under
# AddressSanitizer and UBSan, and Windows under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=$(nproc)

bash tools/setup.sh

configure() {  # build-dir toolchain [extra cmake args]
  local dir=$1 tc=$2; shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="cmake/$tc" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure build/linux linux-i686.cmake
configure build/asan linux-i686.cmake -DZV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
configure build/win mingw-i686.cmake

# One wineserver for the whole Windows run, so that each test program does not start its own.
export WINEPREFIX="$root/build/win/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true  # the one wineboot started, which would refuse a second
fi
wineserver -p
# Wine's own services start with the first program and live as long as the server: start them here, away
# from CTest's pipes, or the test that started them would wait for them to close its output.
wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

status=0
echo "== Linux"
ctest --test-dir build/linux -j "$jobs" --output-on-failure || status=1
echo "== Linux, AddressSanitizer and UBSan"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure || status=1
echo "== Windows, under Wine"
ctest --test-dir build/win -j "$jobs" --output-on-failure || status=1
exit $status
