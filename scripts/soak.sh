#!/usr/bin/env bash
# A soak: the real program under a private Xvfb server, connected to the virtual
# radio on a faulty line (ondalink-sim --faults RATE) streaming its scope, while a
# driver works it for MINUTES minutes: a rigctld client (Hamlib's rigctl, kept
# connected) tunes, changes modes and levels, keys and unkeys; the pointer turns
# the wheel on the frequency and opens and closes the scope. Every few rounds the
# pointer and the keyboard also work the tool windows as an operator does: a memory
# is saved at the tuned frequency and another recalled; the schedule is downloaded
# from a local HTTP server (tests/support/data/schedule.csv); the settings, the
# memories and the schedule are exported to CSV backups and imported again. Then
# it checks, and prints as a table:
#   - the program never crashed or hung and exits cleanly at the end;
#   - its resident memory, each time at its lowest over a quiet moment, grew by
#     less than 1 MB from the first minute to the end (2 MB in a run shorter than
#     5 minutes: from one quiet moment to the next the figure moves by up to
#     1.3 MB with nothing kept, which a single minute cannot tell from a leak);
#   - judged by time against the radio's log, every transmission lay inside a key
#     in effect: the client's (its CW text too), Space, the transmit button, TX
#     LOCK, and keys ended by a disconnect, by closing the window, by the time-out (a short
#     tx_timeout_s), kept through a pulled cable or a radio gone deaf (its unkey
#     held up until the line is back); none came of the tuner's frames; each
#     ended within 250 ms of its key's end; and how soon each key reached the
#     radio (see scripts/lib/soak_keys.sh);
#   - the last frequency, mode and RF power the client set are what the radio holds;
#   - the database passes PRAGMA integrity_check and holds its memories and every
#     memory saved, each at the frequency the program showed when it was saved;
#   - each recalled memory's frequency reached the radio before the next recall;
#   - every click on the download button fetched the schedule, and every download
#     and schedule import stored all its rows (the table's row counter tells);
#   - every backup was written whole and well formed (one header, then as many
#     records as the table held); no import of the memories lost one, and each
#     import of the memories and of the settings took effect (the memories stored
#     afresh, the radio's setup sent again).
# Importing the settings restarts the rigctld server, as it does for an operator:
# the client then connects again.
# Usage: scripts/soak.sh [MINUTES=2] [RATE=0.01] [PROGRAM]
#   PROGRAM defaults to out/test/src/main/ondalink (scripts/test.sh builds it); the
#   helpers come from the same build. Needs Xvfb, xwininfo and rigctl (scripts/setup.sh test).
#   SOAK_KEEP=DIR keeps the run's scratch directory (logs, database, key times) there.
set -euo pipefail
source "$(dirname "$0")/lib/station.sh"

readonly memories_x=201 memories_y=18           # "Gérer les Mémoires"
readonly backups_x=429 backups_y=18             # "Import/Export CSV"
readonly vfo_x=185 vfo_y=290                    # the frequency card
readonly schedule_tab_x=892 schedule_tab_y=64   # the side panel's "EIBI" tab
readonly download_x=817 download_y=97           # its "Télécharger" (under the scope window while open)
# The tool windows open at (60, 60). The memory window, 650 x 500:
readonly memory_close_x=696 memory_close_y=70
readonly memory_name_x=545 memory_name_y=134        # "Description / Nom"
readonly memory_capture_x=258 memory_capture_y=282  # "Capturer l'état actuel"
readonly memory_add_x=127 memory_add_y=282          # "➕ Ajouter à la Base"
readonly memory_expand_x=655 memory_expand_y=316    # "➕ Tout Déplier"
# The first rows of the first category of the list, "⏰ SIGNAUX HORAIRES", once
# expanded, 30 pixels apart: the memories recalled, in turn.
readonly recall_x=200 first_recall_y=359 recall_pitch=30
readonly recall_hz=(3330000 4996000 5000000 7850000 10000000)
# The CSV window, 420 x 360: "Exporter" and "Importer" of its three sections.
readonly backups_close_x=468 backups_close_y=70
readonly export_x=102 import_x=167
readonly settings_row_y=160 memories_row_y=237 schedule_row_y=312
readonly settings_header="key;value"
readonly memories_header="category;name;frequency;mode;is_data;filter;preamp"
readonly schedule_header="frequency;station;time;language;target;days;start_date;stop_date"
# A hand's pause after a click: two clicks within one frame are more than a hand can do.
readonly click_pause=0.3
readonly deadline_seconds=30
# Longer than the program takes to give back memory it no longer uses (10 s).
readonly quiet_seconds=12
readonly hold_ms=100 unkey_slack_ms=250 key_start_ms=100 tx_timeout_s=3
# A frame to the radio from any controller's address: the radio takes it whoever
# sent it, and the line may change the sender's byte.
readonly to_radio="FE FE 94 [0-9A-F][0-9A-F]"

minutes=${1:-2}
rate=${2:-0.01}
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || fail "usage: $0 [MINUTES=2] [RATE=0.01] [PROGRAM]"
use_program "${3:-}"
require_helpers sim store_settings check_database click type_text press close_window schedule_server
require_tools test Xvfb xwininfo rigctl
schedule_fixture=$repo/tests/support/data/schedule.csv
schedule_rows=$(grep -c '^[0-9]' "$schedule_fixture")

