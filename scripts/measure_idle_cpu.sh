#!/usr/bin/env bash
# Measures the CPU time Ondalink uses while idle: its window open on a private
# Xvfb server, no input at all for 30 s.
# Usage: scripts/measure_idle_cpu.sh [PROGRAM]   (default: out/test/src/main/ondalink, built by scripts/test.sh)
# The window is closed the way a window manager does it, with x11_close_window
# from the same build (<build>/tests/support/x11_close_window, or $X11_CLOSE_WINDOW);
# without it the program gets SIGTERM.
# Needs Xvfb and xwininfo (scripts/setup.sh dev).
set -euo pipefail

readonly settle_seconds=3
readonly idle_seconds=30
readonly deadline_seconds=20

fail() { echo "measure_idle_cpu: $*" >&2; exit 1; }

repo=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$repo/out/test/src/main/ondalink}
[ -x "$program" ] || fail "no program at $program (build it first)"
program=$(realpath "$program")
build_dir=$(dirname "$(dirname "$(dirname "$program")")")
close_window=${X11_CLOSE_WINDOW:-$build_dir/tests/support/x11_close_window}
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh dev)"
done

scratch=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

source "$repo/scripts/lib/xvfb_measure.sh"

start_xvfb

# A fresh working directory: the program writes its files there.
mkdir "$scratch/work" "$scratch/home"
(cd "$scratch/work" && exec env -i HOME="$scratch/home" DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 \
  "$program" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") &
program_pid=$!
wait_until window_is_viewable || fail "no window titled \"$title\"; stderr: $(cat "$scratch/stderr")"

sleep "$settle_seconds"
ticks_before=$(cpu_ticks "$program_pid")
sleep "$idle_seconds"
ticks_after=$(cpu_ticks "$program_pid")
awk -v ticks=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" -v span="$idle_seconds" \
  'BEGIN { printf "idle CPU over %d s: %.2f s (%.3f %% of one core)\n", span, ticks / hz, 100 * ticks / hz / span }'

if [ -x "$close_window" ]; then
  DISPLAY="$display" "$close_window" "$title" || fail "could not ask the window to close"
else
  echo "measure_idle_cpu: $close_window not built, sending SIGTERM instead" >&2
  kill -TERM "$program_pid"
fi
wait_until program_has_ended || fail "the program did not exit within ${deadline_seconds} s"
status=0
wait "$program_pid" || status=$?
program_pid=
echo "program exited with status $status"
