#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the tool.
# --hardening adds what CI's hardening needs: clang and its libFuzzer and
# sanitizer runtimes (tools/fuzz.sh, tools/sanitize.sh).
set -euo pipefail
hardening=0
[ "${1:-}" = --hardening ] && hardening=1
packages=(build-essential cmake qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libgl-dev
          fontconfig fonts-dejavu-core
          dpkg-dev file appstream desktop-file-utils)
# The window's font (Noto Sans) and Qt's own Russian texts.
packages+=(fonts-noto-core qt6-translations-l10n)
# udev's announcements let the port list follow devices plugged in and out.
packages+=(pkg-config libudev-dev)
# The log stamp tests read a real zone (Europe/Berlin); container images may lack it.
packages+=(tzdata)
# tools/bench-window.sh runs the window on a virtual X display.
packages+=(xvfb xauth)
if [ "$hardening" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
