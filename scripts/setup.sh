#!/usr/bin/env bash
# Installs the Debian packages the program needs (when missing), then
# configures and builds it in ./build. Run as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
    g++ cmake make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-webengine-dev libgl-dev
    libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-videoio-dev
    libzbar-dev libgumbo-dev libbenchmark-dev libzip-dev libdeflate-dev libjpeg-dev libqt6sql6-sqlite
    clang libclang-rt-14-dev
    qt6-translations-l10n
    xvfb xauth fonts-dejavu-core
    dpkg-dev file appstream shared-mime-info lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# TH_WERROR=ON in the environment makes every warning in the project's own
# code an error (CI sets it).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTH_WERROR="${TH_WERROR:-OFF}" "$@"
cmake --build build -j "$(nproc)"
