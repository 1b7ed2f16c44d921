# What the scripts that run the program on a private Xvfb server share: finding
# the program and its build's helpers, the X server, the virtual radio, the
# program started on a fresh data directory, clicks, /proc figures and the clean-up.
# Sourced, not run; sets $repo, the checkout. The run's files (the radio's log,
# the program's data directory and output) go to $run_dir, which is $scratch
# unless the script points it at one directory per run.

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Ends the script with a message that names it.
fail() { local script=${0##*/}; echo "${script%.sh}: $*" >&2; exit 1; }
# How long, in seconds, anything started may take to show itself or to end,
# unless the script says otherwise.
[ -n "${deadline_seconds:-}" ] || deadline_seconds=20

# Where things are in the 1120 x 800 window, which Xvfb shows at +0+0 on its
# 1280 x 1024 screen.
readonly connect_x=$((1120 - 60)) connect_y=18  # " Connecter le Transceiver ", at the status bar's right end
readonly scope_x=626 scope_y=18                 # "Spectre"
readonly parked_x=1270 parked_y=1015            # below and right of any window: over no widget
readonly digits_x=160 digits_y=178              # the VFO card's large frequency digits, where an operator tunes
readonly ptt_off="FE FE 94 E0 1C 00 00 FD"      # the last command of the opening sequence
readonly scope_output_on="FE FE 94 E0 27 11 01 FD"

# Sets $program (the default: out/test/src/main/ondalink, which scripts/test.sh
# builds), $build_dir and $title, which carries the program's version.
use_program() {
  program=${1:-$repo/out/test/src/main/ondalink}
  [ -x "$program" ] || fail "no program at $program (build it first)"
  program=$(realpath "$program")
  build_dir=$(dirname "$(dirname "$(dirname "$program")")")
  title="Ondalink --Varnel-- - V$("$program" --version | cut -d' ' -f2)"
}

# The path of a helper of the program's build, by the name the scripts give it.
helper_path() {
  case $1 in
    sim) echo "$build_dir/tools/sim/ondalink-sim" ;;
    click) echo "$build_dir/tests/support/x11_click" ;;
    type_text) echo "$build_dir/tests/support/x11_type" ;;
    press) echo "$build_dir/tests/support/x11_key" ;;
    close_window) echo "$build_dir/tests/support/x11_close_window" ;;
    schedule_server) echo "$build_dir/tests/support/schedule_http_server" ;;
    *) echo "$build_dir/tests/support/$1" ;;  # store_settings, check_database
  esac
}
# Sets a variable of each name to its helper's path, which must be built.
require_helpers() {
  local name path
  for name in "$@"; do
    path=$(helper_path "$name")
    [ -x "$path" ] || fail "no $path (build the whole tree in $build_dir)"
    printf -v "$name" '%s' "$path"
  done
}
# require_tools SETUP_ROLE TOOL...: scripts/setup.sh SETUP_ROLE installs them.
require_tools() {
  local role=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh $role)"
  done
}

