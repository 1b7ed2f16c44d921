# Shared by the measurement scripts: sourced, not run. Expects $scratch (a private
# directory), $deadline_seconds and $program; sets $title, $display and $xvfb_pid.

# The window's title carries the program's version.
title="Ondalink --Varnel-- - V$("$program" --version | cut -d' ' -f2)"

# Fields after "(comm)" in /proc/PID/stat, which is safe even if comm had spaces.
stat_fields() { local stat; stat=$(<"/proc/$1/stat") || return 1; echo "${stat##*) }"; }
process_state() { local fields; fields=$(stat_fields "$1") || return 1; echo "${fields%% *}"; }
cpu_ticks() {
  local -a fields
  read -r -a fields <<<"$(stat_fields "$1")"
  echo $((fields[11] + fields[12]))  # utime and stime, fields 14 and 15
}
# Polls a command ten times a second until it succeeds or the deadline passes.
wait_until() {
  local tries=$((deadline_seconds * 10))
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
has_display_number() { grep -q '^[0-9]' "$scratch/display" 2>/dev/null; }
window_is_viewable() { xwininfo -display "$display" -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Bash reaps its children by itself, so an ended program may already be gone from /proc.
program_has_ended() { [ ! -e "/proc/$program_pid" ] || [ "$(process_state "$program_pid" 2>/dev/null)" = Z ]; }

# Starts a private Xvfb server; it writes its display number to descriptor 3 once
# it accepts connections.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac -noreset \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until has_display_number || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  display=":$(head -n1 "$scratch/display")"
}
