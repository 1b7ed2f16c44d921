#!/usr/bin/env bash
# Measures Ondalink beside flrig and wfview, other control programs for the same
# radio. Each in turn, on one private Xvfb server and with software OpenGL, is
# connected to a fresh virtual IC-7300 on a busy band (ondalink-sim --band-noise),
# left alone for a few seconds, then measured for SECONDS seconds:
#   ours, parked    Ondalink with the pointer off its window
#   ours, digits    Ondalink with the pointer resting on the VFO frequency digits,
#                   where an operator tunes (the step digit blinks there)
#   ours, scope     Ondalink with its "Spectre & Cascade" window open, the radio
#                   streaming 10 sweeps a second (ondalink-sim --scope-hz 10)
#   flrig           flrig's IC-7300 driver on the same kind of virtual radio
#   wfview, scope   wfview (whose spectrum scope and waterfall are its main feature)
#                   with its scope on, the radio streaming 10 sweeps a second
# and the five are measured RUNS times. For each run it prints the CPU used (share
# of one core) by the whole process and, for Ondalink, by each kind of thread;
# VmRSS, Pss and USS (Private_Clean + Private_Dirty) from smaps_rollup; the heap
# (the [heap] mapping's Rss) and all anonymous memory; frames drawn per second
# (Ondalink's own frame statistics, ONDALINK_FRAME_STATS=1, over its whole run;
# flrig and wfview have none); and the CI-V frames per second the radio received.
# Then the medians, the ratios Ondalink / flrig for CPU and memory, and the same
# ratios for Ondalink's scope beside wfview's.
# Usage: scripts/compare_peers.sh [--program PATH] [SECONDS=60] [RUNS=3]
#   --program PATH  the Ondalink to measure (default: out/test/src/main/ondalink,
#                   built by scripts/test.sh). The helpers come from its build:
#                   tools/sim/ondalink-sim, and in tests/support store_settings,
#                   x11_click and x11_close_window.
# Needs flrig and wfview (scripts/setup.sh peers), Xvfb, xwininfo and xdotool
# (scripts/setup.sh dev).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"
source "$(dirname "$0")/lib/flrig.sh"

# The pointer parked (scripts/lib/station.sh) is also clear of flrig's window, 425 x 326 at +50+50.
readonly settle_seconds=5
readonly deadline_seconds=30
readonly cases=("ours, parked" "ours, digits" "ours, scope" "flrig" "wfview, scope")
# wfview speaks as controller E1, and turns the sweeps on by itself once it knows the radio.
readonly wfview_scope_output_on="FE FE 94 E1 27 11 01 FD"

note() { echo "compare_peers: $*" >&2; }

