#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet: Debian packages, then npm packages.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build pkg-config g++ make clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libcurl4-openssl-dev libsodium-dev
  libbrotli-dev libsqlite3-dev libxml2-dev nlohmann-json3-dev libfmt-dev libboost-dev libicu-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev emscripten nodejs npm
  xvfb xdotool webkit2gtk-driver minisign openssl locales time curl
  librsvg2-bin lintian desktop-file-utils dpkg-dev file openbox wmctrl x11-utils libx11-dev libxext-dev binaryen bash-completion
  xclip dbus-daemon libglib2.0-bin units appstream systemd libmicrohttpd-dev nginx wrk libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
# A newer Node.js than Debian's may already stand in for the nodejs/npm packages.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
read -r -a missing <<<"${missing[*]}"

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

stamp=node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
fi
