#!/usr/bin/env bash
# A soak: the real program under a private Xvfb server, connected to the virtual
# radio on a faulty line (ondalink-sim --faults RATE) streaming its scope, while a
# driver works it for MINUTES minutes: a rigctld client (Hamlib's rigctl, kept
# connected) tunes, changes modes and levels, keys and unkeys; the pointer turns
# the wheel on the frequency and opens and closes the scope. Then it checks, and
# prints as a table:
#   - the program never crashed or hung and exits cleanly at the end;
#   - its resident memory grew by less than 1 MB after the first minute;
#   - the radio never transmitted but after a client's key, and every key ended
#     within 250 ms of the client's hold (100 ms);
#   - the last frequency the client set reached the radio;
#   - the database passes PRAGMA integrity_check and still holds its memories.
# Usage: scripts/soak.sh [MINUTES=2] [RATE=0.01] [PROGRAM]
#   PROGRAM defaults to out/test/src/main/ondalink (scripts/test.sh builds it); the
#   helpers come from the same build. Needs Xvfb, xwininfo and rigctl (scripts/setup.sh test).
set -euo pipefail

readonly title="Ondalink --Varnel-- - V14.50.1"
readonly connect_x=$((1120 - 60)) connect_y=18  # " Connecter le Transceiver "
readonly scope_x=626 scope_y=18                 # "Spectre"
readonly vfo_x=185 vfo_y=290                    # the frequency card
readonly deadline_seconds=30
readonly hold_ms=100 unkey_slack_ms=250
readonly ptt_off="FE FE 94 E0 1C 00 00 FD" ptt_on="FE FE 94 E0 1C 00 01 FD"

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
close_window=$build_dir/tests/support/x11_close_window
for helper in "$sim" "$store_settings" "$check_database" "$click" "$close_window"; do
  [ -x "$helper" ] || fail "no $helper (build the whole tree in $build_dir)"
done
for tool in Xvfb xwininfo rigctl; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh test)"; done

