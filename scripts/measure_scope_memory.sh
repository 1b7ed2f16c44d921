#!/usr/bin/env bash
# Ondalink with its "Spectre & Cascade" window open on the virtual radio streaming
# 10 sweeps a second, on a private Xvfb server, for MINUTES minutes: VmRSS, the
# heap and the anonymous memory each minute, then the program's frame statistics.
# Usage: scripts/measure_scope_memory.sh [MINUTES=10] [PROGRAM]
#   PROGRAM defaults to out/test/src/main/ondalink (scripts/test.sh builds it); the
#   helpers come from the same build. Needs Xvfb, xwininfo and xdotool (scripts/setup.sh dev).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"

minutes=${1:-10}
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || fail "usage: $0 [MINUTES=10] [PROGRAM]"
use_program "${2:-}"
require_helpers sim store_settings click close_window

open_scratch
start_xvfb
start_radio --scope-hz 10
make_data_directory "port_name=$device"
start_program ONDALINK_FRAME_STATS=1
click_until "$connect_x" "$connect_y" opening_sequence_done || fail "did not connect"
click_until "$scope_x" "$scope_y" scope_streaming || fail "the scope did not start"
move_pointer "$parked_x" "$parked_y"

for minute in $(seq 0 "$minutes"); do
  printf 'minute %2d: VmRSS %6d kB  heap %6d kB  anonymous %6d kB\n' "$minute" \
    "$(rss_kb "$program_pid")" "$(heap_kb "$program_pid")" \
    "$(proc_kb "/proc/$program_pid/smaps_rollup" Anonymous)"
  [ "$minute" -lt "$minutes" ] && sleep 60
done
close_program
grep -E '^(frames|CPU per frame|pixels)' "$run_dir/stderr" || true
