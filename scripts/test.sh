#!/usr/bin/env bash
# Installs what is missing, builds Ondalink with its tests and runs the whole suite:
# once in an optimised build, once under AddressSanitizer and UndefinedBehaviorSanitizer,
# with bounded libFuzzer runs of every parser of outside input, a 2-minute soak and the
# threaded suites under ThreadSanitizer in between (scripts/fuzz.sh runs the fuzzers longer).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
# Each phase's heading says how long the run has taken so far, to keep it within budget.
phase() { printf '== %s (at %d min %02d s)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }

"$root/scripts/setup.sh" test

# Line tables are all a failing test's stack trace needs; full debug information
# would make every build a third slower.
line_tables=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-g1")

phase "optimised build"
cmake -S "$root" -B "$root/out/test" -G Ninja -DONDALINK_WERROR=ON "${line_tables[@]}" >/dev/null
cmake --build "$root/out/test" -j "$jobs"
ctest --test-dir "$root/out/test" --output-on-failure -j "$jobs"

# The suites whose code runs on several threads (the link worker, the sharing
# server, the virtual radio, the application state with its link and clients),
# under ThreadSanitizer; the window's suites draw on one thread.
tsan_suites=(tests/comm/link_test tests/net/server/line_server_test tests/tools/sim/sim_server_test
             tests/net/rigctl/rigctl_client_test tests/app/app_state_test tests/audio/audio_test
             tests/recording/recording_test)
tsan_build() {
  cmake -S "$root" -B "$root/out/tsan" -G Ninja -DONDALINK_WERROR=ON -DONDALINK_TSAN=ON \
    -DONDALINK_BUILD_BENCHMARKS=OFF "${line_tables[@]}" >/dev/null
  cmake --build "$root/out/tsan" -j "$jobs" --target "${tsan_suites[@]##*/}"
}

phase "fuzzing every parser of outside input (bounded, about a minute in all), beside the soak"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/out/fuzz" -G Ninja -DONDALINK_FUZZ=ON -DONDALINK_WERROR=ON >/dev/null
cmake --build "$root/out/fuzz"
mkdir -p "$root/out/fuzz/crashes"
corpora="$(mktemp -d)"
soak_pid= tsan_pid=
trap '[ -z "$soak_pid" ] || kill "$soak_pid" 2>/dev/null; [ -z "$tsan_pid" ] || kill "$tsan_pid" 2>/dev/null; rm -rf "$corpora"' EXIT
# The ThreadSanitizer build takes what the soak and the fuzzers leave of the two
# cores, at a lower priority so that the soak's timing stays the program's; its
# suites run once the soak is over, with the machine to themselves.
mkdir -p "$root/out/tsan"
nice -n 10 bash -c "$(declare -p root jobs tsan_suites line_tables); $(declare -f tsan_build); tsan_build" \
  > "$root/out/tsan/build.log" 2>&1 &
tsan_pid=$!
# The soak works the real program for 2 minutes on a faulty line while the
# fuzzers, one at a time, take the other core.
"$root/scripts/soak.sh" 2 "${ONDALINK_SOAK_RATE:-0.01}" "$root/out/test/src/main/ondalink" \
  > "$root/out/test/soak.log" 2>&1 &
soak_pid=$!
# A bounded run of each fuzzer from a fresh copy of its seeds.
source "$root/scripts/lib/fuzzers.sh"
for entry in "${fuzzers[@]}"; do
  read -r name fuzzer seeds options <<<"$entry"
  mkdir "$corpora/$name"
  cp "$root/$seeds"/* "$corpora/$name"/
  # shellcheck disable=SC2086
  "$root/out/fuzz/$fuzzer" -max_total_time="${ONDALINK_FUZZ_SECONDS:-8}" -artifact_prefix="$root/out/fuzz/crashes/" \
    $options "$corpora/$name" > "$root/out/fuzz/$name.log" 2>&1 \
    || { tail -n 40 "$root/out/fuzz/$name.log"; echo "fuzzing found a failure: $root/out/fuzz/crashes/"; exit 1; }
  echo "$name: $(tail -n 1 "$root/out/fuzz/$name.log")"
done

phase "soak: the program worked for 2 minutes on a faulty line"
soak_status=0
wait "$soak_pid" || soak_status=$?
soak_pid=
cat "$root/out/test/soak.log"
[ "$soak_status" -eq 0 ] || { echo "the soak failed"; exit 1; }

phase "ThreadSanitizer: the suites whose code runs on several threads"
tsan_status=0
wait "$tsan_pid" || tsan_status=$?
tsan_pid=
[ "$tsan_status" -eq 0 ] || { tail -n 40 "$root/out/tsan/build.log"; echo "the ThreadSanitizer build failed"; exit 1; }
for suite in "${tsan_suites[@]}"; do
  log="$root/out/tsan/${suite##*/}.log"
  TSAN_OPTIONS="halt_on_error=1" "$root/out/tsan/$suite" --gtest_brief=1 > "$log" 2>&1 \
    || { tail -n 60 "$log"; echo "ThreadSanitizer: $suite failed"; exit 1; }
  echo "${suite##*/}: $(grep -E '^\[  PASSED  \]' "$log")"
done

phase "sanitizer build (ASan + UBSan)"
cmake -S "$root" -B "$root/out/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DONDALINK_WERROR=ON \
  -DONDALINK_SANITIZE=ON -DONDALINK_BUILD_BENCHMARKS=OFF "${line_tables[@]}" >/dev/null
cmake --build "$root/out/asan" -j "$jobs"
ctest --test-dir "$root/out/asan" --output-on-failure -j "$jobs"