open_scratch
rig_pid= http_pid=
cleanup() {
  { exec 8>&-; } 2>/dev/null || true
  { exec 9>&-; } 2>/dev/null || true
  stop "$rig_pid"
  stop_station TERM
  stop "$http_pid"
  [ -z "${SOAK_KEEP:-}" ] || cp -r "$scratch" "$SOAK_KEEP"
  rm -rf "$scratch"
}
trap cleanup EXIT
start_xvfb

# Whether something accepts connections on a port of this machine.
listens_on() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# A port nobody listens on, for the program's rigctld server.
port=0
for candidate in $(shuf -i 20000-60000 -n 20); do
  if ! listens_on "$candidate"; then port=$candidate; break; fi
done
[ "$port" -ne 0 ] || fail "no free TCP port"

"$schedule_server" "$schedule_fixture" >"$scratch/http.out" 2>"$scratch/http.err" &
http_pid=$!
wait_until grep -q '^127\.0\.0\.1:' "$scratch/http.out" || fail "no schedule server: $(cat "$scratch/http.err")"
# The radio's front panel and cable on descriptor 9, opened both ways so that
# neither end of the pipe waits for the other; the radio itself does not hold it.
# The program opens the radio by a stable name, as a USB serial adapter's, which
# follows it when it is replugged.
mkfifo "$scratch/sim.in"
exec 9<>"$scratch/sim.in"
radio_input=$scratch/sim.in start_radio --scope-hz 10 --faults "$rate" --seed 1 --link "$scratch/radio" 9>&-
make_data_directory "port_name=$scratch/radio" "rigctl_enabled=1" \
  "rigctl_listen=127.0.0.1:$port" "tx_timeout_s=$tx_timeout_s"
memories_before=$("$check_database" "$scratch/work/memories.db" | awk '$1 == "memories" { print $2 }')
start_program ONDALINK_EIBI_SERVER="$(head -n1 "$scratch/http.out")"
# The unkey as sent, whatever the line did to it (the radio's log may add a note).
connected() { grep -q " ms < $ptt_off" "$scratch/sim.log"; }
click_until "$connect_x" "$connect_y" connected || fail "the program did not connect; stderr: $(cat "$scratch/stderr")"
wait_until listens_on "$port" || fail "the program does not listen on 127.0.0.1:$port"

mkfifo "$scratch/rig.in"
start_client() {
  rigctl -m 2 -r "127.0.0.1:$port" <"$scratch/rig.in" >>"$scratch/rig.out" 2>&1 &
  rig_pid=$!
  exec 8>"$scratch/rig.in"
}
# The client ends once it has sent what it was given.
stop_client() {
  exec 8>&-
  wait "$rig_pid" 2>/dev/null || true
  rig_pid=
}
start_client

# Resident memory over a quiet moment, at its lowest: what the program needed for
# an instant (an import, a download, a frame) goes back within it, and what stays
# is what it keeps. The scope is opened before each measurement: both figures
# then count its textures and buffers.
quiet_rss_kb() {
  local lowest= now
  for _ in $(seq 1 "$quiet_seconds"); do
    sleep 1
    now=$(rss_kb "$program_pid")
    if [ -z "$lowest" ] || [ "$now" -lt "$lowest" ]; then lowest=$now; fi
  done
  echo "$lowest"
}
source "$repo/scripts/lib/soak_driver.sh"
source "$repo/scripts/lib/soak_keys.sh"

commands=0 iteration=0 last_hz=0 rss_first_minute= rss_last=
start=$(date +%s)
end=$((start + minutes * 60))
while [ "$(date +%s)" -lt "$end" ]; do
  ! program_has_ended || fail "the program ended during the soak; stderr: $(tail -n 20 "$scratch/stderr")"
  iteration=$((iteration + 1))
  set_frequency_mode_power "$iteration"
  if [ $((iteration % key_every)) -eq 0 ]; then
    sleep 0.3  # the settings reach the radio
    next_key
  fi
  # One tool-window action every 8 rounds, each kind every 24 (some 12 s).
  case $((iteration % 24)) in
    4) save_and_recall_memory ;;
    12) download_schedule ;;
    20) export_and_import_backups ;;
  esac
  [ $((iteration % 7)) -eq 0 ] && click_at "$vfo_x" "$vfo_y" 4 >/dev/null 2>&1 || true
  [ $((iteration % 25)) -eq 0 ] && toggle_scope
  sleep 0.2
  elapsed=$(($(date +%s) - start))
  if [ "$elapsed" -ge 60 ] && [ -z "$rss_first_minute" ]; then
    [ "$scope_open" = yes ] || toggle_scope
    rss_first_minute=$(quiet_rss_kb)
    end=$((end + quiet_seconds))
  fi
  if [ "$elapsed" -ge "${next_sample:-0}" ]; then
    rss_samples+=" $(rss_kb "$program_pid")"
    next_sample=$((elapsed + 30))
  fi
done
# The client's last settings, after which nothing else sets them (a recall or a
# settings import in the last round would): the radio must end up holding them.
set_frequency_mode_power $((iteration + 1))
[ "$scope_open" = yes ] || toggle_scope
rss_last=$(quiet_rss_kb)  # the last commands reach the radio meanwhile, the last download ends
[ -n "$rss_first_minute" ] || rss_first_minute=$rss_last
key_then_exit
wait_for_exit
stop_client
stop "$sim_pid"
stop "$http_pid"
sim_pid= http_pid=

source "$repo/scripts/lib/soak_verdict.sh"
