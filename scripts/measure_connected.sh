#!/usr/bin/env bash
# Measures Ondalink connected to the virtual radio and left alone: its window
# open on a private Xvfb server, the link polling ondalink-sim, no input for 60 s.
# Prints the CPU used (share of one core), the resident memory and its peak, and
# the program's own frame statistics (ONDALINK_FRAME_STATS=1, over its whole run).
# Usage: scripts/measure_connected.sh [PROGRAM]   (default: out/test/src/main/ondalink, built by scripts/test.sh)
# The helpers come from the same build: tools/sim/ondalink-sim, and in
# tests/support store_settings, x11_click and x11_close_window.
# Needs Xvfb and xwininfo (scripts/setup.sh dev).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"

readonly settle_seconds=5
readonly measure_seconds=60

use_program "${1:-}"
require_helpers sim store_settings click close_window
require_tools dev Xvfb xwininfo

open_scratch
start_xvfb
start_radio
# A fresh working directory whose database names the radio as the port.
make_data_directory "port_name=$device"
start_program ONDALINK_FRAME_STATS=1
connect_program
echo "connected to $device"

sleep "$settle_seconds"
watch_program "$measure_seconds"
proc_status=/proc/$program_pid/status
rss_kb=$(proc_kb "$proc_status" VmRSS)
hwm_kb=$(proc_kb "$proc_status" VmHWM)
anon_kb=$(proc_kb "$proc_status" RssAnon)
file_kb=$(proc_kb "$proc_status" RssFile)
awk -v ticks="$program_ticks" -v hz="$(getconf CLK_TCK)" -v span="$measure_seconds" \
  -v rss="$rss_kb" -v hwm="$hwm_kb" -v anon="$anon_kb" -v file="$file_kb" -v frames="$frames_heard" \
  'BEGIN {
     printf "connected CPU over %d s: %.2f s (%.2f %% of one core)\n", span, ticks / hz, 100 * ticks / hz / span
     printf "memory: VmRSS %.1f MiB (anonymous %.1f, mapped files %.1f), VmHWM %.1f MiB\n", rss / 1024, anon / 1024, file / 1024, hwm / 1024
     printf "radio received %d frames in that time (%.1f per second)\n", frames, frames / span
   }'
# Where the time went, by kind of thread.
thread_shares "$run_dir/threads.before" "$run_dir/threads.after" "$measure_seconds" |
  awk -F'\t' '{ printf "  %s: %s %%\n", $1, $2 }' | sort
[ "$frames_heard" -gt 0 ] || fail "the link went quiet during the measurement"

close_program
grep -E '^(frames|CPU per frame|pixels drawn)' "$run_dir/stderr" || echo "measure_connected: no frame statistics on stderr" >&2
echo "program exited with status $status"
