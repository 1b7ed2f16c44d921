# The soak's checks, once the program has ended: reads the radio's log, the
# client's answers and the database, prints the table, keeps the radio's log and
# exits with 1 when a check failed. Sourced by soak.sh, not run.

source "$repo/scripts/lib/soak_key_verdict.sh"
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
memory_allowance_mb=$([ "$minutes" -ge 5 ] && echo 1 || echo 2)
ok_memory=$([ "$growth" -lt $((memory_allowance_mb * 1024)) ] && echo yes || echo no)
ok_db=$([ "$integrity" = ok ] && [ "$memories_after" = $((memories_before + ${#written_names[@]})) ] && echo yes || echo no)
ok_written=$([ "$memories_kept_at_hz" -eq "${#written_names[@]}" ] && [ "${#written_names[@]}" -gt 0 ] && echo yes || echo no)
ok_recalls=$([ "$recalls_arrived" -eq "${#recalled_hz[@]}" ] && [ "${#recalled_hz[@]}" -gt 0 ] && echo yes || echo no)
ok_downloads=$([ "$downloads" -eq "$download_clicks" ] && [ "$download_clicks" -gt 0 ] && echo yes || echo no)
ok_schedule=$([ "$schedule_held" = "$schedule_rows" ] && [ "$schedule_stored" = "$schedule_expected" ] && echo yes || echo no)
ok_backups=$([ "$backups_whole" -eq $((backup_rounds * 3)) ] && [ "$backup_rounds" -gt 0 ] && echo yes || echo no)
ok_imports=$([ "$memory_imports_kept" -eq "$backup_rounds" ] && [ "$backup_rounds" -gt 0 ] && echo yes || echo no)
imports_effective=$((memory_imports_stored + settings_imports_arrived))
ok_effective=$([ "$imports_effective" -eq $((backup_rounds * 2)) ] && [ "$backup_rounds" -gt 0 ] && echo yes || echo no)

echo "soak: $minutes min at a fault rate of $rate, $iteration rounds, $commands client commands, $keys keys"
echo "  ($key_kinds_asked ), the tuner switched on and off $tuner_switches times,"
echo "  ${#written_names[@]} memories saved and ${#recalled_hz[@]} recalled, $download_clicks downloads, $backup_rounds backup rounds"
grep '^faults:' "$scratch/sim.log" | sed 's/^/  line: /' || true
echo "  VmRSS every 30 s (kB):$rss_samples"
[ -z "$memory_faults" ] || echo "  memories:$memory_faults"
[ -z "$recall_faults" ] || echo "  recalls:$recall_faults"
[ -z "$backup_faults" ] || echo "  backups:$backup_faults"
row() { printf '  %-52s %-28s %s\n' "$1" "$2" "$3"; }
row "check" "figure" "result"
row "no crash or hang; exits with status 0" "exit status $status" "$(verdict "$ok_exit")"
row "memory after the first minute grows < $memory_allowance_mb MB" "$rss_first_minute -> $rss_last kB" "$(verdict "$ok_memory")"
row "the radio transmitted only inside a key in effect" "$transmissions transmissions, $outside outside" "$(verdict "$ok_inside")"
[ "$line_made" -eq 0 ] || echo "    ($line_made keyed by a frame the line changed, the longest ended after ${longest_line_made} ms)"
row "every transmission ended within ${unkey_slack_ms} ms of its key" "latest $longest_end ms after ($longest_end_kind)" "$(verdict "$ok_ended")"
row "every key at the radio within ${key_start_ms} ms, or faulted" "$started_on_time; $started_late later (${longest_start} ms), $never_started never" "$(verdict "$ok_started")"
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
  cp "$key_log" "$build_dir/soak-failure-keys"
  if [ "$ok_ended" != yes ]; then
    echo "  around the transmission that ended latest (from $worst_over_from ms):"
    awk -v from="$worst_over_from" '/ ms / && $1 + 0 >= from - 200 && $1 + 0 <= from + 2000' \
      "$scratch/sim.log" | head -n 80 | sed 's/^/    /'
  fi
}
for v in "$ok_exit" "$ok_memory" "$ok_inside" "$ok_ended" "$ok_started" "$last_set_arrived" "$ok_db" "$ok_written" "$ok_recalls" \
  "$ok_downloads" "$ok_schedule" "$ok_backups" "$ok_imports" "$ok_effective"; do
  if [ "$v" != yes ]; then
    keep_radio_log
    exit 1
  fi
done
