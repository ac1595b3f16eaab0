#!/usr/bin/env bash
# Installs every system package the game needs to build, run and test.
# Idempotent: packages already present are skipped; apt-get update runs only
# when something is missing.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev xvfb xauth python3-glad
  libstb-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev libsimdjson-dev
  libcurl4-openssl-dev libcpp-httplib-dev libcli11-dev libspdlog-dev libfmt-dev
  libglm-dev fonts-dejavu-core famfamfam-flag-png
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
