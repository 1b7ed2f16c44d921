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

# " Connecter le Transceiver " sits at the right end of the status bar of the
# 1120-point window, which Xvfb shows at +0+0.
readonly connect_x=$((1120 - 60)) connect_y=18
readonly settle_seconds=5
readonly measure_seconds=60
readonly deadline_seconds=20
readonly ptt_off="FE FE 94 E0 1C 00 00 FD"  # the last command of the opening sequence

fail() { echo "measure_connected: $*" >&2; exit 1; }

repo=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$repo/out/test/src/main/ondalink}
[ -x "$program" ] || fail "no program at $program (build it first)"
program=$(realpath "$program")
build_dir=$(dirname "$(dirname "$(dirname "$program")")")
sim=$build_dir/tools/sim/ondalink-sim
store_settings=$build_dir/tests/support/store_settings
click=$build_dir/tests/support/x11_click
close_window=$build_dir/tests/support/x11_close_window
for helper in "$sim" "$store_settings" "$click" "$close_window"; do
  [ -x "$helper" ] || fail "no $helper (build the whole tree in $build_dir)"
done
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh dev)"
done

scratch=$(mktemp -d)
xvfb_pid=
sim_pid=
program_pid=
stop() {
  local pid=$1 signal=$2
  [ -n "$pid" ] || return 0
  kill "-$signal" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$program_pid" KILL
  stop "$sim_pid" TERM
  stop "$xvfb_pid" TERM
  rm -rf "$scratch"
}
trap cleanup EXIT

source "$repo/scripts/lib/xvfb_measure.sh"
# One line per thread: id, CPU ticks, name; the main thread is named so.
thread_ticks() {
  local task tid name
  for task in "/proc/$1/task/"*; do
    tid=${task##*/}
    name=$(<"$task/comm") || continue
    [ "$tid" = "$1" ] && name="main thread"
    echo "$tid $(cpu_ticks "$1/task/$tid") $name"
  done
}
# A "VmRSS:   12345 kB" line of /proc/PID/status, in kB.
status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
has_device() { grep -q '^/' "$scratch/sim.out" 2>/dev/null; }
radio_frames() { grep -c ' ms <' "$scratch/sim.log" || true; }
opening_sequence_done() { grep -q " ms < $ptt_off\$" "$scratch/sim.log"; }

start_xvfb

# The radio prints its device first, then logs every frame it receives.
"$sim" --log </dev/null >"$scratch/sim.out" 2>"$scratch/sim.log" &
sim_pid=$!
wait_until has_device || fail "ondalink-sim gave no device: $(cat "$scratch/sim.log")"
device=$(head -n1 "$scratch/sim.out")

# A fresh working directory whose database names the radio as the port.
mkdir "$scratch/work" "$scratch/home"
"$store_settings" "$scratch/work" "port_name=$device"
(cd "$scratch/work" && exec env -i HOME="$scratch/home" DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 \
  ONDALINK_FRAME_STATS=1 "$program" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") &
program_pid=$!
wait_until window_is_viewable || fail "no window titled \"$title\"; stderr: $(cat "$scratch/stderr")"

# A click that lands before the first frame is lost, and then the radio hears
# nothing: click again. Once it hears anything, the button says " Déconnecter ".
waited=0
until opening_sequence_done; do
  [ "$waited" -lt "$deadline_seconds" ] ||
    fail "no whole opening sequence within ${deadline_seconds} s; stderr: $(cat "$scratch/stderr")"
  if [ "$(radio_frames)" -eq 0 ]; then
    DISPLAY="$display" "$click" "$connect_x" "$connect_y" || fail "could not click"
  fi
  sleep 1
  waited=$((waited + 1))
done
echo "connected to $device"

sleep "$settle_seconds"
frames_before=$(radio_frames)
thread_ticks "$program_pid" >"$scratch/threads.before"
ticks_before=$(cpu_ticks "$program_pid")
sleep "$measure_seconds"
ticks_after=$(cpu_ticks "$program_pid")
thread_ticks "$program_pid" >"$scratch/threads.after"
frames_after=$(radio_frames)
rss_kb=$(status_kb "$program_pid" VmRSS)
hwm_kb=$(status_kb "$program_pid" VmHWM)
anon_kb=$(status_kb "$program_pid" RssAnon)
file_kb=$(status_kb "$program_pid" RssFile)
awk -v ticks=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" -v span="$measure_seconds" \
  -v rss="$rss_kb" -v hwm="$hwm_kb" -v anon="$anon_kb" -v file="$file_kb" -v frames=$((frames_after - frames_before)) \
  'BEGIN {
     printf "connected CPU over %d s: %.2f s (%.2f %% of one core)\n", span, ticks / hz, 100 * ticks / hz / span
     printf "memory: VmRSS %.1f MiB (anonymous %.1f, mapped files %.1f), VmHWM %.1f MiB\n", rss / 1024, anon / 1024, file / 1024, hwm / 1024
     printf "radio received %d frames in that time (%.1f per second)\n", frames, frames / span
   }'
# Where the time went, by thread name; numbered threads of one kind (Mesa's
# llvmpipe-0, llvmpipe-1...) count together.
awk -v hz="$(getconf CLK_TCK)" -v span="$measure_seconds" '
  FNR == NR { before[$1] = $2; next }
  {
    name = $3; for (i = 4; i <= NF; ++i) name = name " " $i
    sub(/-[0-9]+$/, "-*", name)
    used[name] += $2 - before[$1]; count[name] += 1
  }
  END { for (name in used) printf "  %s (%d): %.2f %%\n", name, count[name], 100 * used[name] / hz / span }
' "$scratch/threads.before" "$scratch/threads.after" | sort
[ $((frames_after - frames_before)) -gt 0 ] || fail "the link went quiet during the measurement"

DISPLAY="$display" "$close_window" "$title" || fail "could not ask the window to close"
wait_until program_has_ended || fail "the program did not exit within ${deadline_seconds} s"
status=0
wait "$program_pid" || status=$?
program_pid=
grep -E '^(frames|CPU per frame|pixels drawn)' "$scratch/stderr" || echo "measure_connected: no frame statistics on stderr" >&2
echo "program exited with status $status"
