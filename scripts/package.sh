#!/usr/bin/env bash
# Installs what is missing, builds Ondalink in Release into out/package and makes
# its Debian package there; prints the package's path.
#   sudo apt install ./out/package/ondalink_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/out/package"

"$root/scripts/setup.sh" package
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DONDALINK_BUILD_TESTS=OFF -DONDALINK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target ondalink ondalink-sim ondalink_icons
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
version="$(sed -nE 's/^set\(CPACK_PACKAGE_VERSION "([^"]*)"\)$/\1/p' "$build/CPackConfig.cmake")"
deb="$build/ondalink_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "cpack did not make $deb" >&2; exit 1; }
echo "$deb"
