#!/usr/bin/env bash
# The one list of system packages the game, its tests and its benchmarks need.
# Installs only what is missing, so a second run costs a dpkg query and nothing else.
set -euo pipefail

PACKAGES=(
    cmake ninja-build ccache pkg-config g++
    libsdl2-dev libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libepoxy-dev
    libglm-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev libstb-dev libcli11-dev libfmt-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev fonts-dejavu-core
    # The fuzz targets ./test runs: about 45 MB to fetch, a 3-minute build on two cores, a minute of fuzzing.
    clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
