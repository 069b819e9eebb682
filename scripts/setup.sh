#!/usr/bin/env bash
# Installs everything the builds and tests need from Debian's packages.
# Safe to run more than once.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=
[ "$(id -u)" = 0 ] || SUDO=sudo

# mingw-w64 twice: the shipped programs are built with the win32 thread
# model (they must load on Windows 2000), the test programs with the posix one.
pkgs=(cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
      g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
      g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
      mingw-w64-i686-dev mingw-w64-x86-64-dev
      wine wine64 xvfb xdotool x11-utils imagemagick locales fonts-wqy-zenhei fonts-arphic-uming file python3
      nsis)

missing=()
for p in "${pkgs[@]}" wine32:i386; do
  LC_ALL=C dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ! LC_ALL=C dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends $(printf '%s\n' "${missing[@]}" | sort -u)
fi

if ! LC_ALL=C locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  $SUDO sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
echo "setup: done"
