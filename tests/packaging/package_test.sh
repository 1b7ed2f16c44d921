#!/usr/bin/env bash
# Builds the Debian package from a built tree into a temporary directory and
# inspects it: fields, dependencies, files, the desktop entry, the icons, and the
# packaged program itself.
# Usage: package_test.sh BUILD_DIR VERSION   (exit 77: a tool is missing, the test is skipped)
set -euo pipefail
build=$1
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate file objdump; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup.sh test installs it)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
}
deb="$work/out/ondalink_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$work/out")" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = ondalink ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

# Depends as one package name a line, without versions or alternatives.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ +//; s/ *[(|].*//')
echo "Depends: $(field Depends)"
declares() { grep -qxF "$1" <<<"$depends"; }
for package in libglfw3 libsqlite3-0 libserialport0 libcurl4 libfontconfig1 libfreetype6 libgl1 \
  fonts-dejavu-core fonts-dejavu-extra fonts-symbola; do
  declares "$package" || fail "Depends lacks $package"
done

listing=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/ondalink ./usr/bin/ondalink-sim ./usr/share/applications/ondalink.desktop \
  ./usr/share/icons/hicolor/scalable/apps/ondalink.svg; do
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done

root="$work/root"
dpkg-deb --extract "$deb" "$root"
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/ondalink.png"
  file --brief "$png" | grep -q "PNG image data, $size x $size," || fail "$png: $(file --brief "$png" 2>&1)"
done

desktop="$root/usr/share/applications/ondalink.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
problems=$(grep -v ': hint: ' <<<"$report" || true)
[ -z "$problems" ] || fail "desktop-file-validate: $problems"
grep -qxF 'Exec=ondalink --data-dir xdg' "$desktop" || fail "the menu does not start the program with --data-dir xdg"
grep -qxF 'Icon=ondalink' "$desktop" || fail "the desktop entry does not name the icon"
grep -qE '^Categories=(.*;)?HamRadio;(.*;)?Utility;' "$desktop" || fail "Categories: $(grep ^Categories= "$desktop")"

# The installed package holding a library; with merged /usr, ldd may name it under /lib.
owner_of() {
  local candidate found
  for candidate in "$1" "/usr$1" "$(readlink -f "$1")"; do
    found=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
    if [ -n "$found" ]; then
      echo "$found"
      return
    fi
  done
}

# Every library a packaged program links comes from a package it depends on.
for program in "$root/usr/bin/ondalink" "$root/usr/bin/ondalink-sim"; do
  for library in $(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(ldd "$program" | awk -v lib="$library" '$1 == lib {print $3}')
    [ -n "$path" ] || { fail "$(basename "$program"): $library not found"; continue; }
    owner=$(owner_of "$path")
    declares "$owner" || fail "$(basename "$program") links $library of $owner, not in Depends"
  done
done

printed=$("$root/usr/bin/ondalink" --version) || fail "the packaged ondalink --version failed"
[ "$printed" = "ondalink $version" ] || fail "the packaged ondalink --version prints: $printed"

[ "$failures" -eq 0 ] || exit 1
echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes"
