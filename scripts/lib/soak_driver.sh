# What the soak's driver does to the program, as an operator and a client would:
# clicks and keys on the window, the rigctld client's settings, the memory,
# schedule and backup rounds. Sourced by soak.sh, not run: it uses soak.sh's
# positions, helpers and scratch directory.

ui_click() {
  click_at "$@" >/dev/null 2>&1 || true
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
