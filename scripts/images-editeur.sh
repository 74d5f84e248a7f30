#!/usr/bin/env bash
# Pictures of the editor, one per theme, taken through the built bundle: the host tool opens the plug-in's
# editor in a real window on a private virtual display while a demo signal plays through a channel-strip
# setting (a dynamic bell among them), and grabs the screen. Writes DOSSIER/editeur-sombre.png and
# DOSSIER/editeur-clair.png.
#   bash scripts/images-editeur.sh [DOSSIER [BUNDLE]]     (DOSSIER: docs, BUNDLE: the one in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
dossier="${1:-docs}"
bundle="${2:-build/Vexalune_artefacts/Release/VST3/Vexalune.vst3}"
hote=build/outils/hote/vexalune_hote_artefacts/Release/vexalune_hote

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)" --target Vexalune_VST3 vexalune_hote > /dev/null
mkdir -p "$dossier"

for theme in sombre clair; do
  # Four seconds of playing fill the spectrum and set the meters; the grab comes near the end.
  "$hote" "$bundle" --port-reseau libre --xvfb --theme "$theme" \
    --signal "sinus:110:-14+sinus:220:-24+sinus:2500:-26+bruit:-38" --duree 3 \
    --regler "Low Cut=60" --regler "Bell 1 Freq=110" --regler "Bell 1 Gain=-6" --regler "Bell 1 Dynamic=On" \
    --regler "Bell 1 Threshold=-18" --regler "Bell 2 Freq=2500" \
    --regler "Bell 2 Gain=3" --regler "High Shelf Gain=4" \
    --regler "Comp=On" --regler "Threshold=-30" --regler "Ratio=4" \
    --fenetre 4 --capture-a "3.6:$dossier/editeur-$theme.png" | grep -E "capture|erreur|ouverte"
done
echo "Pictures: $dossier/editeur-sombre.png and $dossier/editeur-clair.png"
