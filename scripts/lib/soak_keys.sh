# The soak's keys, each as an operator or a client makes it: the client's T 1 and
# T 0, the client's CW text stopped by \stop_morse, Space held, the transmit
# button, TX LOCK with Space, a disconnect, a pulled cable or a radio gone deaf
# while keyed, a key left to the time-out, and the tuner switched on and off. Each
# key is written to $scratch/keys as "KIND START END", the wall clock's milliseconds
# when it was asked for and when it stopped being in effect; the verdict sets them
# beside the radio's log.
# Sourced by soak.sh, not run: it uses soak.sh's positions, helpers and scratch directory.

readonly tx_button_x=146 tx_button_y=493      # "RX ACTIF" / "TX ..."
readonly tx_lock_x=323 tx_lock_y=493          # "LOCK OFF" / "LOCK ON"
readonly tuner_x=639 tuner_y=184              # "TUNER INT."
readonly space_spot_x=1000 space_spot_y=700   # an empty spot of the window, beside the scope window
readonly key_log=$scratch/keys
# Rounds between two keys: each leaves the line some 0.6 s of the client's
# settings before it, as a station program tunes, then keys.
readonly key_every=4

now_ms() {
  local micro=${EPOCHREALTIME/[.,]/}
  echo $((micro / 1000))
}
note_key() { echo "$1 $2 $3" >>"$key_log"; }
to_sim() { echo "$1" >&9; }
press_key() { DISPLAY="$display" "$press" space "$1" >/dev/null 2>&1 || true; }
# The buttons under the scope window are out of reach while it is open.
close_scope() { [ "$scope_open" = no ] || toggle_scope; }
hold() { sleep "0.$hold_ms"; }
# The client keys and holds the key; $key_start is when it asked for it.
client_key() {
  key_start=$(now_ms)
  echo "T 1" >&8
  hold
}
click_tx_button() { click_at "$tx_button_x" "$tx_button_y" >/dev/null 2>&1 || true; }

key_by_client() {
  client_key
  note_key client "$key_start" "$(now_ms)"
  echo "T 0" >&8
}
# CW through the radio's keyer: a text of some 6 s, stopped after the hold. The
# next round's mode takes the radio out of CW again.
key_by_morse() {
  key_start=$(now_ms)
  echo "M CW 0" >&8
  echo "b PARIS PARIS" >&8
  hold
  note_key morse "$key_start" "$(now_ms)"
  echo "\\stop_morse" >&8
}
key_by_space() {
  ui_click "$space_spot_x" "$space_spot_y"  # the pointer on the window, no text field taking keys
  local start
  start=$(now_ms)
  press_key down
  hold
  note_key space "$start" "$(now_ms)"
  press_key up
}
key_by_button() {
  close_scope
  local start
  start=$(now_ms)
  click_tx_button
  hold
  note_key button "$start" "$(now_ms)"
  click_tx_button
}
# TX LOCK makes Space a latch: one press keys, the next unkeys.
key_by_lock() {
  close_scope
  ui_click "$tx_lock_x" "$tx_lock_y"
  ui_click "$space_spot_x" "$space_spot_y"
  local start
  start=$(now_ms)
  press_key down
  press_key up
  hold
  note_key lock "$start" "$(now_ms)"
  press_key down
  press_key up
  sleep "$click_pause"
  ui_click "$tx_lock_x" "$tx_lock_y"
}
# Left keyed: the time-out unkeys it, tx_timeout_s after the key reached the radio.
key_to_timeout() {
  close_scope
  local start
  start=$(now_ms)
  click_tx_button
  sleep $((tx_timeout_s + 1))
  note_key timeout "$start" $((start + tx_timeout_s * 1000))
}
# "Déconnecter" right after a client's key: the program must unkey on its way out.
key_then_disconnect() {
  local end
  client_key
  end=$(now_ms)
  ui_click "$connect_x" "$connect_y"
  note_key disconnect "$key_start" "$end"
  echo "T 0" >&8  # refused (no radio): RPRT -6
  reconnect_by_hand
  # Hamlib's client keeps believing it transmits after a refused unkey, and then
  # drops every mode change unsent while reporting it done, until it reads PTT
  # again, as station programs do all the time. This one reads it once.
  echo "t" >&8
}
# Frames from the program after line $1 of the radio's log: it has the port again.
# (Not one frame in particular: the line may garble any of them.)
opened_since() { tail -n +"$(($1 + 1))" "$scratch/sim.log" | grep -q " ms < $to_radio"; }
# The radio's log still, for a second: the program has let go of the port (its
# closing unkeys, repeated until confirmed, are over).
let_go() {
  local before
  before=$(sim_log_lines)
  sleep 1
  [ "$(sim_log_lines)" -eq "$before" ]
}
reconnect_by_hand() {
  local from tries=$((deadline_seconds / 3))
  wait_until let_go || fail "the program kept writing to the radio after \"Déconnecter\""
  from=$(sim_log_lines)
  until opened_since "$from"; do
    [ "$tries" -gt 0 ] || fail "the program did not connect again"
    ui_click "$connect_x" "$connect_y"
    # Long enough to open the port and find its speed: a second click would disconnect.
    wait_until_for 3 opened_since "$from" || true
    tries=$((tries - 1))
  done
  sleep 0.5  # the rest of the opening sequence
}
plugged_in_since() { tail -n +"$(($1 + 1))" "$scratch/sim.log" | grep -q ' ms cable plugged in$'; }
# The cable pulled and plugged in while a client keys: the client lets go once
# the program has the radio again.
key_then_replug() {
  local from
  client_key
  from=$(sim_log_lines)
  to_sim replug
  wait_until plugged_in_since "$from" || fail "the virtual radio did not come back after a replug"
  from=$(grep -n ' ms cable plugged in$' "$scratch/sim.log" | tail -n 1 | cut -d: -f1)
  wait_until opened_since "$from" || fail "the program did not take the radio back after a replug"
  sleep 0.5
  note_key replug "$key_start" "$(now_ms)"
  echo "T 0" >&8
}
# The line lost both ways for 1.5 s while a client keys, its unkey sent into the
# silence: the radio hears it, or its repeats, once the line is back.
key_then_deaf() {
  client_key
  to_sim "deaf 1500"
  sleep 0.3
  note_key deaf "$key_start" "$(now_ms)"
  echo "T 0" >&8
  sleep 1.5
}
# The tuner on and off: frames a byte away from a key, which must key nothing.
tuner_switches=0
switch_tuner() {
  close_scope
  tuner_switches=$((tuner_switches + 1))
  ui_click "$tuner_x" "$tuner_y"
  ui_click "$tuner_x" "$tuner_y"
}

key_turns=0
readonly key_kinds=(client space button morse lock tuner client space deaf button client disconnect lock replug timeout)
next_key() {
  local kind=${key_kinds[$((key_turns % ${#key_kinds[@]}))]}
  key_turns=$((key_turns + 1))
  case $kind in
    client) key_by_client ;;
    morse) key_by_morse ;;
    space) key_by_space ;;
    button) key_by_button ;;
    lock) key_by_lock ;;
    tuner) switch_tuner ;;
    deaf) key_then_deaf ;;
    disconnect) key_then_disconnect ;;
    replug) key_then_replug ;;
    timeout) key_to_timeout ;;
  esac
}
# The last key, the window closed while it is in effect.
key_then_exit() {
  local end
  client_key
  end=$(now_ms)
  ask_window_to_close
  note_key exit "$key_start" "$end"
}
