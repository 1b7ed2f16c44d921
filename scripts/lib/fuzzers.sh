# Every libFuzzer target, for scripts/fuzz.sh and scripts/test.sh: sourced, not run.
# Each entry: its name, the fuzzer in the fuzz build, its seeds in the repository,
# and its own options.
fuzzers=(
  "civ tests/comm/fuzz/civ_frame_fuzzer tests/comm/fuzz/seeds"
  "sweep tests/comm/fuzz/sweep_fuzzer tests/comm/fuzz/sweep_seeds -max_len=4096"
  "rigctl tests/net/rigctl/fuzz/rigctl_line_fuzzer tests/net/rigctl/fuzz/seeds -max_len=2048"
  "schedule_text tests/database/fuzz/schedule_text_fuzzer tests/database/fuzz/seeds/schedule_text"
  "memories_backup tests/database/fuzz/memories_backup_fuzzer tests/database/fuzz/seeds/memories_backup"
  "settings_backup tests/database/fuzz/settings_backup_fuzzer tests/database/fuzz/seeds/settings_backup"
  "schedule_backup tests/database/fuzz/schedule_backup_fuzzer tests/database/fuzz/seeds/schedule_backup"
  "settings_value tests/app/fuzz/settings_value_fuzzer tests/app/fuzz/seeds"
)
