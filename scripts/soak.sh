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
#     less than 1 MB from the first minute to the end;
#   - the radio never transmitted but after a client's key, and every key ended
#     within 250 ms of the client's hold (100 ms);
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
set -euo pipefail

readonly title="Ondalink --Varnel-- - V14.50.1"
readonly connect_x=$((1120 - 60)) connect_y=18  # " Connecter le Transceiver "
readonly scope_x=626 scope_y=18                 # "Spectre"
readonly memories_x=201 memories_y=18           # "Gérer les Mémoires"
readonly backups_x=429 backups_y=18             # "Import/Export CSV"
readonly vfo_x=185 vfo_y=290                    # the frequency card
readonly schedule_tab_x=892 schedule_tab_y=64   # the side panel's "EIBI" tab
readonly download_x=817 download_y=97           # its "Télécharger" (under the scope window while open)
# The tool windows open at (60, 60). The memory window, 650 x 500:
readonly memory_close_x=696 memory_close_y=70
readonly memory_name_x=545 memory_name_y=134        # "Description / Nom"
readonly memory_capture_x=258 memory_capture_y=251  # "Capturer l'état actuel"
readonly memory_add_x=127 memory_add_y=251          # "➕ Ajouter à la Base"
readonly memory_expand_x=655 memory_expand_y=284    # "➕ Tout Déplier"
# The first rows of the first category of the list, "⏰ SIGNAUX HORAIRES", once
# expanded, 30 pixels apart: the memories recalled, in turn.
readonly recall_x=200 first_recall_y=327 recall_pitch=30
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
readonly hold_ms=100 unkey_slack_ms=250
readonly ptt_off="FE FE 94 E0 1C 00 00 FD"
# A frame to the radio from any controller's address: the radio takes it whoever
# sent it, and the line may change the sender's byte.
readonly to_radio="FE FE 94 [0-9A-F][0-9A-F]"

fail() { echo "soak: $*" >&2; exit 1; }

repo=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-2}
rate=${2:-0.01}
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || fail "usage: $0 [MINUTES=2] [RATE=0.01] [PROGRAM]"
program=$(realpath "${3:-$repo/out/test/src/main/ondalink}")
[ -x "$program" ] || fail "no program at $program (build it first)"
build_dir=$(dirname "$(dirname "$(dirname "$program")")")
sim=$build_dir/tools/sim/ondalink-sim
store_settings=$build_dir/tests/support/store_settings
check_database=$build_dir/tests/support/check_database
click=$build_dir/tests/support/x11_click
type_text=$build_dir/tests/support/x11_type
close_window=$build_dir/tests/support/x11_close_window
schedule_server=$build_dir/tests/support/schedule_http_server
schedule_fixture=$repo/tests/support/data/schedule.csv
for helper in "$sim" "$store_settings" "$check_database" "$click" "$type_text" "$close_window" "$schedule_server"; do
  [ -x "$helper" ] || fail "no $helper (build the whole tree in $build_dir)"
done
for tool in Xvfb xwininfo rigctl; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh test)"; done
schedule_rows=$(grep -c '^[0-9]' "$schedule_fixture")

