#!/usr/bin/env bash
# Builds the Linux tree (its preset) and runs the receipt benchmark: receipts of 1, 10, 100 and 1000 items
# through the built library against a register that does nothing, each beside the floor measured in the
# same run, on a memory file system when the machine has one; then the correction-receipt benchmark, host
# strings of 1,000 to 20,000 keys, likewise beside its floor.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target receipt_bench correction_bench
work="$root/build/linux/bench"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work="/dev/shm/zv-receipt-bench-$$"; fi
trap 'rm -rf "/dev/shm/zv-receipt-bench-$$"' EXIT
build/linux/tests/receipt_bench build/linux/bin/zolvane.so build/linux/standins/nullfr.so "$work" "$@"
build/linux/tests/correction_bench build/linux/bin/zolvane.so build/linux/standins/simfr.so "$root/build/linux/correction-bench"
