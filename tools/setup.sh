#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when they are missing.
# Safe to run again: it only calls apt-get when something is absent.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libbullet-dev libsqlite3-dev libglm-dev libstb-dev
  libtomlplusplus-dev libcli11-dev fonts-dejavu-core
  libegl-dev libgles-dev libegl1-mesa-dev libegl-mesa0 libgl1-mesa-dri libgbm1 mesa-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
