#!/usr/bin/env bash
# Builds the plug-in and installs the bundle where Linux hosts look for VST3 plug-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target Vexalune_VST3
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vexalune.vst3"
cp -r build/Vexalune_artefacts/Release/VST3/Vexalune.vst3 "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Vexalune.vst3"
