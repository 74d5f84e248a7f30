#!/usr/bin/env bash
# Builds the plug-in and the host tool, installs the bundle where Linux hosts look for VST3 plug-ins,
# then renders a generated demo signal through the installed bundle and prints what the host sees.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target Vexalune_VST3 vexalune_hote
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vexalune.vst3"
cp -r build/Vexalune_artefacts/Release/VST3/Vexalune.vst3 "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Vexalune.vst3"

hote=build/outils/hote/vexalune_hote_artefacts/Release/vexalune_hote
demo=build/demo
mkdir -p "$demo"

echo
echo "== Demo signal: 110 Hz and 2.5 kHz sines with a little noise, 3 s"
"$hote" --signal "sinus:110:-18+sinus:2500:-24+bruit:-48" --duree 3 --generer "$demo/entree.wav"

echo
echo "== The installed bundle in a headless host: pan to L 40, linear phase"
"$hote" "$HOME/.vst3/Vexalune.vst3" --signal "$demo/entree.wav" \
  --identite --regler "Pan=-40" --regler "Phase=Linear Phase" --parametres --latence \
  --rendre "$demo/sortie.wav"

echo
echo "Rendered: $demo/sortie.wav (input $demo/entree.wav)"
