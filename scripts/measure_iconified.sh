#!/usr/bin/env bash
# Measures Ondalink shared with one station program while its window is shown,
# then iconified: connected to the virtual radio on a busy band, the pointer
# resting on the VFO frequency digits, one rigctl client asks f, m and
# t once a second (as a logger does) for SECONDS in each state. Then, in the same
# run, flrig on a fresh virtual radio with its window iconified too, for as long.
# Prints each one's CPU, Ondalink's by thread, how often the radio was asked for
# its S-meter and its transmit status, and Ondalink's iconified CPU over flrig's.
# Usage: scripts/measure_iconified.sh [PROGRAM] [SECONDS=30]
# The load comes from the build's benchmarks/rigctl_clients.
# Needs Xvfb, xwininfo and xdotool (scripts/setup.sh dev) and flrig (scripts/setup.sh peers).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"
source "$(dirname "$0")/lib/flrig.sh"

use_program "${1:-}"
span=${2:-30}
require_helpers sim store_settings click close_window x11_iconify
require_client_load
require_tools dev Xvfb xwininfo xdotool
require_tools peers flrig

readonly s_meter_read="FE FE 94 E0 15 02 FD" status_read="FE FE 94 E0 1C 00 FD"
reads_of() { grep -c " ms < $1\$" "$run_dir/sim.log" || true; }
share_of_core() { awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$span" 'BEGIN{printf "%.2f", 100*t/hz/s}'; }

start_shared_station
move_pointer "$digits_x" "$digits_y"  # where an operator keeps it
"$load" "$port" 1 1 $((2 * span + 12)) f m t >"$run_dir/clients.out" &
load_pid=$!
sleep 5

# Sets $cpu, the program's share of a core over the span, in %.
measure() {
  local meters_before status_before
  meters_before=$(reads_of "$s_meter_read")
  status_before=$(reads_of "$status_read")
  watch_program "$span"
  cpu=$(share_of_core "$program_ticks")
  echo "$1: $cpu % of a core"
  thread_shares "$run_dir/threads.before" "$run_dir/threads.after" "$span" | awk -F'\t' '{ printf "  %s: %s %%\n", $1, $2 }' | sort
  awk -v m=$(($(reads_of "$s_meter_read") - meters_before)) -v t=$(($(reads_of "$status_read") - status_before)) \
    -v f="$frames_heard" -v s="$span" \
    'BEGIN{printf "  radio asked: %.1f frames/s, S-meter %.1f/s, transmit status %.1f/s\n", f/s, m/s, t/s}'
}
measure "shown"
DISPLAY="$display" "$x11_iconify" "$title" iconic || fail "could not iconify the window"
sleep 3
measure "iconified"
ours_iconified=$cpu
DISPLAY="$display" "$x11_iconify" "$title" normal || fail "could not restore the window"
wait "$load_pid" || fail "the client lost its connection: $(cat "$run_dir/clients.out")"
cat "$run_dir/clients.out"
close_program
stop "$sim_pid"
sim_pid=

# flrig alone on a radio of its own, iconified as well: no client, as flrig serves none here.
run_dir=$scratch/flrig
mkdir "$run_dir"
start_radio --band-noise
start_flrig
DISPLAY="$display" "$x11_iconify" "$flrig_title" iconic || fail "could not iconify flrig's window"
sleep 3
measure "flrig, iconified"
stop_flrig
awk -v ours="$ours_iconified" -v flrig="$cpu" \
  'BEGIN{ if (flrig > 0) printf "iconified, ours / flrig: %.2f\n", ours / flrig; else print "iconified, ours / flrig: flrig used no CPU" }'