program=
if [ "${1:-}" = "--program" ]; then
  [ $# -ge 2 ] || fail "--program needs a path"
  program=$2
  shift 2
fi
measure_seconds=${1:-60}
runs=${2:-3}
[[ "$measure_seconds" =~ ^[1-9][0-9]*$ && "$runs" =~ ^[1-9][0-9]*$ ]] ||
  fail "usage: $0 [--program PATH] [SECONDS=60] [RUNS=3]"
use_program "$program"
require_helpers sim store_settings click close_window
require_tools dev Xvfb xwininfo xdotool
sim_usage=$("$sim" --help 2>&1 || true)
[[ "$sim_usage" == *--band-noise* ]] || fail "$sim has no --band-noise (rebuild it)"

require_tools peers flrig wfview
wfview=$(command -v wfview)

open_scratch

wfview_scope_streaming() { grep -q " ms < $wfview_scope_output_on\$" "$run_dir/sim.log"; }
# wfview's main window is titled after the radio it found; its class is fixed.
wfview_window_is_viewable() { DISPLAY="$display" xdotool search --onlyvisible --class wfview >/dev/null 2>&1; }

# Starts Ondalink on a fresh database naming the radio, and connects it.
start_ours() {
  make_data_directory "port_name=$device"
  start_program ONDALINK_FRAME_STATS=1
  connect_program
}

# Starts wfview on the radio's port: port, speed and CI-V address (148 is 0x94)
# are in the settings of a private configuration directory, so it connects at
# once with no set-up dialog; left out, EnableLAN would have it look for the radio
# on the network. It writes its log where it is told, not in /tmp.
start_wfview() {
  mkdir -p "$run_dir/home/.config/wfview" "$run_dir/runtime"
  chmod 700 "$run_dir/runtime"
  printf '%s\n' "[Interface]" "ConfirmExit=false" "" "[LAN]" "EnableLAN=false" "" \
    "[Radio]" "SerialPortRadio=$device" "SerialPortBaud=115200" "RigCIVuInt=148" "CIVisRadioModel=false" \
    >"$run_dir/home/.config/wfview/wfview.conf"
  launch "$run_dir" XDG_CONFIG_HOME="$run_dir/home/.config" XDG_RUNTIME_DIR="$run_dir/runtime" \
    "$wfview" --logfile "$run_dir/wfview.log"
  wait_until wfview_window_is_viewable || fail "no wfview window; its log: $(tail -n 20 "$run_dir/wfview.log")"
  wait_until wfview_scope_streaming ||
    fail "wfview did not turn the scope on; the radio heard: $(tail -n 20 "$run_dir/sim.log")"
}


# wfview takes a second or two to shut its link down.
stop_wfview() {
  kill -TERM "$program_pid" 2>/dev/null || true
  wait_until program_has_ended || kill -KILL "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

# Measures the running program of case $2 in run $1; appends one line to
# results (run, case, CPU %, VmRSS, Pss, USS, heap, anonymous in kB, radio frames
# per second, the display server's CPU %) and, for Ondalink, lines to threads.
# The display server's share matters beside the program's: a program that draws
# with X requests has its pixels drawn by the server, one that draws with OpenGL
# draws them itself.
measure() {
  local run=$1 name=$2 pid=$program_pid hz
  hz=$(getconf CLK_TCK)
  sleep "$settle_seconds"
  watch_program "$measure_seconds"
  local rollup=/proc/$pid/smaps_rollup
  local rss pss uss heap anon
  rss=$(rss_kb "$pid")
  pss=$(proc_kb "$rollup" Pss)
  uss=$(($(proc_kb "$rollup" Private_Clean) + $(proc_kb "$rollup" Private_Dirty)))
  heap=$(heap_kb "$pid")
  anon=$(proc_kb "$rollup" Anonymous)
  awk -v run="$run" -v name="$name" -v ticks="$program_ticks" -v hz="$hz" -v span="$measure_seconds" \
    -v rss="$rss" -v pss="$pss" -v uss="$uss" -v heap="$heap" -v anon="$anon" \
    -v frames="$frames_heard" -v server="$server_ticks" \
    'BEGIN { printf "%d|%s|%.2f|%d|%d|%d|%d|%d|%.1f|%.2f\n", run, name, 100 * ticks / hz / span, rss, pss, uss, heap, anon, frames / span, 100 * server / hz / span }' \
    >>"$scratch/results"
  [ "$frames_heard" -gt 0 ] || fail "$name: the link went quiet during the measurement"
  [[ "$name" == ours* ]] || return 0
  # Where the time went, by kind of thread. Ondalink names none of its own
  # threads: those other than the main one (the link worker...) carry its name.
  thread_shares "$run_dir/threads.before" "$run_dir/threads.after" "$measure_seconds" |
    awk -F'\t' -v run="$run" -v name="$name" '{ printf "%d|%s|%s|%s\n", run, name, $1, $2 }' |
    sort -t'|' -k4,4gr >>"$scratch/threads"
}

# The frames per second of Ondalink's own statistics on stderr, or "-".
frames_per_second() {
  local fps
  fps=$(sed -n 's/^frames: .*(\([0-9.]*\) per second).*/\1/p' "$run_dir/stderr" | tail -n1)
  echo "${fps:--}"
}

print_line() {  # the fields of a results line, and its frames per second
  awk -F'|' -v fps="$2" '{
    printf "  %-13s CPU %6.2f %% (X server %5.2f %%)  VmRSS %6.1f  Pss %6.1f  USS %6.1f  heap %5.1f  anon %6.1f MiB  frames/s %5s  radio frames/s %5.1f\n",
      $2, $3, $10, $4 / 1024, $5 / 1024, $6 / 1024, $7 / 1024, $8 / 1024, fps, $9
  }' <<<"$1"
}

start_xvfb
note "Xvfb on $display; ${runs} runs of ${measure_seconds} s for each of: ${cases[*]}"
: >"$scratch/results"
: >"$scratch/threads"
: >"$scratch/fps"

for run in $(seq 1 "$runs"); do
  echo "run $run of $runs (${measure_seconds} s each, after ${settle_seconds} s to settle):"
  for index in "${!cases[@]}"; do
    name=${cases[$index]}
    run_dir=$scratch/run$run-case$index
    mkdir "$run_dir"
    if [[ "$name" == *scope ]]; then start_radio --band-noise --scope-hz 10; else start_radio --band-noise; fi
    case $name in
      "ours, parked")
        start_ours
        move_pointer "$parked_x" "$parked_y"
        measure "$run" "$name"
        close_program
        ;;
      "ours, digits")
        start_ours
        move_pointer "$digits_x" "$digits_y"
        measure "$run" "$name"
        close_program
        ;;
      "ours, scope")
        start_ours
        click_at "$scope_x" "$scope_y" || fail "could not click"
        wait_until scope_streaming || fail "the scope was not turned on; stderr: $(cat "$run_dir/stderr")"
        move_pointer "$parked_x" "$parked_y"
        measure "$run" "$name"
        close_program
        ;;
      flrig)
        start_flrig
        move_pointer "$parked_x" "$parked_y"
        measure "$run" "$name"
        stop_flrig
        ;;
      "wfview, scope")
        start_wfview
        move_pointer "$parked_x" "$parked_y"
        measure "$run" "$name"
        stop_wfview
        ;;
    esac
    stop "$sim_pid" TERM
    sim_pid=
    fps=-
    [[ "$name" == ours* ]] && fps=$(frames_per_second)
    echo "$run|$name|$fps" >>"$scratch/fps"
    print_line "$(tail -n1 "$scratch/results")" "$fps"
    if [[ "$name" == ours* ]]; then
      awk -F'|' -v run="$run" -v name="$name" \
        '$1 == run && $2 == name { line = line sep $3 " " $4 " %"; sep = ", " } END { print "      threads: " line }' \
        "$scratch/threads"
    fi
  done
