#!/usr/bin/env bash
# Measures Ondalink shared with one station program while its window is shown,
# then iconified: connected to the virtual radio, one rigctl client asks f, m and
# t once a second (as a logger does) for 30 s in each state. Prints the
# program's CPU in each span, by thread, and how often the radio was asked for
# its S-meter and its transmit status.
# Usage: scripts/measure_iconified.sh [PROGRAM] [SECONDS=30]
# The load comes from the build's benchmarks/rigctl_clients.
# Needs Xvfb and xwininfo (scripts/setup.sh dev).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"

use_program "${1:-}"
span=${2:-30}
require_helpers sim store_settings click close_window x11_iconify
require_client_load
require_tools dev Xvfb xwininfo

readonly s_meter_read="FE FE 94 E0 15 02 FD" status_read="FE FE 94 E0 1C 00 FD"
reads_of() { grep -c " ms < $1\$" "$run_dir/sim.log" || true; }

start_shared_station
"$load" "$port" 1 1 $((2 * span + 12)) f m t >"$run_dir/clients.out" &
load_pid=$!
sleep 5

measure() {
  local meters_before status_before
  meters_before=$(reads_of "$s_meter_read")
  status_before=$(reads_of "$status_read")
  watch_program "$span"
  echo "$1: $(awk -v t="$program_ticks" -v hz="$(getconf CLK_TCK)" -v s="$span" 'BEGIN{printf "%.2f %% of a core", 100*t/hz/s}')"
  thread_shares "$run_dir/threads.before" "$run_dir/threads.after" "$span" | awk -F'\t' '{ printf "  %s: %s %%\n", $1, $2 }' | sort
  awk -v m=$(($(reads_of "$s_meter_read") - meters_before)) -v t=$(($(reads_of "$status_read") - status_before)) \
    -v f="$frames_heard" -v s="$span" \
    'BEGIN{printf "  radio asked: %.1f frames/s, S-meter %.1f/s, transmit status %.1f/s\n", f/s, m/s, t/s}'
}
measure "shown"
DISPLAY="$display" "$x11_iconify" "$title" iconic || fail "could not iconify the window"
sleep 3
measure "iconified"
DISPLAY="$display" "$x11_iconify" "$title" normal || fail "could not restore the window"
wait "$load_pid" || fail "the client lost its connection: $(cat "$run_dir/clients.out")"
cat "$run_dir/clients.out"
close_program
