#!/usr/bin/env bash
# Measures Ondalink as an operator keeps it: connected to the virtual radio on a
# busy band (--band-noise: the S-meter moves at almost every reading), the memory
# manager and the gains window open, the pointer resting on the frequency display.
# Prints the CPU over 40 s by thread, the resident memory and the frame statistics.
# Usage: scripts/measure_operator.sh [PROGRAM]   (default: out/test/src/main/ondalink)
# Needs Xvfb, xwininfo and xdotool (scripts/setup.sh dev).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"
use_program "${1:-}"
require_helpers sim store_settings click close_window
require_tools dev Xvfb xwininfo
open_scratch
start_xvfb
start_radio --band-noise
make_data_directory "port_name=$device"
start_program ONDALINK_FRAME_STATS=1
connect_program
click_at 192 18          # Gérer les Mémoires
sleep 1
click_at 559 322         # Réglages Gains & Puissance
sleep 1
move_pointer 180 180     # over the frequency display
sleep 5
watch_program 40
echo "CPU over 40 s: $(awk -v t="$program_ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN{printf "%.2f %%", 100*t/hz/40}')"
thread_shares "$run_dir/threads.before" "$run_dir/threads.after" 40 | awk -F'\t' '{ printf "  %s: %s %%\n", $1, $2 }' | sort
echo "VmRSS $(rss_kb "$program_pid") kB"
close_program
grep -E '^(frames|CPU per frame)' "$run_dir/stderr" || true