done

# The median of the numbers on standard input ("-" when there are none).
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
column_median() {  # case name, column of results
  awk -F'|' -v name="$1" -v column="$2" '$2 == name { print $column }' "$scratch/results" | median
}
fps_median() {
  awk -F'|' -v name="$1" '$2 == name && $3 != "-" { print $3 }' "$scratch/fps" | median
}

echo
echo "medians over $runs runs of ${measure_seconds} s (memory in MiB, at the end of each measurement):"
printf "  %-22s %8s %8s %8s %8s %8s %8s %8s %9s %9s\n" "" "CPU %" "X CPU %" VmRSS Pss USS heap anon frames/s radio/s
for name in "${cases[@]}"; do
  values=()
  for column in 3 10 4 5 6 7 8; do values+=("$(column_median "$name" "$column")"); done
  awk -v name="$name" -v cpu="${values[0]}" -v server="${values[1]}" -v rss="${values[2]}" -v pss="${values[3]}" \
    -v uss="${values[4]}" -v heap="${values[5]}" -v anon="${values[6]}" -v fps="$(fps_median "$name")" \
    -v radio="$(column_median "$name" 9)" \
    'BEGIN { printf "  %-22s %8.2f %8.2f %8.1f %8.1f %8.1f %8.1f %8.1f %9s %9.1f\n", name, cpu, server, rss / 1024, pss / 1024, uss / 1024, heap / 1024, anon / 1024, fps, radio }'
done
# One line of ratios of the medians: label, our case, their case.
print_ratios() {
  local column ratios=()
  for column in 3 10 4 5 6 7 8; do
    ratios+=("$(awk -v ours="$(column_median "$2" "$column")" -v theirs="$(column_median "$3" "$column")" \
      'BEGIN { if (theirs > 0) printf "%.1f", ours / theirs; else print "-" }')")
  done
  printf "  %-22s %8s %8s %8s %8s %8s %8s %8s\n" "$1" "${ratios[@]}"
}
for name in "ours, parked" "ours, digits"; do print_ratios "ours/flrig, ${name#ours, }" "$name" flrig; done
print_ratios "ours/wfview, scope" "ours, scope" "wfview, scope"
echo
echo "program and display server together (median CPU %):"
for name in "${cases[@]}"; do
  awk -F'|' -v name="$name" '$2 == name { print $3 + $10 }' "$scratch/results" | median |
    awk -v name="$name" '{ printf "  %-22s %8.2f\n", name, $1 }'
done