# Polls a command ten times a second until it succeeds or $1 seconds have passed.
wait_until_for() {
  local tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
wait_until() { wait_until_for "$deadline_seconds" "$@"; }

# Ends a process this script started, if it still runs, and reaps it.
stop() {
  local pid=$1 signal=${2:-TERM}
  [ -n "$pid" ] || return 0
  kill "-$signal" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Ends the program (with SIGKILL unless told), the radio and the X server.
stop_station() {
  stop "$program_pid" "${1:-KILL}"
  stop "$sim_pid"
  stop "$xvfb_pid"
}
cleanup_station() {
  stop_station
  rm -rf "$scratch"
}
# A private scratch directory, removed on exit with all the script started;
# a script with more to end sets its own EXIT trap around stop_station.
open_scratch() {
  scratch=$(mktemp -d)
  run_dir=$scratch
  xvfb_pid= sim_pid= program_pid=
  trap cleanup_station EXIT
}

# Fields after "(comm)" in /proc/PID/stat, which is safe even if comm had spaces.
stat_fields() { local stat; stat=$(<"/proc/$1/stat") || return 1; echo "${stat##*) }"; }
process_state() { local fields; fields=$(stat_fields "$1") || return 1; echo "${fields%% *}"; }
cpu_ticks() {
  local -a fields
  read -r -a fields <<<"$(stat_fields "$1")"
  echo $((fields[11] + fields[12]))  # utime and stime, fields 14 and 15
}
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
# From two thread_ticks listings $3 seconds apart, one line per kind of thread:
# "NAME (COUNT)", a tab, its share of one core in %. Numbered threads of one kind
# (Mesa's llvmpipe-0, llvmpipe-1...) count together.
thread_shares() {
  awk -v hz="$(getconf CLK_TCK)" -v span="$3" '
    FNR == NR { before[$1] = $2; next }
    {
      name = $3; for (i = 4; i <= NF; ++i) name = name " " $i
      sub(/-[0-9]+$/, "-*", name)
      used[name] += $2 - before[$1]; count[name] += 1
    }
    END { for (name in used) printf "%s (%d)\t%.2f\n", name, count[name], 100 * used[name] / hz / span }
  ' "$1" "$2"
}
# Watches the program for $1 seconds. Sets $program_ticks and $server_ticks, the
# CPU ticks the program and the X server used meanwhile, and $frames_heard, the
# frames the radio received; leaves each thread's ticks before and after in
# $run_dir/threads.before and threads.after.
watch_program() {
  local frames_before ticks_before server_before
  frames_before=$(radio_frames)
  thread_ticks "$program_pid" >"$run_dir/threads.before"
  ticks_before=$(cpu_ticks "$program_pid")
  server_before=$(cpu_ticks "$xvfb_pid")
  sleep "$1"
  program_ticks=$(($(cpu_ticks "$program_pid") - ticks_before))
  server_ticks=$(($(cpu_ticks "$xvfb_pid") - server_before))
  thread_ticks "$program_pid" >"$run_dir/threads.after"
  frames_heard=$(($(radio_frames) - frames_before))
}
# "VmRSS:   12345 kB" in /proc/PID/status or smaps_rollup: the number of kB.
proc_kb() { awk -v key="$2:" '$1 == key { print $2; exit }' "$1"; }
rss_kb() { proc_kb "/proc/$1/status" VmRSS; }
# The resident size of the [heap] mapping in /proc/PID/smaps, 0 when there is none.
heap_kb() { awk '$NF == "[heap]" { heap = 1; next } heap && $1 == "Rss:" { print $2; found = 1; exit } END { if (!found) print 0 }' "/proc/$1/smaps"; }

# Starts a private Xvfb server; it writes its display number to descriptor 3 once
# it accepts connections.
has_display_number() { grep -q '^[0-9]' "$scratch/display" 2>/dev/null; }
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac -noreset \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until has_display_number || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  display=":$(head -n1 "$scratch/display")"
}
click_at() { DISPLAY="$display" "$click" "$@"; }
move_pointer() { DISPLAY="$display" xdotool mousemove "$1" "$2"; }

# The virtual radio with its options, its front panel on $radio_input (or none);
# it prints its device first, then logs every frame it receives. Sets $device.
has_device() { grep -q '^/' "$run_dir/sim.out" 2>/dev/null; }
start_radio() {
  "$sim" --log "$@" <"${radio_input:-/dev/null}" >"$run_dir/sim.out" 2>"$run_dir/sim.log" &
  sim_pid=$!
  wait_until has_device || fail "ondalink-sim gave no device: $(cat "$run_dir/sim.log")"
  device=$(head -n1 "$run_dir/sim.out")
}
radio_frames() { grep -c ' ms <' "$run_dir/sim.log" || true; }
radio_heard_anything() { [ "$(radio_frames)" -gt 0 ]; }
opening_sequence_done() { grep -q " ms < $ptt_off\$" "$run_dir/sim.log"; }
scope_streaming() { grep -q " ms < $scope_output_on\$" "$run_dir/sim.log"; }

# A fresh data directory, $run_dir/work, holding the given settings, and a home.
make_data_directory() {
  mkdir "$run_dir/work" "$run_dir/home"
  [ $# -eq 0 ] || "$store_settings" "$run_dir/work" "$@" >/dev/null
}
# launch DIR [NAME=VALUE...] COMMAND...: starts a program in DIR on the X server
# with software OpenGL, the private home and only the environment given; its
# output goes to $run_dir/stdout and stderr. Sets $program_pid.
launch() {
  local dir=$1
  shift
  (cd "$dir" && exec env -i HOME="$run_dir/home" DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 "$@" \
    </dev/null >"$run_dir/stdout" 2>"$run_dir/stderr") &
  program_pid=$!
}
window_is_viewable() { xwininfo -display "$display" -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# start_program [NAME=VALUE...]: the program on its data directory, until its window shows.
start_program() {
  launch "$run_dir/work" "$@" "$program"
  wait_until window_is_viewable || fail "no window titled \"$title\"; stderr: $(cat "$run_dir/stderr")"
}
# click_until X Y COMMAND...: clicks there once a second until the command succeeds,
# for $deadline_seconds at most. A click that lands before the first frame is lost.
click_until() {
  local tries=$deadline_seconds
  until "${@:3}"; do
    [ "$tries" -gt 0 ] || return 1
    click_at "$1" "$2"
    sleep 1
    tries=$((tries - 1))
  done
}
# Clicks " Connecter le Transceiver " until the radio hears something (the button
# then says " Déconnecter ": another click would disconnect), then waits for the
# whole opening sequence.
connect_program() {
  click_until "$connect_x" "$connect_y" radio_heard_anything && wait_until opening_sequence_done ||
    fail "no whole opening sequence within ${deadline_seconds} s; stderr: $(cat "$run_dir/stderr")"
}

# Sets $load, the build's benchmarks/rigctl_clients, which plays station programs polling.
require_client_load() {
  load=$build_dir/benchmarks/rigctl_clients
  [ -x "$load" ] || fail "no $load (build the benchmarks in $build_dir)"
}
# A scratch Xvfb, the virtual radio on a busy band (an S-meter that moves at almost
# every reading, as an operator's does) and the program connected to it, sharing
# the radio on 127.0.0.1:$port.
start_shared_station() {
  open_scratch
  start_xvfb
  start_radio --band-noise
  port=$((20000 + RANDOM % 20000))
  make_data_directory "port_name=$device" rigctl_enabled=1 "rigctl_listen=127.0.0.1:$port"
  start_program "$@"
  connect_program
}

# Bash reaps its children by itself, so an ended program may already be gone from /proc.
program_has_ended() { [ ! -e "/proc/$program_pid" ] || [ "$(process_state "$program_pid" 2>/dev/null)" = Z ]; }
ask_window_to_close() {
  DISPLAY="$display" "$close_window" "$title" || fail "could not ask the window to close"
}
# Waits for the program to end; sets $status to its exit status.
wait_for_exit() {
  wait_until program_has_ended || fail "the program did not exit within ${deadline_seconds} s"
  status=0
  wait "$program_pid" || status=$?
  program_pid=
}
close_program() {
  ask_window_to_close
  wait_for_exit
}
