#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, out/fuzz) and runs each in turn for the given
# number of seconds (default 60) on its corpus out/fuzz/corpus/NAME, which starts from the
# repository's seeds and keeps every new input between runs. Inputs that fail are written
# to out/fuzz/crashes/. Prints each fuzzer's executions and result; exits non-zero when
# any fuzzer found a failure.
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi

"$root/scripts/setup.sh" test

build="$root/out/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DONDALINK_FUZZ=ON -DONDALINK_WERROR=ON >/dev/null
cmake --build "$build"
mkdir -p "$build/crashes" "$build/corpus"

source "$root/scripts/lib/fuzzers.sh"

# The value of one of libFuzzer's final statistics in a log.
stat() { sed -n "s/^stat::$2: *//p" "$1" | tail -n 1; }

failed=()
total_runs=0
printf '%-16s %12s %10s %8s %8s  %s\n' fuzzer executions exec/s corpus new result
for entry in "${fuzzers[@]}"; do
  read -r name fuzzer seeds options <<<"$entry"
  corpus="$build/corpus/$name"
  log="$build/$name.log"
  mkdir -p "$corpus"
  # New inputs go to the first folder only: the seeds in the repository stay as they are.
  # shellcheck disable=SC2086
  if "$build/$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$name-" $options "$corpus" "$root/$seeds" >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log and $build/crashes/)"
    failed+=("$name")
  fi
  runs="$(stat "$log" number_of_executed_units)"
  total_runs=$((total_runs + ${runs:-0}))
  printf '%-16s %12s %10s %8s %8s  %s\n' "$name" "${runs:-?}" "$(stat "$log" average_exec_per_sec)" \
    "$(find "$corpus" -type f | wc -l)" "$(stat "$log" new_units_added)" "$result"
done
echo "total: $total_runs executions, ${#fuzzers[@]} fuzzers, ${seconds} s each"

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found failures in: ${failed[*]}" >&2
  exit 1
fi
