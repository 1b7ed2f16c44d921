#!/usr/bin/env bash
# Installs what is missing, builds Ondalink with its tests and runs the whole suite:
# once in an optimised build, once under AddressSanitizer and UndefinedBehaviorSanitizer,
# with a bounded libFuzzer run of the CI-V frame decoding in between.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh" test

echo "== optimised build"
cmake -S "$root" -B "$root/out/test" -G Ninja -DONDALINK_WERROR=ON >/dev/null
cmake --build "$root/out/test" -j "$jobs"
ctest --test-dir "$root/out/test" --output-on-failure -j "$jobs"

echo "== fuzzing CI-V frame extraction and decoding (bounded)"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/out/fuzz" -G Ninja -DONDALINK_FUZZ=ON -DONDALINK_WERROR=ON >/dev/null
cmake --build "$root/out/fuzz"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/comm/fuzz/seeds/* "$corpus"/
mkdir -p "$root/out/fuzz/crashes"
"$root/out/fuzz/tests/comm/fuzz/civ_frame_fuzzer" -max_total_time="${ONDALINK_FUZZ_SECONDS:-20}" \
  -artifact_prefix="$root/out/fuzz/crashes/" "$corpus" > "$root/out/fuzz/last-run.log" 2>&1 \
  || { tail -n 40 "$root/out/fuzz/last-run.log"; echo "fuzzing found a failure: $root/out/fuzz/crashes/"; exit 1; }
tail -n 1 "$root/out/fuzz/last-run.log"

echo "== sanitizer build (ASan + UBSan)"
cmake -S "$root" -B "$root/out/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DONDALINK_WERROR=ON \
  -DONDALINK_SANITIZE=ON -DONDALINK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/out/asan" -j "$jobs"
ctest --test-dir "$root/out/asan" --output-on-failure -j "$jobs"
