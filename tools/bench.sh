#!/usr/bin/env bash
# Builds the Linux target and runs the receipt benchmark: receipts of 1, 100 and 1000 items through the
# built library against the simulated register, each beside the floor measured in the same run; then the
# correction-receipt benchmark, host strings of 1,000 to 20,000 keys, likewise beside its floor.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/setup.sh
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake >/dev/null
cmake --build build/linux -j "$(nproc)" --target receipt_bench correction_bench
build/linux/tests/receipt_bench build/linux/bin/zolvane.so build/linux/standins/simfr.so "$root/build/linux/bench"
build/linux/tests/correction_bench build/linux/bin/zolvane.so build/linux/standins/simfr.so "$root/build/linux/correction-bench"