scratch=$(mktemp -d)
xvfb_pid= sim_pid= program_pid= rig_pid=
cleanup() {
  exec 8>&- 2>/dev/null || true
  for pid in $rig_pid $program_pid $sim_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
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

"$sim" --log --scope-hz 10 --faults "$rate" --seed 1 </dev/null >"$scratch/sim.out" 2>"$scratch/sim.log" &
sim_pid=$!
wait_until grep -q '^/' "$scratch/sim.out" || fail "ondalink-sim gave no device"
mkdir "$scratch/work" "$scratch/home"
"$store_settings" "$scratch/work" "port_name=$(head -n1 "$scratch/sim.out")" "rigctl_enabled=1" \
  "rigctl_listen=127.0.0.1:$port" >/dev/null
memories_before=$("$check_database" "$scratch/work/memories.db" | awk '$1 == "memories" { print $2 }')
(cd "$scratch/work" && exec env -i HOME="$scratch/home" DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 \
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
rigctl -m 2 -r "127.0.0.1:$port" <"$scratch/rig.in" >"$scratch/rig.out" 2>&1 &
rig_pid=$!
exec 8>"$scratch/rig.in"

alive() { [ -e "/proc/$program_pid" ] && [ "$(process_state "$program_pid")" != Z ]; }
rss_kb() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$program_pid/status"; }
modes=(USB LSB AM CW FM)
keys=0 commands=0 iteration=0 last_hz=0 rss_first_minute= rss_last=
start=$(date +%s)
end=$((start + minutes * 60))
while [ "$(date +%s)" -lt "$end" ]; do
  alive || fail "the program ended during the soak; stderr: $(tail -n 20 "$scratch/stderr")"
  iteration=$((iteration + 1))
  last_hz=$((7000000 + (iteration * 1370) % 300000))
  echo "F $last_hz" >&8
  echo "M ${modes[$((iteration % 5))]} 0" >&8
  echo "L RFPOWER 0.$((iteration % 9 + 1))" >&8
  commands=$((commands + 3))
  if [ $((iteration % 3)) -eq 0 ]; then
    echo "T 1" >&8
    sleep 0.$hold_ms
    echo "T 0" >&8
    keys=$((keys + 1))
  fi
  [ $((iteration % 7)) -eq 0 ] && DISPLAY="$display" "$click" "$vfo_x" "$vfo_y" 4 >/dev/null 2>&1 || true
  [ $((iteration % 25)) -eq 0 ] && DISPLAY="$display" "$click" "$scope_x" "$scope_y" >/dev/null 2>&1 || true
  sleep 0.2
  elapsed=$(($(date +%s) - start))
  if [ "$elapsed" -ge 60 ] && [ -z "$rss_first_minute" ]; then rss_first_minute=$(rss_kb); fi
  if [ "$elapsed" -ge "${next_sample:-0}" ]; then
    rss_samples+=" $(rss_kb)"
    next_sample=$((elapsed + 30))
  fi
done
rss_last=$(rss_kb)
[ -n "$rss_first_minute" ] || rss_first_minute=$rss_last
sleep 1  # the last commands reach the radio
exec 8>&-
wait "$rig_pid" 2>/dev/null || true
rig_pid=

DISPLAY="$display" "$close_window" "$title" || fail "could not ask the window to close"
wait_until program_has_ended || fail "the program did not exit within ${deadline_seconds} s (hung?)"
status=0
wait "$program_pid" || status=$?
program_pid=
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
sim_pid=

# Keys and unkeys as the radio received them: each key's length, from the log's times.
read -r radio_keys longest_hold stray_keys < <(awk -v on="$ptt_on" -v off="$ptt_off" '
  / ms < / {
    t = $1; frame = $0; sub(/^.* ms < /, "", frame); sub(/  \(.*$/, "", frame)
    if (frame == on && key == "") { key = t; keys++ }
    else if (frame == off && key != "") { hold = t - key; if (hold > longest) longest = hold; key = "" }
  }
  END { printf "%d %.0f %d\n", keys, longest, (key != "" ? 1 : 0) }' "$scratch/sim.log")
hz_bcd=$(printf '%010d' "$last_hz" | sed -E 's/(..)(..)(..)(..)(..)/\5 \4 \3 \2 \1/')
last_set_arrived=no
grep -q " ms < FE FE 94 E0 05 $hz_bcd FD" "$scratch/sim.log" && last_set_arrived=yes
database=$("$check_database" "$scratch/work/memories.db" || true)
integrity=$(awk '$1 == "integrity" { print $2 }' <<<"$database")
memories_after=$(awk '$1 == "memories" { print $2 }' <<<"$database")
growth=$((rss_last - rss_first_minute))

verdict() { if [ "$1" = yes ]; then echo pass; else echo FAIL; fi; }
ok_exit=$([ "$status" -eq 0 ] && echo yes || echo no)
ok_memory=$([ "$growth" -lt 1024 ] && echo yes || echo no)
ok_keys=$([ "$radio_keys" -le "$keys" ] && [ "$stray_keys" -eq 0 ] && echo yes || echo no)
ok_hold=$([ "$longest_hold" -le $((hold_ms + unkey_slack_ms)) ] && echo yes || echo no)
ok_db=$([ "$integrity" = ok ] && [ "$memories_after" = "$memories_before" ] && echo yes || echo no)

echo "soak: $minutes min at a fault rate of $rate, $iteration rounds, $commands client commands, $keys keys"
grep '^faults:' "$scratch/sim.log" | sed 's/^/  line: /' || true
echo "  VmRSS every 30 s (kB):$rss_samples"
printf '  %-52s %-28s %s\n' "check" "figure" "result"
printf '  %-52s %-28s %s\n' "no crash or hang; exits with status 0" "exit status $status" "$(verdict "$ok_exit")"
printf '  %-52s %-28s %s\n' "memory after the first minute grows < 1 MB" "$rss_first_minute -> $rss_last kB" "$(verdict "$ok_memory")"
printf '  %-52s %-28s %s\n' "the radio keyed only after a client's key" "$radio_keys keys for $keys asked" "$(verdict "$ok_keys")"
printf '  %-52s %-28s %s\n' "every key ended within hold + ${unkey_slack_ms} ms" "longest $longest_hold ms" "$(verdict "$ok_hold")"
printf '  %-52s %-28s %s\n' "the last frequency set reached the radio" "$last_hz Hz" "$(verdict "$last_set_arrived")"
printf '  %-52s %-28s %s\n' "database sound, memories kept" "integrity $integrity, $memories_after of $memories_before" "$(verdict "$ok_db")"
for v in "$ok_exit" "$ok_memory" "$ok_keys" "$ok_hold" "$last_set_arrived" "$ok_db"; do [ "$v" = yes ] || exit 1; done
