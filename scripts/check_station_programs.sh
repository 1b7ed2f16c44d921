#!/usr/bin/env bash
# Checks the radio sharing against real station programs: WSJT-X and fldigi, as
# Debian ships them. For each, on one private Xvfb server, Ondalink is connected
# to a fresh virtual IC-7300 and shares it on a free port with its protocol log
# on (ONDALINK_RIGCTL_LOG); the station program, given a scratch HOME whose
# configuration points it at "Hamlib NET rigctl" on that port, is started beside
# it, and the script checks, printing PASS or FAIL for each:
#   opens       it reads the radio through the server, and neither shows an error
#               window nor has any of its lines answered with an error it did not
#               take back by itself; the radio's receiver stayed on VFO A all along
#               (Hamlib's client reads VFO B by selecting it)
#   follows     a turn of the wheel on the frequency in Ondalink's window shows in
#               the program within 2 s (fldigi: its frequency through XML-RPC;
#               WSJT-X: the dial frequency of its UDP Status messages)
#   tunes       the program changes the radio's frequency when asked (fldigi:
#               XML-RPC main.set_frequency; WSJT-X: a frequency typed in its band box)
#   keys        it keys and unkeys the radio through CAT (fldigi: XML-RPC main.tx
#               and main.rx; WSJT-X: its Tune button clicked twice)
#   split       WSJT-X only, set to "Split Operation: Rig": its split commands are
#               answered without error while it tunes, the receiver still on VFO A
# Then it prints what the program sent: the distinct commands in the order of
# their first use, each with its count, and the answers that were errors.
# Usage: scripts/check_station_programs.sh [--program PATH] [--keep DIR] [wsjtx|fldigi]...
#   --program PATH  the Ondalink to check (default: out/test/src/main/ondalink,
#                   built by scripts/test.sh); the helpers come from its build.
#   --keep DIR      keeps each run's files there (the protocol logs, the radio's
#                   log, the programs' output and configuration).
# Exits 1 when a check failed. A program that is not installed is skipped with a
# message (scripts/setup.sh peers installs both, and xdotool and python3).
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"

readonly deadline_seconds=30
readonly follow_seconds=2
# The frequency card of Ondalink's window: the wheel tunes by the step there.
readonly vfo_x=185 vfo_y=290
# Where WSJT-X 2.6's main window (880 x 685, at +0+20 on a screen without a
# window manager) has its Tune button and its band box, from its top-left corner.
readonly wsjtx_tune_x=753 wsjtx_tune_y=395 wsjtx_halt_x=672 wsjtx_halt_y=395
readonly wsjtx_band_x=35 wsjtx_band_y=433
readonly wsjtx_title="WSJT-X   v2.6.1   by K1JT et al."
readonly asked_hz=7074000 wsjtx_asked_hz=10136000
readonly ptt_on_frame="FE FE 94 E0 1C 00 01 FD" ptt_off_frame="FE FE 94 E0 1C 00 00 FD"
helpers=$(cd "$(dirname "$0")/lib" && pwd)

program= keep=
while [ $# -gt 0 ]; do
  case $1 in
    --program) [ $# -ge 2 ] || fail "--program needs a path"; program=$2; shift 2 ;;
    --keep) [ $# -ge 2 ] || fail "--keep needs a directory"; keep=$2; shift 2 ;;
    -*) fail "usage: $0 [--program PATH] [--keep DIR] [wsjtx|fldigi]..." ;;
    *) break ;;
  esac
done
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(wsjtx fldigi)
peers=()
for peer in "${wanted[@]}"; do
  case $peer in wsjtx | fldigi) ;; *) fail "no check for '$peer' (wsjtx or fldigi)" ;; esac
  if command -v "$peer" >/dev/null; then
    peers+=("$peer")
  else
    echo "SKIP $peer: not installed (scripts/setup.sh peers installs it)"
  fi
