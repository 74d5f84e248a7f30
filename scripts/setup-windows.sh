#!/usr/bin/env bash
# What the Windows cross-build and its runs under Wine need: Debian's mingw-w64 and Wine, and static
# MinGW builds of libpng and libjpeg (Debian ships zlib for MinGW but not these two, and its JUCE has
# no bundled copy), built from Debian's own source packages. Idempotent; runs as root.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
empreinte="$(sha1sum "$racine/scripts/setup-windows.sh" | cut -c1-12)"
prefixe=/usr/local/x86_64-w64-mingw32
temoin="$prefixe/share/vexalune/bibliotheques"

paquets=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libz-mingw-w64-dev
  wine wine64
  dpkg-dev
)

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if [ "${#manquants[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

# Both libraries as the source packages of this Debian release give them, Debian's patches applied.
sources=(libpng1.6 libjpeg-turbo)
if [ -f "$temoin" ] && [ "$(cat "$temoin")" = "${sources[*]} $empreinte" ]; then
  exit 0
fi

if ! apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package:'; then
  # Source entries for the same archive as the binary ones.
  . /etc/os-release
  $SUDO tee /etc/apt/sources.list.d/vexalune-sources.sources >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME} ${VERSION_CODENAME}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $SUDO apt-get update -qq
fi

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
cd "$travail"
apt-get source -qq "${sources[@]}" >/dev/null 2>&1 || apt-get source "${sources[@]}"

chaine="$racine/cmake/mingw-w64.cmake"
construire() {
  local dossier="$1"
  shift
  cmake -S "$dossier" -B "$dossier/construction" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$chaine" -DCMAKE_INSTALL_PREFIX="$prefixe" -DCMAKE_POSITION_INDEPENDENT_CODE=ON -Wno-dev "$@" >/dev/null
  cmake --build "$dossier/construction" -j"$(nproc)" >/dev/null
  $SUDO cmake --install "$dossier/construction" >/dev/null
}

# No SIMD (it needs nasm) and no TurboJPEG API: JUCE uses the classic libjpeg 6b interface.
jpeg="$(ls -d libjpeg-turbo-*/)"
construire "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE reads the library's internal declarations too, as Debian's own libjpeg-dev installs them.
$SUDO install -m 644 "$jpeg/jpegint.h" "$prefixe/include/"
# JUCE includes the library inside a namespace after windows.h: "boolean" (unsigned char, as Windows has it)
# must be declared there too, not only when rpcndr.h has not been read.
$SUDO sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$prefixe/include/jconfig.h"
construire "$(ls -d libpng1.6-*/)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

$SUDO mkdir -p "$(dirname "$temoin")"
echo "${sources[*]} $empreinte" | $SUDO tee "$temoin" >/dev/null
echo "MinGW libpng and libjpeg installed in $prefixe"
