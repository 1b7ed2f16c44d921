#!/usr/bin/env bash
# Measures Ondalink shared with station programs: connected to the virtual radio
# on a busy band, its window open with the pointer on the VFO frequency digits,
# first alone for 30 s, then for 30 s while CLIENTS rigctl
# clients each ask COMMANDS ten times a second. Prints the CPU of the program in
# each span, by thread, and the clients' round trips.
# Usage: scripts/measure_clients.sh [PROGRAM] [CLIENTS=8] [COMMAND...]
#        (default commands: f and \get_vfo_info VFOA)
# The load comes from the build's benchmarks/rigctl_clients.
# Needs Xvfb, xwininfo and xdotool (scripts/setup.sh dev).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"

readonly span=30 rate=10
use_program "${1:-}"
clients=${2:-8}
shift $(($# > 2 ? 2 : $#))
commands=("$@")
[ ${#commands[@]} -gt 0 ] || commands=(f '\get_vfo_info VFOA')
require_helpers sim store_settings click close_window
require_client_load
require_tools dev Xvfb xwininfo xdotool

start_shared_station
move_pointer "$digits_x" "$digits_y"  # where an operator keeps it
sleep 5

report() {
  echo "$1: $(awk -v t="$program_ticks" -v hz="$(getconf CLK_TCK)" -v s="$span" 'BEGIN{printf "%.2f %% of a core", 100*t/hz/s}')"
  thread_shares "$run_dir/threads.before" "$run_dir/threads.after" "$span" | awk -F'\t' '{ printf "  %s: %s %%\n", $1, $2 }' | sort
}
watch_program "$span"
report "the window alone"

"$load" "$port" "$clients" "$rate" $((span + 4)) "${commands[@]}" >"$run_dir/clients.out" &
load_pid=$!
sleep 2
watch_program "$span"
report "with $clients clients asking ${#commands[@]} commands $rate times a second"
wait "$load_pid" || fail "the clients lost their connection: $(cat "$run_dir/clients.out")"
cat "$run_dir/clients.out"
close_program
