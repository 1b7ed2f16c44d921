#!/usr/bin/env bash
# Measures the CPU time Ondalink uses while idle: its window open on a private
# Xvfb server, no input at all for 30 s.
# Usage: scripts/measure_idle_cpu.sh [PROGRAM]   (default: out/test/src/main/ondalink, built by scripts/test.sh)
# The window is closed the way a window manager does it, with x11_close_window
# from the same build (<build>/tests/support/x11_close_window, or $X11_CLOSE_WINDOW);
# without it the program gets SIGTERM.
# Needs Xvfb and xwininfo (scripts/setup.sh dev).
set -euo pipefail

readonly title="Ondalink --Varnel-- - V14.50.1"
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

# Fields after "(comm)" in /proc/PID/stat, which is safe even if comm had spaces.
stat_fields() { local stat; stat=$(<"/proc/$1/stat") || return 1; echo "${stat##*) }"; }
process_state() { local fields; fields=$(stat_fields "$1") || return 1; echo "${fields%% *}"; }
cpu_ticks() {
  local -a fields
  read -r -a fields <<<"$(stat_fields "$1")"
  echo $((fields[11] + fields[12]))  # utime and stime, fields 14 and 15
}
# Polls a command ten times a second until it succeeds or the deadline passes.
wait_until() {
  local tries=$((deadline_seconds * 10))
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
has_display_number() { grep -q '^[0-9]' "$scratch/display" 2>/dev/null; }
window_is_viewable() { xwininfo -display "$display" -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Bash reaps its children by itself, so an ended program may already be gone from /proc.
program_has_ended() { [ ! -e "/proc/$program_pid" ] || [ "$(process_state "$program_pid" 2>/dev/null)" = Z ]; }

# Xvfb writes its display number to descriptor 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac -noreset \
  3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until has_display_number || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
display=":$(head -n1 "$scratch/display")"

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