scratch=$(mktemp -d)
xvfb_pid= sim_pid= program_pid= rig_pid= http_pid=
cleanup() {
  { exec 8>&-; } 2>/dev/null || true
  for pid in $rig_pid $program_pid $sim_pid $http_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
source "$repo/scripts/lib/xvfb_measure.sh"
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
"$sim" --log --scope-hz 10 --faults "$rate" --seed 1 </dev/null >"$scratch/sim.out" 2>"$scratch/sim.log" &
sim_pid=$!
wait_until grep -q '^/' "$scratch/sim.out" || fail "ondalink-sim gave no device"
mkdir "$scratch/work" "$scratch/home"
"$store_settings" "$scratch/work" "port_name=$(head -n1 "$scratch/sim.out")" "rigctl_enabled=1" \
  "rigctl_listen=127.0.0.1:$port" >/dev/null
memories_before=$("$check_database" "$scratch/work/memories.db" | awk '$1 == "memories" { print $2 }')
(cd "$scratch/work" && exec env -i HOME="$scratch/home" DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 \
  ONDALINK_EIBI_SERVER="$(head -n1 "$scratch/http.out")" \
  "$program" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") &
program_pid=$!
wait_until window_is_viewable || fail "no window; stderr: $(cat "$scratch/stderr")"
connected() { grep -q " ms < $ptt_off" "$scratch/sim.log"; }
tries=$deadline_seconds
until connected; do
  [ "$tries" -gt 0 ] || fail "the program did not connect; stderr: $(cat "$scratch/stderr")"
  DISPLAY="$display" "$click" "$connect_x" "$connect_y"
  sleep 1
  tries=$((tries - 1))
done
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

alive() { [ -e "/proc/$program_pid" ] && [ "$(process_state "$program_pid")" != Z ]; }
rss_kb() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$program_pid/status"; }
ui_click() {
  DISPLAY="$display" "$click" "$@" >/dev/null 2>&1 || true
  sleep "$click_pause"
}
ui_type() {
  DISPLAY="$display" "$type_text" "$1" >/dev/null 2>&1 || true
  sleep "$click_pause"
}
# What the database holds now, as check_database prints it; the program may be writing.
database_now() { "$check_database" "$scratch/work/memories.db" 2>/dev/null || true; }
# The frequency as the set-frequency frame carries it: five BCD bytes, lowest first.
hz_bcd() { printf '%010d' "$1" | sed -E 's/(..)(..)(..)(..)(..)/\5 \4 \3 \2 \1/'; }
sim_log_lines() { wc -l <"$scratch/sim.log"; }
# The frequency the program shows, asked through the client ("f").
shown_frequency() {
  local before
  before=$(grep -c 'Frequency: ' "$scratch/rig.out" || true)
  echo "f" >&8
  for _ in $(seq 1 20); do
    [ "$(grep -c 'Frequency: ' "$scratch/rig.out" || true)" -gt "$before" ] && break
    sleep 0.05
  done
  grep -o 'Frequency: [0-9]*' "$scratch/rig.out" | tail -n 1 | awk '{ print $2 }'
}
# Resident memory over a quiet moment, at its lowest: what the program needed for
# an instant (an import, a download, a frame) goes back within it, and what stays
# is what it keeps. The scope is opened before each measurement: both figures
# then count its textures and buffers.
quiet_rss_kb() {
  local lowest= now
  for _ in $(seq 1 "$quiet_seconds"); do
    sleep 1
    now=$(rss_kb)
    if [ -z "$lowest" ] || [ "$now" -lt "$lowest" ]; then lowest=$now; fi
  done
  echo "$lowest"
}

# Saves a memory at the frequency the client has just set, named soak-N, then
# recalls one of the built-in memories, so that the radio tunes away.
written_names=() written_hz=() recalled_hz=() recall_log_lines=()
save_and_recall_memory() {
  sleep 0.3  # the client's frequency is the program's by now: the form captures it
  ui_click "$memories_x" "$memories_y"
  ui_click "$memory_expand_x" "$memory_expand_y"
  local name="soak-$((${#written_names[@]} + 1))"
  ui_click "$memory_name_x" "$memory_name_y"
  ui_type "$name"
  # What the program shows is what the memory must hold. On a faulty line that may
  # not be what the client asked, and it may change while the form captures it: a
  # byte changed inside a frequency frame still makes a frequency (CI-V frames carry
  # no checksum), which the read-back then puts right. The memory must hold what was
  # shown just before or just after the capture.
  local shown_before shown_after
  shown_before=$(shown_frequency)
  ui_click "$memory_capture_x" "$memory_capture_y"
  shown_after=$(shown_frequency)
  ui_click "$memory_add_x" "$memory_add_y"
  written_names+=("$name")
  written_hz+=("${shown_before:-$last_hz} ${shown_after:-$last_hz}")
  local row=$((${#recalled_hz[@]} % ${#recall_hz[@]}))
  recall_log_lines+=("$(sim_log_lines)")
  recalled_hz+=("${recall_hz[$row]}")
  ui_click "$recall_x" $((first_recall_y + row * recall_pitch))
  # As an operator looks at the radio before going on: the client's next frequency
  # would otherwise replace a recall still waiting to go out.
  local frame=" ms < $to_radio 05 $(hz_bcd "${recall_hz[$row]}") FD"
  for _ in $(seq 1 20); do
    tail -n +"$((${recall_log_lines[-1]} + 1))" "$scratch/sim.log" | grep -q "$frame" && break
    sleep 0.1
  done
  ui_click "$memory_close_x" "$memory_close_y"
}

# The scope window covers the side panel's download button: it is closed for the click.
download_clicks=0
download_schedule() {
  local scope_was_open=$scope_open
  [ "$scope_open" = yes ] && toggle_scope
  ui_click "$schedule_tab_x" "$schedule_tab_y"
  ui_click "$download_x" "$download_y"
  download_clicks=$((download_clicks + 1))
  [ "$scope_was_open" = yes ] && toggle_scope
  return 0
}
scope_open=no
toggle_scope() {
  ui_click "$scope_x" "$scope_y"
  if [ "$scope_open" = yes ]; then scope_open=no; else scope_open=yes; fi
}

# The records of a backup when it is well formed: the header given, then records
# of as many fields, ended by a LF; none of the soak's fields needs quotes, so a
# quote is a fault too. "bad" otherwise, "missing" when there is no file.
backup_records() {
  [ -f "$1" ] || { echo missing; return; }
  [ -z "$(tail -c 1 "$1")" ] || { echo bad; return; }
  awk -F';' -v header="$2" '
    NR == 1 { fields = split(header, names, ";"); if ($0 != header) bad = 1; next }
    NF != fields || /"/ { bad = 1 }
    END { if (NR == 0 || bad) print "bad"; else print NR - 1 }' "$1"
}

# Exports the three backups, checks them against the tables, and imports them again.
backup_rounds=0 backups_whole=0 backup_faults= memory_imports_kept=0 memory_imports_stored=0
schedule_rows_imported=0 settings_import_lines=()
export_and_import_backups() {
  local work=$scratch/work
  rm -f "$work/settings_backup.csv" "$work/memories_backup.csv" "$work/eibi_backup.csv"
  ui_click "$backups_x" "$backups_y"
  ui_click "$export_x" "$settings_row_y"
  ui_click "$export_x" "$memories_row_y"
  ui_click "$export_x" "$schedule_row_y"
  backup_rounds=$((backup_rounds + 1))
  wait_until test -f "$work/eibi_backup.csv" || true
  local database settings memories memories_stored schedule i
  database=$(database_now)
  settings=$(awk '$1 == "settings" { print $2 }' <<<"$database")
  read -r memories memories_stored < <(awk '$1 == "memories" { print $2, $3 }' <<<"$database") || true
  schedule=$(awk '$1 == "schedule" { print $2 }' <<<"$database")
  local -a found=("$(backup_records "$work/settings_backup.csv" "$settings_header")"
    "$(backup_records "$work/memories_backup.csv" "$memories_header")"
    "$(backup_records "$work/eibi_backup.csv" "$schedule_header")")
  local -a held=("$settings" "$memories" "$schedule") names=(settings memories schedule)
  for i in 0 1 2; do
    if [ "${found[$i]}" = "${held[$i]}" ]; then
      backups_whole=$((backups_whole + 1))
    else
      backup_faults+=" round $backup_rounds ${names[$i]}: ${found[$i]} records, ${held[$i]} rows;"
    fi
  done
  ui_click "$import_x" "$memories_row_y"
  ui_click "$import_x" "$schedule_row_y"
  [[ "${found[2]}" =~ ^[0-9]+$ ]] && schedule_rows_imported=$((schedule_rows_imported + found[2]))
  # The settings import restarts the rigctld server, which lets go of its clients,
  # and sends the radio's whole setup again.
  stop_client
  settings_import_lines+=("$(sim_log_lines)")
  ui_click "$import_x" "$settings_row_y"
  ui_click "$backups_close_x" "$backups_close_y"
  local after after_stored
  read -r after after_stored < <(database_now | awk '$1 == "memories" { print $2, $3 }') || true
  if [ "$after" = "$memories" ]; then
    memory_imports_kept=$((memory_imports_kept + 1))
  else
    backup_faults+=" round $backup_rounds: $after memories after the import of $memories;"
  fi
  # An import stores every memory afresh.
  if [ "$after_stored" = $((memories_stored + memories)) ]; then
    memory_imports_stored=$((memory_imports_stored + 1))
  else
    backup_faults+=" round $backup_rounds: the memories import stored $((after_stored - memories_stored)) of $memories;"
  fi
  wait_until listens_on "$port" || fail "the rigctld server did not listen again after a settings import"
  start_client
}

modes=(USB LSB AM CW FM)
mode_codes=(01 00 02 03 05)  # as the radio's set-mode frame carries them
# The client's settings of round $1.
set_frequency_mode_power() {
  last_hz=$((7000000 + ($1 * 1370) % 300000))
  last_mode=$(($1 % 5)) last_power_tenths=$(($1 % 9 + 1))
  echo "F $last_hz" >&8
  echo "M ${modes[$last_mode]} 0" >&8
  echo "L RFPOWER 0.$last_power_tenths" >&8
  commands=$((commands + 3))
}
keys=0 commands=0 iteration=0 last_hz=0 rss_first_minute= rss_last=
start=$(date +%s)
end=$((start + minutes * 60))
while [ "$(date +%s)" -lt "$end" ]; do
  alive || fail "the program ended during the soak; stderr: $(tail -n 20 "$scratch/stderr")"
  iteration=$((iteration + 1))
  set_frequency_mode_power "$iteration"
  if [ $((iteration % 3)) -eq 0 ]; then
    echo "T 1" >&8
    sleep 0.$hold_ms
    echo "T 0" >&8
    keys=$((keys + 1))
  fi
  # One tool-window action every 8 rounds, each kind every 24 (some 12 s).
  case $((iteration % 24)) in
    4) save_and_recall_memory ;;
    12) download_schedule ;;
    20) export_and_import_backups ;;
  esac
  [ $((iteration % 7)) -eq 0 ] && DISPLAY="$display" "$click" "$vfo_x" "$vfo_y" 4 >/dev/null 2>&1 || true
  [ $((iteration % 25)) -eq 0 ] && toggle_scope
  sleep 0.2
  elapsed=$(($(date +%s) - start))
  if [ "$elapsed" -ge 60 ] && [ -z "$rss_first_minute" ]; then
    [ "$scope_open" = yes ] || toggle_scope
    rss_first_minute=$(quiet_rss_kb)
    end=$((end + quiet_seconds))
  fi
  if [ "$elapsed" -ge "${next_sample:-0}" ]; then
    rss_samples+=" $(rss_kb)"
    next_sample=$((elapsed + 30))
  fi
done
# The client's last settings, after which nothing else sets them (a recall or a
# settings import in the last round would): the radio must end up holding them.
set_frequency_mode_power $((iteration + 1))
[ "$scope_open" = yes ] || toggle_scope
rss_last=$(quiet_rss_kb)  # the last commands reach the radio meanwhile, the last download ends
[ -n "$rss_first_minute" ] || rss_first_minute=$rss_last
stop_client

DISPLAY="$display" "$close_window" "$title" || fail "could not ask the window to close"
wait_until program_has_ended || fail "the program did not exit within ${deadline_seconds} s (hung?)"
status=0
wait "$program_pid" || status=$?
program_pid=
for pid in $sim_pid $http_pid; do
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
sim_pid= http_pid=

# The radio's transmissions as it logged them (whatever frame keyed or unkeyed
# it: a garbled one may, the radio answering any controller's address): each
# one's length, from the log's times.
read -r radio_keys longest_hold stray_keys longest_from < <(awk '
  / ms transmit on$/ { key = $1; keys++ }
  / ms transmit off$/ && key != "" {
    hold = $1 - key
    if (hold > longest) { longest = hold; longest_from = key }
    key = ""
  }
  END { printf "%d %.0f %d %.0f\n", keys, longest, (key != "" ? 1 : 0), longest_from }' "$scratch/sim.log")
# The client's last frequency, mode and RF power, each in the last frame of its
# kind the radio took.
last_set_arrived=no
last_power=$(((last_power_tenths * 255 + 5) / 10))  # Hamlib's 0.N of 255, rounded
last_power_bcd=$(printf '%04d' "$last_power" | sed -E 's/(..)(..)/\1 \2/')
sets_at_radio() { grep -E " ms < $to_radio $1 FD" "$scratch/sim.log" | tail -n 1 | grep -qE " $2 FD"; }
sets_at_radio '05( [0-9A-F]{2}){5}' "$(hz_bcd "$last_hz")" &&
  sets_at_radio '06 [0-9A-F]{2} [0-9A-F]{2}' "${mode_codes[$last_mode]} [0-9A-F]{2}" &&
  sets_at_radio '14 0A [0-9A-F]{2} [0-9A-F]{2}' "$last_power_bcd" && last_set_arrived=yes
# Each recall's frame, between its click and the next recall's.
recalls_arrived=0 recall_faults=
recall_log_lines+=("$(sim_log_lines)")
for i in "${!recalled_hz[@]}"; do
  awk -v from="${recall_log_lines[$i]}" -v to="${recall_log_lines[$((i + 1))]}" \
    -v frame=" ms < $to_radio 05 $(hz_bcd "${recalled_hz[$i]}") FD" \
    'NR > from && NR <= to && $0 ~ frame { found = 1 } END { exit !found }' "$scratch/sim.log" &&
    recalls_arrived=$((recalls_arrived + 1)) ||
    recall_faults+=" recall $((i + 1)) of ${recalled_hz[$i]} Hz never reached the radio;"
done
# Each settings import sends the radio's whole setup again, between its click and
# the next import's: its VFO selection, split or tuner frame, of which the line may garble one.
settings_imports_arrived=0
settings_import_lines+=("$(sim_log_lines)")
for ((i = 0; i + 1 < ${#settings_import_lines[@]}; i++)); do
  awk -v from="${settings_import_lines[$i]}" -v to="${settings_import_lines[$((i + 1))]}" -v setup=" ms < $to_radio (07 0[01]|0F 0[01]|1C 01 0[01]) FD" \
    'NR > from && NR <= to && $0 ~ setup { found = 1 }
     END { exit !found }' "$scratch/sim.log" &&
    settings_imports_arrived=$((settings_imports_arrived + 1)) ||
    backup_faults+=" round $((i + 1)): the settings import sent none of the setup to the radio;"
done
database=$("$check_database" "$scratch/work/memories.db" || true)
integrity=$(awk '$1 == "integrity" { print $2 }' <<<"$database")
memories_after=$(awk '$1 == "memories" { print $2 }' <<<"$database")
read -r schedule_held schedule_stored < <(awk '$1 == "schedule" { print $2, $3 }' <<<"$database") || true
memories_kept_at_hz=0 memory_faults=
for i in "${!written_names[@]}"; do
  read -r before after <<<"${written_hz[$i]}"
  if grep -qxF -e "$before ${written_names[$i]}" -e "$after ${written_names[$i]}" <<<"$database"; then
    memories_kept_at_hz=$((memories_kept_at_hz + 1))
  else
    memory_faults+=" ${written_names[$i]} shown at $before and $after Hz holds$(awk -v name="${written_names[$i]}" \
      '$2 == name { printf " %s Hz", $1; found = 1 } END { if (!found) printf " nothing" }' <<<"$database");"
  fi
done
downloads=$(grep -c '^GET ' "$scratch/http.out" || true)
schedule_expected=$((downloads * schedule_rows + schedule_rows_imported))
growth=$((rss_last - rss_first_minute))

verdict() { if [ "$1" = yes ]; then echo pass; else echo FAIL; fi; }
ok_exit=$([ "$status" -eq 0 ] && echo yes || echo no)
ok_memory=$([ "$growth" -lt 1024 ] && echo yes || echo no)
ok_keys=$([ "$radio_keys" -gt 0 ] && [ "$radio_keys" -le "$keys" ] && [ "$stray_keys" -eq 0 ] && echo yes || echo no)
ok_hold=$([ "$longest_hold" -le $((hold_ms + unkey_slack_ms)) ] && echo yes || echo no)
ok_db=$([ "$integrity" = ok ] && [ "$memories_after" = $((memories_before + ${#written_names[@]})) ] && echo yes || echo no)
ok_written=$([ "$memories_kept_at_hz" -eq "${#written_names[@]}" ] && [ "${#written_names[@]}" -gt 0 ] && echo yes || echo no)
ok_recalls=$([ "$recalls_arrived" -eq "${#recalled_hz[@]}" ] && [ "${#recalled_hz[@]}" -gt 0 ] && echo yes || echo no)
ok_downloads=$([ "$downloads" -eq "$download_clicks" ] && [ "$download_clicks" -gt 0 ] && echo yes || echo no)
ok_schedule=$([ "$schedule_held" = "$schedule_rows" ] && [ "$schedule_stored" = "$schedule_expected" ] && echo yes || echo no)
ok_backups=$([ "$backups_whole" -eq $((backup_rounds * 3)) ] && [ "$backup_rounds" -gt 0 ] && echo yes || echo no)
ok_imports=$([ "$memory_imports_kept" -eq "$backup_rounds" ] && [ "$backup_rounds" -gt 0 ] && echo yes || echo no)
imports_effective=$((memory_imports_stored + settings_imports_arrived))
ok_effective=$([ "$imports_effective" -eq $((backup_rounds * 2)) ] && [ "$backup_rounds" -gt 0 ] && echo yes || echo no)

echo "soak: $minutes min at a fault rate of $rate, $iteration rounds, $commands client commands, $keys keys,"
echo "  ${#written_names[@]} memories saved and ${#recalled_hz[@]} recalled, $download_clicks downloads, $backup_rounds backup rounds"
grep '^faults:' "$scratch/sim.log" | sed 's/^/  line: /' || true
echo "  VmRSS every 30 s (kB):$rss_samples"
[ -z "$memory_faults" ] || echo "  memories:$memory_faults"
[ -z "$recall_faults" ] || echo "  recalls:$recall_faults"
[ -z "$backup_faults" ] || echo "  backups:$backup_faults"
row() { printf '  %-52s %-28s %s\n' "$1" "$2" "$3"; }
row "check" "figure" "result"
row "no crash or hang; exits with status 0" "exit status $status" "$(verdict "$ok_exit")"
row "memory after the first minute grows < 1 MB" "$rss_first_minute -> $rss_last kB" "$(verdict "$ok_memory")"
row "the radio keyed only after a client's key" "$radio_keys keys for $keys asked" "$(verdict "$ok_keys")"
row "every key ended within hold + ${unkey_slack_ms} ms" "longest $longest_hold ms" "$(verdict "$ok_hold")"
row "the last frequency, mode, power set are the radio's" "$last_hz Hz, ${modes[$last_mode]}, 0.$last_power_tenths" "$(verdict "$last_set_arrived")"
row "database sound, every memory kept" "integrity $integrity, $memories_after = $memories_before + ${#written_names[@]}" "$(verdict "$ok_db")"
row "each memory saved holds the frequency captured" "$memories_kept_at_hz of ${#written_names[@]}" "$(verdict "$ok_written")"
row "each recalled memory's frequency reached the radio" "$recalls_arrived of ${#recalled_hz[@]}" "$(verdict "$ok_recalls")"
row "each download click fetched the schedule" "$downloads requests for $download_clicks clicks" "$(verdict "$ok_downloads")"
row "each download and import stored all its rows" "$schedule_held rows, $schedule_stored of $schedule_expected stored" "$(verdict "$ok_schedule")"
row "each backup exported whole and well formed" "$backups_whole of $((backup_rounds * 3)) files" "$(verdict "$ok_backups")"
row "no import of the memories lost one" "$memory_imports_kept of $backup_rounds imports" "$(verdict "$ok_imports")"
row "each memories and settings import took effect" "$imports_effective of $((backup_rounds * 2)) imports" "$(verdict "$ok_effective")"
# What the radio heard, kept for a failed soak, with the longest key's frames shown.
keep_radio_log() {
  cp "$scratch/sim.log" "$build_dir/soak-failure-sim.log"
  cp "$scratch/rig.out" "$build_dir/soak-failure-rig.out"
  echo "  the radio's log: $build_dir/soak-failure-sim.log; the client's: $build_dir/soak-failure-rig.out"
  if [ "$ok_hold" != yes ]; then
    echo "  around the longest key (from $longest_from ms):"
    awk -v from="$longest_from" '/ ms / && $1 + 0 >= from - 200 && $1 + 0 <= from + '"$longest_hold"' + 200' \
      "$scratch/sim.log" | head -n 60 | sed 's/^/    /'
  fi
}
for v in "$ok_exit" "$ok_memory" "$ok_keys" "$ok_hold" "$last_set_arrived" "$ok_db" "$ok_written" "$ok_recalls" \
  "$ok_downloads" "$ok_schedule" "$ok_backups" "$ok_imports" "$ok_effective"; do
  if [ "$v" != yes ]; then
    keep_radio_log
    exit 1
  fi
done
