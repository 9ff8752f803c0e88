#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; quiet and
# quick when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libgl-dev libgl1-mesa-dri libstb-dev libimgui-dev
  liblua5.2-dev lua-filesystem-dev libboost-filesystem-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbox2d-dev
  clang libclang-rt-14-dev
  xvfb xauth sox fonts-dejavu-core
  love
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
