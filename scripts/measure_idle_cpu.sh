#!/usr/bin/env bash
# Measures the CPU time Ondalink uses while idle: its window open on a private
# Xvfb server, no input at all for 30 s.
# Usage: scripts/measure_idle_cpu.sh [PROGRAM]   (default: out/test/src/main/ondalink, built by scripts/test.sh)
# The window is closed the way a window manager does it, with x11_close_window
# from the same build (<build>/tests/support/x11_close_window, or $X11_CLOSE_WINDOW);
# without it the program gets SIGTERM.
# Needs Xvfb and xwininfo (scripts/setup.sh dev).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"

readonly settle_seconds=3
readonly idle_seconds=30

use_program "${1:-}"
close_window=${X11_CLOSE_WINDOW:-$(helper_path close_window)}
require_tools dev Xvfb xwininfo

open_scratch
start_xvfb
# A fresh working directory: the program writes its files there.
make_data_directory
start_program

sleep "$settle_seconds"
ticks_before=$(cpu_ticks "$program_pid")
sleep "$idle_seconds"
ticks_after=$(cpu_ticks "$program_pid")
awk -v ticks=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" -v span="$idle_seconds" \
  'BEGIN { printf "idle CPU over %d s: %.2f s (%.3f %% of one core)\n", span, ticks / hz, 100 * ticks / hz / span }'

if [ -x "$close_window" ]; then
  ask_window_to_close
else
  echo "measure_idle_cpu: $close_window not built, sending SIGTERM instead" >&2
  kill -TERM "$program_pid"
fi
wait_for_exit
echo "program exited with status $status"
