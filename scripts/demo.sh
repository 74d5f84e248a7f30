#!/usr/bin/env bash
# Builds the plug-in and the host tool, installs the bundle where Linux hosts look for VST3 plug-ins,
# then renders a generated demo signal through the installed bundle and prints what the host sees.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"${VEXALUNE_JOBS:-$(nproc)}" --target Vexalune_VST3 vexalune_hote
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
echo "== The installed bundle in a headless host: identity, buses and parameters"
"$hote" "$HOME/.vst3/Vexalune.vst3" --identite --bus --parametres

echo
# One channel-strip setting for both renders.
reglage=(--regler "Low Cut=80" --regler "Bell 1 Freq=110" --regler "Bell 1 Gain=-6" --regler "High Shelf Gain=4"
         --regler "Comp=On" --regler "Threshold=-30" --regler "Ratio=4" --regler "Pan=-40")

echo "== Channel strip: low cut 80 Hz, bell 1 -6 dB at 110 Hz, high shelf +4 dB, compressor on, pan L 40"
"$hote" "$HOME/.vst3/Vexalune.vst3" --signal "$demo/entree.wav" "${reglage[@]}" \
  --latence --rendre "$demo/sortie.wav"

echo
echo "== The same setting in linear phase: the host is told the latency, the curve is the same"
"$hote" "$HOME/.vst3/Vexalune.vst3" --signal "$demo/entree.wav" "${reglage[@]}" \
  --regler "Phase=Linear Phase" --latence --rendre "$demo/sortie-phase-lineaire.wav"

echo
echo "Rendered: $demo/sortie.wav and $demo/sortie-phase-lineaire.wav (input $demo/entree.wav)"

echo
echo "== The installed bundle's editor in a window on a virtual display, a picture in each theme"
bash scripts/images-editeur.sh "$demo" "$HOME/.vst3/Vexalune.vst3"
