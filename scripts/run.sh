#!/usr/bin/env bash
# Installs what is missing, builds Ondalink and starts it in the current directory
# (its memories.db and info.txt live there). Extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/out/app" -G Ninja -DONDALINK_BUILD_TESTS=OFF -DONDALINK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/out/app" --target ondalink ondalink-sim
exec "$root/out/app/src/main/ondalink" "$@"