done
[ ${#peers[@]} -gt 0 ] || { echo "no station program to check"; exit 0; }
use_program "$program"
require_helpers sim store_settings click close_window
require_tools peers Xvfb xwininfo xprop xdotool python3

open_scratch
peer_pid= status_pid=
cleanup() {
  stop "$peer_pid" KILL
  stop "$status_pid"
  stop_station
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$scratch"/. "$keep"/; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
started=$(date +%s)
start_xvfb

passed=0 failed=0
verdict() {  # NAME DETAIL, from the status of the check just run
  if [ "$1" = PASS ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  # What the screen showed then, kept with --keep (ImageMagick, scripts/setup.sh dev).
  if [ "$1" = FAIL ] && command -v import >/dev/null; then
    import -display "$display" -window root "$run_dir/failed-${2%%:*}.png" 2>/dev/null || true
  fi
  echo "$1 $peer: $2"
}
# check NAME COMMAND...: PASS when the command succeeds; its output says why not.
check() {
  local name=$1 output
  shift
  if output=$("$@" 2>&1); then verdict PASS "$name${output:+ ($output)}"; else verdict FAIL "$name: $output"; fi
}

listens_on() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local candidate
  for candidate in $(shuf -i 20000-60000 -n 40); do
    listens_on "$candidate" || { echo "$candidate"; return; }
  done
  fail "no free TCP port"
}

# The protocol log of this run; the station program is its only client, though
# it may connect more than once.
protocol_log() { echo "$run_dir/rigctl.log"; }
client_lines() { awk '$3 == ">" { sub(/^ *[^ ]+ [^ ]+ > ?/, ""); print }' "$(protocol_log)"; }
# The lines answered with an error, each followed by its answer: "f -> RPRT -11".
error_answers() {
  awk '$3 == ">" { text = $0; sub(/^ *[^ ]+ [^ ]+ > ?/, "", text); line[$2] = text }
       $3 == "<" && $4 == "RPRT" && $5 < 0 { print line[$2] " -> RPRT " $5 }' "$(protocol_log)"
}
# Whether the program has sent a line starting with one of the words.
client_sent() {
  client_lines | awk -v words="$*" 'BEGIN { n = split(words, w, " ") } { for (i = 1; i <= n; ++i) if ($1 == w[i]) found = 1 } END { exit !found }'
}
# Sent a frequency read and had it answered with a number.
reads_frequency() {
  awk '$3 == ">" { asked[$2] = ($4 == "f" || $4 == "\\get_freq") }
       $3 == "<" && asked[$2] && $4 ~ /^[0-9]+$/ { found = 1 } END { exit !found }' "$(protocol_log)" 2>/dev/null
}

# What the radio heard: the frequency Ondalink last set, from the last set-frequency
# frame (five BCD bytes, lowest first), and whether a frame came after line $2.
radio_set_hz() {
  grep -o ' ms < FE FE 94 E0 05 \([0-9A-F][0-9A-F] \)\{5\}FD' "$run_dir/sim.log" | tail -n1 |
    awk '{ print ($12 $11 $10 $9 $8) + 0 }'
}
hz_bcd() { printf '%010d' "$1" | sed -E 's/(..)(..)(..)(..)(..)/\5 \4 \3 \2 \1/'; }
radio_heard_after() { tail -n "+$(($1 + 1))" "$run_dir/sim.log" | grep -q " ms < $2\$"; }
radio_log_lines() { wc -l <"$run_dir/sim.log"; }
stayed_on_vfo_a() {
  ! grep -q " ms < FE FE 94 E0 07 01 FD\$" "$run_dir/sim.log" || { echo "the radio was switched to VFO B"; return 1; }
}

# Visible windows whose names tell of an error, one per line.
error_windows() {
  xwininfo -display "$display" -root -tree 2>/dev/null | grep -oE '^ +0x[0-9a-f]+ "[^"]*"' | cut -d'"' -f2 |
    grep -iE "${1:-error|fail|warning|alert}" || true
}
no_error_window() {
  local found
  found=$(error_windows "$@")
  [ -z "$found" ] || { echo "window \"$found\""; return 1; }
}
no_error_answer() {
  local errors
  errors=$(error_answers | sort | uniq -c | awk '{ $1 = $1 "x"; print }' | paste -sd';' -)
  [ -z "$errors" ] || { echo "answered with errors: $errors"; return 1; }
}

raise() { DISPLAY="$display" xdotool search --name "$1" windowraise >/dev/null 2>&1 || true; }
# Turns the wheel one notch up on Ondalink's frequency and waits for the radio to be
# tuned; prints the new frequency.
wheel_in_window() {
  local before=$1
  raise "^$title\$"
  click_at "$vfo_x" "$vfo_y" 4 >/dev/null 2>&1 || true
  wait_until_for 5 radio_tuned_away "$before" || return 1
  radio_set_hz
}
radio_tuned_away() { local now; now=$(radio_set_hz); [ -n "$now" ] && [ "$now" != "$1" ] && [ "$now" != 0 ]; }
# follows SHOWN_COMMAND: the program shows the frequency turned in Ondalink's
# window within $follow_seconds.
follows() {
  local shown_of=$1 before hz start_ms elapsed shown
  before=$(radio_set_hz)
  start_ms=$(date +%s%3N)
  hz=$(wheel_in_window "$before") || { echo "the wheel did not tune the radio"; return 1; }
  until [ "$("$shown_of")" = "$hz" ]; do
    elapsed=$(($(date +%s%3N) - start_ms))
    [ "$elapsed" -le $((follow_seconds * 1000 + 1000)) ] || break
    sleep 0.05
  done
  elapsed=$(($(date +%s%3N) - start_ms))
  shown=$("$shown_of")
  [ "$shown" = "$hz" ] || { echo "shows $shown Hz, not $hz, $elapsed ms after the turn"; return 1; }
  [ "$elapsed" -le $((follow_seconds * 1000)) ] || { echo "$hz Hz shown only after $elapsed ms"; return 1; }
  echo "$hz Hz shown within $elapsed ms"
}
radio_tuned_to() { radio_heard_after "$1" "FE FE 94 E0 05 $(hz_bcd "$2") FD"; }
keyed_and_unkeyed() {  # KEY_COMMAND UNKEY_COMMAND
  local lines
  lines=$(radio_log_lines)
  "$1" || { echo "could not ask it to transmit"; return 1; }
  wait_until_for 10 radio_heard_after "$lines" "$ptt_on_frame" || { echo "the radio was not keyed"; return 1; }
  lines=$(radio_log_lines)
  sleep 1
  "$2" || { echo "could not ask it to receive"; return 1; }
  wait_until_for 10 radio_heard_after "$lines" "$ptt_off_frame" || { echo "the radio was not unkeyed"; return 1; }
}

launch_peer() {  # NAME=VALUE... COMMAND...: like launch, with the peer's own output files
  (cd "$run_dir" && exec env -i HOME="$run_dir/home" DISPLAY="$display" PATH=/usr/bin:/bin \
    XDG_RUNTIME_DIR="$run_dir/runtime" "$@" </dev/null >"$run_dir/peer.out" 2>"$run_dir/peer.err") &
  peer_pid=$!
}
# WSJT-X's decoder (jt9) is a child of its own that outlives a killed WSJT-X.
stop_peer() {
  local children
  children=$(ps -o pid= --ppid "$peer_pid" 2>/dev/null || true)
  kill -TERM "$peer_pid" 2>/dev/null || true
  local tries=30
  while kill -0 "$peer_pid" 2>/dev/null && [ "$tries" -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
  stop "$peer_pid" KILL
  for child in $children; do kill -KILL "$child" 2>/dev/null || true; done
  peer_pid=
}

# --- fldigi ---------------------------------------------------------------------
# fldigi reads its settings from ~/.fldigi/fldigi_def.xml, and any such file spares
# the first-start wizard. Rig control through Hamlib (CHKUSEHAMLIBIS), model 2
# "NET rigctl" (HAMRIGMODEL) at the server's address (HAMRIGDEVICE), PTT by a
# Hamlib command (HAMLIBCMDPTT); no confirmation at exit.
configure_fldigi() {
  mkdir -p "$run_dir/home/.fldigi"
  cat >"$run_dir/home/.fldigi/fldigi_def.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<FLDIGI_DEFS>
<MYCALL>N0CALL</MYCALL>
<CONFIRMEXIT>0</CONFIRMEXIT>
<CHKUSEHAMLIBIS>1</CHKUSEHAMLIBIS>
<CHKUSERIGCATIS>0</CHKUSERIGCATIS>
<CHKUSEXMLRPCIS>0</CHKUSEXMLRPCIS>
<HAMRIGNAME>NET rigctl</HAMRIGNAME>
<HAMRIGMODEL>2</HAMRIGMODEL>
<HAMRIGDEVICE>127.0.0.1:$port</HAMRIGDEVICE>
<HAMLIBCMDPTT>1</HAMLIBCMDPTT>
</FLDIGI_DEFS>
EOF
}
fldigi_call() { python3 "$helpers/fldigi_call.py" "$rpc_port" "$@"; }
fldigi_hz() { fldigi_call rig.get_frequency 2>/dev/null | awk '{ printf "%d\n", $1 + 0.5 }'; }
fldigi_answers() { fldigi_call fldigi.version >/dev/null 2>&1; }
fldigi_tx() { fldigi_call main.tx >/dev/null; }
fldigi_rx() { fldigi_call main.rx >/dev/null; }
fldigi_tunes() {
  local lines
  lines=$(radio_log_lines)
  fldigi_call main.set_frequency "$asked_hz" >/dev/null || { echo "XML-RPC refused"; return 1; }
  wait_until_for 5 radio_tuned_to "$lines" "$asked_hz" || { echo "the radio was not tuned to $asked_hz Hz"; return 1; }
  echo "$asked_hz Hz reached the radio"
}
fldigi_opens() {
  wait_until reads_frequency || { echo "it never read the frequency through the server"; return 1; }
  sleep 3  # time for an error to show
  no_error_window || return 1
  local hz
  hz=$(fldigi_hz)
  [ -n "$hz" ] && [ "$hz" -gt 0 ] || { echo "it shows no frequency"; return 1; }
  no_error_answer || return 1
  stayed_on_vfo_a || return 1
  echo "shows $hz Hz"
}
run_fldigi() {
  rpc_port=$(free_port)
  configure_fldigi
  launch_peer fldigi --xmlrpc-server-port "$rpc_port"
  wait_until fldigi_answers || fail "fldigi does not answer on XML-RPC port $rpc_port; $(tail -n 5 "$run_dir/peer.err")"
  check opens fldigi_opens
  raise "^$title\$"
  check follows follows fldigi_hz
  check tunes fldigi_tunes
  check keys keyed_and_unkeyed fldigi_tx fldigi_rx
}

# --- WSJT-X ---------------------------------------------------------------------
# WSJT-X reads its settings from ~/.config/WSJT-X.ini ([Configuration]): the rig
# (Rig, CATNetworkPort), PTT through CAT and split done by the rig (Qt variants
# of its enums, as WSJT-X itself writes them), a poll every second (Polling), its
# UDP messages to our listener (UDPServer, UDPServerPort), and its sound devices
# (SoundInName, SoundOutName).
# Xvfb has no sound card: without an output device, Tune opens a modal "No audio
# output device configured" box that swallows every later click, Halt Tx and the
# second Tune among them. ALSA's null plugin stands in, under a name of its own
# with a description, as Qt lists no device called "null".
configure_wsjtx() {
  mkdir -p "$run_dir/home/.config"
  cat >"$run_dir/home/.asoundrc" <<EOF
pcm.silence {
  type null
  hint { show on description "Silence" }
}
EOF
  cat >"$run_dir/home/.config/WSJT-X.ini" <<EOF
[Configuration]
MyCall=N0CALL
MyGrid=JN18
Rig=Hamlib NET rigctl
CATNetworkPort=127.0.0.1:$port
PTTMethod=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1eTransceiverFactory::PTTMethod\\0\\0\\0\\0\\xfPTT_method_CAT\\0)
SplitMode=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1eTransceiverFactory::SplitMode\\0\\0\\0\\0\\xfsplit_mode_rig\\0)
Polling=1
UDPServer=127.0.0.1
UDPServerPort=$udp_port
AcceptUDPRequests=true
SoundInName=silence
SoundOutName=silence

[MultiSettings]
CurrentName=Default
EOF
}
wsjtx_status() { tail -n1 "$run_dir/wsjtx-status" 2>/dev/null; }
wsjtx_hz() { wsjtx_status | sed -n 's/.*dial=\([0-9]*\).*/\1/p'; }
wsjtx_reports() { [ -n "$(wsjtx_status)" ]; }
wsjtx_window() { DISPLAY="$display" xdotool search --onlyvisible --name "^$wsjtx_title\$" 2>/dev/null | head -n1; }
# Its message boxes, titled "WSJT-X" like its splash: the windows it shows for
# another (WM_TRANSIENT_FOR), one "WIDTHxHEIGHT+X+Y" a line.
wsjtx_dialogs() {
  local window
  for window in $(DISPLAY="$display" xdotool search --onlyvisible --name '^WSJT-X$' 2>/dev/null); do
    xprop -display "$display" -id "$window" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' || continue
    xwininfo -display "$display" -id "$window" 2>/dev/null | awk '$1 == "-geometry" { print $2 }'
  done
}
# A modal box takes every click meant for the main window.
no_wsjtx_dialog() {
  local found
  found=$(wsjtx_dialogs | paste -sd' ' -)
  [ -z "$found" ] || { echo "WSJT-X shows a message box ($found)"; return 1; }
}
# Its splash and its waterfall would cover the main window: there is no window
# manager to stack them. Its message boxes stay: hidden, they would still hold the input.
wsjtx_tidy() {
  local window
  for window in $(DISPLAY="$display" xdotool search --onlyvisible --name '^WSJT-X( - Wide Graph)?$' 2>/dev/null); do
    xprop -display "$display" -id "$window" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && continue
    DISPLAY="$display" xdotool windowunmap "$window" 2>/dev/null || true
  done
}
wsjtx_click() {  # X Y from the main window's corner
  local window
  window=$(wsjtx_window)
  [ -n "$window" ] || return 1
  wsjtx_tidy
  no_wsjtx_dialog || return 1
  DISPLAY="$display" xdotool windowraise "$window" mousemove --window "$window" "$1" "$2" click 1
}
wsjtx_tune() { wsjtx_click "$wsjtx_tune_x" "$wsjtx_tune_y"; }
wsjtx_halt() { wsjtx_click "$wsjtx_halt_x" "$wsjtx_halt_y"; }
wsjtx_tunes() {
  local lines window
  lines=$(radio_log_lines)
  window=$(wsjtx_window)
  wsjtx_click "$wsjtx_band_x" "$wsjtx_band_y" || { echo "no WSJT-X window"; return 1; }
  DISPLAY="$display" xdotool key --window "$window" ctrl+a type --delay 30 "$(awk -v hz="$wsjtx_asked_hz" 'BEGIN { printf "%.3f", hz / 1e6 }')"
  DISPLAY="$display" xdotool key --window "$window" Return
  wait_until_for 5 radio_tuned_to "$lines" "$wsjtx_asked_hz" ||
    { echo "the radio was not tuned to $wsjtx_asked_hz Hz (WSJT-X shows $(wsjtx_hz) Hz)"; return 1; }
  echo "$wsjtx_asked_hz Hz reached the radio"
}
wsjtx_opens() {
  wait_until reads_frequency || { echo "it never read the frequency through the server"; return 1; }
  wait_until wsjtx_reports || { echo "no Status message on UDP port $udp_port"; return 1; }
  sleep 3
  no_error_window 'error|fail|warning|settings' || return 1
  no_wsjtx_dialog || return 1
  no_error_answer || return 1
  stayed_on_vfo_a || return 1
  echo "shows $(wsjtx_hz) Hz"
}
wsjtx_splits() {
  client_sent S \\set_split_vfo || { echo "it never set split"; return 1; }
  local errors
  errors=$(error_answers | grep -E '^(S|s|I|i|X|x|\\(set|get)_split)' | sort -u | paste -sd';' - || true)
  [ -z "$errors" ] || { echo "split answered with errors: $errors"; return 1; }
  no_error_window 'error|fail|warning|settings' || return 1
  stayed_on_vfo_a || return 1
  no_wsjtx_dialog
}
run_wsjtx() {
  udp_port=$(shuf -i 20000-60000 -n 1)
  configure_wsjtx
  python3 "$helpers/wsjtx_status.py" "$udp_port" "$run_dir/wsjtx-status" 600 &
  status_pid=$!
  launch_peer wsjtx
  wait_until wsjtx_window >/dev/null || fail "no WSJT-X window; $(tail -n 5 "$run_dir/peer.err")"
  check opens wsjtx_opens
  check follows follows wsjtx_hz
  check tunes wsjtx_tunes
  check keys keyed_and_unkeyed wsjtx_tune wsjtx_halt
  check split wsjtx_splits
  stop "$status_pid"
  status_pid=
}

# What the station program sent: each command (a line's first word) once, in the
# order of its first use, with its count; then the error answers.
summarize() {
  echo "  $peer sent, in order of first use (count):"
  client_lines | awk '{ c = $1; if (!(c in n)) order[++k] = c; n[c]++ }
    END { for (i = 1; i <= k; ++i) printf "%s%s (%d)", (i > 1 ? ", " : "    "), order[i], n[order[i]]; print "" }'
  local errors
  errors=$(error_answers | sort | uniq -c)
  if [ -n "$errors" ]; then echo "  error answers:"; sed 's/^/    /' <<<"$errors"; fi
}

for peer in "${peers[@]}"; do
  run_dir=$scratch/$peer
  mkdir -p "$run_dir/runtime"
  chmod 700 "$run_dir/runtime"
  peer_started=$(date +%s)
  start_radio
  port=$(free_port)
  make_data_directory "port_name=$device" "rigctl_enabled=1" "rigctl_listen=127.0.0.1:$port"
  start_program "ONDALINK_RIGCTL_LOG=$(protocol_log)"
  connect_program
  wait_until listens_on "$port" || fail "Ondalink does not listen on 127.0.0.1:$port"
  "run_$peer"
  stop_peer
  summarize
  close_program
  stop "$sim_pid"
  sim_pid=
  echo "  ($peer: $(($(date +%s) - peer_started)) s)"
done

echo "$passed passed, $failed failed ($(($(date +%s) - started)) s)"
[ "$failed" -eq 0 ]
