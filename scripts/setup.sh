#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Idempotent.
set -euo pipefail

paquets=(
  build-essential cmake ninja-build pkg-config ccache git clang-format
  juce-modules-source
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxcomposite-dev libxext-dev libgl-dev libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libebur128-dev
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core fontconfig-config
  ardour
  xvfb xauth libxtst-dev libglib2.0-bin gsettings-desktop-schemas
)

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done

if [ "${#manquants[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

# The Windows cross-build and Wine.
bash "$(dirname "$0")/setup-windows.sh"
