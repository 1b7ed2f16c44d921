# flrig, another control program for the IC-7300, run on a virtual radio for the
# scripts that measure Ondalink beside it. Sourced after station.sh, not run; needs
# flrig (scripts/setup.sh peers).

readonly flrig_title="flrig IC-7300"
readonly flrig_s_meter_poll="FE FE 94 E0 15 02 FD"

flrig_s_meter_polls() { grep -c " ms < $flrig_s_meter_poll\$" "$run_dir/sim.log" || true; }
flrig_polling() { [ "$(flrig_s_meter_polls)" -ge 3 ]; }
flrig_window_is_viewable() { xwininfo -display "$display" -name "$flrig_title" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Starts flrig with its IC-7300 driver on the radio's port ($device): the rig, port,
# speed and CI-V address are in the preferences of a private HOME in $run_dir, so it
# opens the port at once with no set-up dialog. Sets $program_pid.
start_flrig() {
  mkdir -p "$run_dir/home/.flrig"
  ln -s "$device" "$run_dir/ttyUSB-sim"
  printf '; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: flrig\n\n[.]\n\n%s\n' \
    "xcvr_name:IC-7300" >"$run_dir/home/.flrig/flrig.prefs"
  # comm_baudrate is an index in flrig's list of speeds: 9 is 115200. civadr 148 is 0x94.
  # The virtual radio does not echo what it hears, so neither should flrig expect it.
  printf '; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: IC-7300\n\n[.]\n\n%s\n' \
    "version:1.4.7" "xcvr_serial_port:$run_dir/ttyUSB-sim" "comm_baudrate:9" "comm_echo:0" "civadr:148" \
    >"$run_dir/home/.flrig/IC-7300.prefs"
  launch "$run_dir" "$(command -v flrig)"
  wait_until flrig_window_is_viewable || fail "no window titled \"$flrig_title\"; stderr: $(cat "$run_dir/stderr")"
  wait_until flrig_polling ||
    fail "flrig does not poll the S-meter; the radio heard: $(tail -n 20 "$run_dir/sim.log")"
}

stop_flrig() {
  stop "$program_pid" TERM
  program_pid=
}
