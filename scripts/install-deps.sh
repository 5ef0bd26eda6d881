#!/bin/sh
# Installs the Debian packages the build, tests and benchmarks use, and only
# those, skipping the ones already present. Runs as root or through sudo.
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev llvm-14 clang-format python3
  libgtest-dev libgmock-dev libbenchmark-dev libqalculate-dev
  libgmp-dev libmpfr-dev libflint-arb-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev libqt6opengl6-dev
  fonts-liberation fonts-dejavu-core fontconfig
  xvfb xdotool xclip trayer libxcb1-dev
  units
  libcurl4-openssl-dev libpugixml-dev libboost-dev zlib1g-dev openssl
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl hicolor-icon-theme
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
