#!/usr/bin/env bash
# Builds the fuzz targets with Debian's clang (fuzz/, into build/fuzz) and runs each one for a bounded time
# on the corpus kept in the tree (fuzz/corpus/NAME) and on what its earlier runs found (build/fuzz/work/NAME).
# Fails when any target finds anything; the input is left in build/fuzz/findings.
# ZV_FUZZ_SECONDS sets the time per target (20 by default); ZV_JOBS the build's parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds=${ZV_FUZZ_SECONDS:-20}
jobs=${ZV_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i686-clang.cmake" >/dev/null
cmake --build build/fuzz -j "$jobs"

mkdir -p build/fuzz/findings
status=0
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  # Absolute names: the bridge's targets start the library, which changes the current folder.
  target=$root/build/fuzz/${name}_fuzz
  work=$root/build/fuzz/work/$name
  log=$root/build/fuzz/$name.log
  mkdir -p "$work"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
       -artifact_prefix="$root/build/fuzz/findings/$name-" "$work" "$root/$corpus" >"$log" 2>&1; then
    echo "fuzz $name: $(grep -m1 -o 'Done [0-9]* runs' "$log" || echo done), nothing found"
  else
    echo "fuzz $name: FOUND A FAULT ($log)"
    grep -E -m1 -A30 'ERROR|broken:|runtime error' "$log" || tail -n 40 "$log"
    status=1
  fi
done
exit $status
