#!/usr/bin/env bash
# Ondalink with its "Spectre & Cascade" window open on the virtual radio streaming
# 10 sweeps a second, on a private Xvfb server, for MINUTES minutes: VmRSS, the
# heap and the anonymous memory each minute, then the program's frame statistics.
# Usage: scripts/measure_scope_memory.sh [MINUTES=10] [PROGRAM]
#   PROGRAM defaults to out/test/src/main/ondalink (scripts/test.sh builds it); the
#   helpers come from the same build. Needs Xvfb, xwininfo and xdotool (scripts/setup.sh dev).
set -euo pipefail

readonly connect_x=$((1120 - 60)) connect_y=18  # " Connecter le Transceiver "
readonly scope_x=626 scope_y=18                 # "Spectre"
readonly parked_x=1270 parked_y=1015
readonly deadline_seconds=20
readonly ptt_off="FE FE 94 E0 1C 00 00 FD"
readonly scope_output_on="FE FE 94 E0 27 11 01 FD"

fail() { echo "measure_scope_memory: $*" >&2; exit 1; }

repo=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || fail "usage: $0 [MINUTES=10] [PROGRAM]"
program=$(realpath "${2:-$repo/out/test/src/main/ondalink}")
[ -x "$program" ] || fail "no program at $program (build it first)"
build_dir=$(dirname "$(dirname "$(dirname "$program")")")
sim=$build_dir/tools/sim/ondalink-sim
store_settings=$build_dir/tests/support/store_settings
click=$build_dir/tests/support/x11_click
close_window=$build_dir/tests/support/x11_close_window
for helper in "$sim" "$store_settings" "$click" "$close_window"; do
  [ -x "$helper" ] || fail "no $helper (build the whole tree in $build_dir)"
done

scratch=$(mktemp -d)
xvfb_pid= sim_pid= program_pid=
cleanup() {
  for pid in $program_pid $sim_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
source "$repo/scripts/lib/xvfb_measure.sh"
start_xvfb

"$sim" --log --scope-hz 10 </dev/null >"$scratch/sim.out" 2>"$scratch/sim.log" &
sim_pid=$!
wait_until grep -q '^/' "$scratch/sim.out" || fail "ondalink-sim gave no device"
mkdir "$scratch/work" "$scratch/home"
"$store_settings" "$scratch/work" "port_name=$(head -n1 "$scratch/sim.out")" >/dev/null
(cd "$scratch/work" && exec env -i HOME="$scratch/home" DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 \
  ONDALINK_FRAME_STATS=1 "$program" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") &
program_pid=$!
wait_until window_is_viewable || fail "no window; stderr: $(cat "$scratch/stderr")"
connected() { grep -q " ms < $ptt_off\$" "$scratch/sim.log"; }
streaming() { grep -q " ms < $scope_output_on\$" "$scratch/sim.log"; }
click_until() {  # x y condition: a click that lands before the first frame is lost
  local tries=$deadline_seconds
  until "${@:3}"; do
    [ "$tries" -gt 0 ] || return 1
    DISPLAY="$display" "$click" "$1" "$2"
    sleep 1
    tries=$((tries - 1))
  done
}
click_until "$connect_x" "$connect_y" connected || fail "did not connect"
click_until "$scope_x" "$scope_y" streaming || fail "the scope did not start"
DISPLAY="$display" xdotool mousemove "$parked_x" "$parked_y"

kb() { awk -v key="$2:" '$1 == key { print $2; exit }' "$1"; }
heap_kb() { awk '$NF == "[heap]" { heap = 1; next } heap && $1 == "Rss:" { print $2; exit }' "/proc/$1/smaps"; }
for minute in $(seq 0 "$minutes"); do
  printf 'minute %2d: VmRSS %6d kB  heap %6d kB  anonymous %6d kB\n' "$minute" \
    "$(kb "/proc/$program_pid/status" VmRSS)" "$(heap_kb "$program_pid")" \
    "$(kb "/proc/$program_pid/smaps_rollup" Anonymous)"
  [ "$minute" -lt "$minutes" ] && sleep 60
done
DISPLAY="$display" "$close_window" "$title" || fail "could not close the window"
wait_until program_has_ended || fail "Ondalink did not exit"
program_pid=
grep -E '^(frames|CPU per frame|pixels)' "$scratch/stderr" || true
