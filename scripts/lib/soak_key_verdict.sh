# The soak's keys judged by time: the keys asked ($scratch/keys, wall-clock
# milliseconds) set beside the transmissions the radio logged (milliseconds since
# its start, whose wall clock it logs first), whatever frame keyed or unkeyed it.
#   - every transmission must start inside a key in effect (up to the line's
#     latency after its end: a key frame written just before the unkey) and end
#     within $unkey_slack_ms of that key's end. CI-V frames carry no checksum: a
#     bit flipped on the way in can turn an unkey (1C 00 00) into a key (1C 00 01),
#     which no program can prevent; such a transmission, begun by a frame the line
#     changed (the radio logs it in the same instant), is counted apart and must be
#     ended by the program within $unkey_slack_ms; a key left to the time-out ends
#     tx_timeout_s after it reached the radio; one whose end fell while the radio
#     was deaf ends when the radio hears again;
#   - every key reached the radio within $key_start_ms of being asked, save one
#     whose way the line faulted, either way, while it waited or just before (the
#     radio's log says when): a key lost goes again while it is held, a key waits
#     for the settings asked before it, whose lost answers are waited for and
#     whose frames go again, and an unkey asked first cancels it.
# Sourced by soak_verdict.sh, not run.

readonly line_latency_ms=50
# A setting's attempts while its answers are lost (three of 60 ms), which a key
# asked meanwhile waits for.
readonly fault_reach_ms=250
wall_zero=$(awk '/ ms wall clock / { print $5; exit }' "$scratch/sim.log")
[ -n "$wall_zero" ] || fail "the radio's log has no wall clock"
touch "$key_log"
read -r keys transmissions outside overran longest_end worst_over_from started_on_time started_late \
  longest_start never_started longest_end_kind unexplained_starts line_made longest_line_made < <(awk -v wall_zero="$wall_zero" \
  -v slack="$unkey_slack_ms" -v latency="$line_latency_ms" -v on_time="$key_start_ms" -v reach="$fault_reach_ms" \
  -v timeout_ms=$((tx_timeout_s * 1000)) '
  NR == FNR { n++; kind[n] = $1; start[n] = $2 - wall_zero; end[n] = $3 - wall_zero; next }
  / ms line: bytes changed on the way in$/ { inbound[++inbounds] = $1 }
  / ms line: (bytes changed on the way in|an answer changed on the way out)$/ { faulted[++faults] = $1; next }
  / ms deaf for / { deaf++; deaf_from[deaf] = $1; deaf_to[deaf] = $1 + $5; next }
  / ms transmit on$/ { on = $1; next }
  / ms transmit off$/ && on != "" { t++; tx_on[t] = on; tx_off[t] = $1; on = ""; next }
  # The end of key i for a transmission that started at `from`.
  function key_end(i, from,   e, d) {
    e = end[i]
    if (kind[i] == "timeout") e = from + timeout_ms
    for (d = 1; d <= deaf; d++) if (deaf_from[d] <= e && deaf_to[d] > e && deaf_to[d] > start[i]) e = deaf_to[d]
    return e
  }
  function changed_on_the_way_in(from, to,   f) {
    for (f = 1; f <= inbounds; f++) if (inbound[f] >= from && inbound[f] <= to) return 1
    return 0
  }
  function line_faulted(from, to,   f) {
    for (f = 1; f <= faults; f++) if (faulted[f] >= from && faulted[f] <= to) return 1
    return 0
  }
  END {
    if (on != "") { t++; tx_on[t] = on; tx_off[t] = 1e15 }  # still transmitting at the end
    longest = -1e9; worst_from = 0
    for (x = 1; x <= t; x++) {
      k = 0
      for (i = 1; i <= n && !k; i++) if (tx_on[x] >= start[i] - 5 && tx_on[x] <= end[i] + latency) k = i
      if (!k) {
        # Keyed by a frame the line changed on its way in, logged with it.
        if (changed_on_the_way_in(tx_on[x] - 5, tx_on[x])) {
          line_made++
          if (tx_off[x] - tx_on[x] > line_made_longest) line_made_longest = tx_off[x] - tx_on[x]
          if (tx_off[x] - tx_on[x] > slack) over++
        } else {
          outside++
        }
        continue
      }
      after = tx_off[x] - key_end(k, tx_on[x])
      if (after > longest) { longest = after; worst_from = tx_on[x]; worst_kind = kind[k] }
      if (after > slack) over++
      if (!(k in first_on)) first_on[k] = tx_on[x]
    }
    late_longest = 0
    for (i = 1; i <= n; i++) {
      if (!(i in first_on)) {
        never++
        if (!line_faulted(start[i] - reach, end[i] + latency)) unexplained++
        continue
      }
      delay = first_on[i] - start[i]
      if (delay <= on_time) in_time++
      else {
        late++
        if (!line_faulted(start[i] - reach, first_on[i])) unexplained++
      }
      if (delay > late_longest) late_longest = delay
    }
    printf "%d %d %d %d %.0f %.0f %d %d %.0f %d %s %d %d %.0f\n", n, t, outside, over, (t ? longest : 0), worst_from,
      in_time, late, late_longest, never, (worst_kind == "" ? "-" : worst_kind), unexplained, line_made,
      line_made_longest
  }' "$key_log" "$scratch/sim.log")
ok_inside=$([ "$transmissions" -gt 0 ] && [ "$outside" -eq 0 ] && echo yes || echo no)
ok_ended=$([ "$overran" -eq 0 ] && echo yes || echo no)
ok_started=$([ "$unexplained_starts" -eq 0 ] && echo yes || echo no)
key_kinds_asked=$(awk '{ count[$1]++ } END { for (k in count) printf " %s %d", k, count[k] }' "$key_log")
