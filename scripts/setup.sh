#!/usr/bin/env bash
# Installs the Debian packages Ondalink needs to build, run and test.
# Usage: scripts/setup.sh [run|test|package|dev|peers]   (default: run)
# Only missing packages are installed; a second call does nothing.
set -euo pipefail

purpose="${1:-run}"

build_packages=(
  cmake ninja-build g++ pkg-config
  libimgui-dev libglfw3-dev libgl-dev libx11-dev libstb-dev
  libsqlite3-dev libserialport-dev libcurl4-openssl-dev
  libfontconfig-dev libfreetype-dev
  portaudio19-dev libopusenc-dev libopus-dev libsndfile1-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-symbola
  librsvg2-bin
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 libxtst-dev
  clang libclang-rt-14-dev
  libhamlib-utils x11-utils
  desktop-file-utils
  pulseaudio libasound2-plugins
)
# What CPack's Debian generator calls to build the .deb and find its library dependencies.
package_packages=(dpkg-dev file)
dev_packages=(imagemagick x11-xserver-utils xdotool)
# The station programs scripts/check_station_programs.sh shares the radio with,
# and what it drives them with: WSJT-X's and fldigi's own packages, xdotool for
# their windows and Xvfb's run-time (from the test list); and the other control
# programs for the IC-7300 that scripts/compare_peers.sh and
# scripts/measure_iconified.sh measure Ondalink beside.
peers_packages=(wsjtx fldigi flrig wfview xdotool python3)

packages=("${build_packages[@]}")
case "$purpose" in
  run) ;;
  test) packages+=("${test_packages[@]}" "${package_packages[@]}") ;;
  package) packages+=("${package_packages[@]}") ;;
  dev) packages+=("${test_packages[@]}" "${package_packages[@]}" "${dev_packages[@]}") ;;
  peers) packages+=("${test_packages[@]}" "${peers_packages[@]}") ;;
  *) echo "usage: $0 [run|test|package|dev|peers]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing packages (${missing[*]}) and neither root nor sudo available." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
