#!/usr/bin/env bash
# What the open editor costs: the host tool plays a signal through a built bundle for SECONDES at real-time
# pace on a private virtual display, once without the window (--jouer) and once with the editor open in a
# real window (--fenetre), and reads the processor time of its own process and of the display server over
# those seconds. The editor's cost is the difference. Each signal is measured ESSAIS times, the two runs
# taking turns; the lowest of each is kept.
#   bash benchmarks/hote/cout-editeur.sh [BUNDLE [SECONDES [ESSAIS]]]
# BUNDLE: build/Vexalune_artefacts/Release/VST3/Vexalune.vst3; SECONDES: 10; ESSAIS: 3. The host tool is the one
# in build/ (HOTE=... to use another). On a shared machine CHARGE_MAX=N waits, before each run and at most
# ATTENTE_MAX seconds (300), for the 1-minute load average to fall below N: a loaded machine inflates every
# processor time, the window's more than the rest.
set -euo pipefail
cd "$(dirname "$0")/../.."
bundle="${1:-build/Vexalune_artefacts/Release/VST3/Vexalune.vst3}"
secondes="${2:-10}"
essais="${3:-3}"
hote="${HOTE:-build/outils/hote/vexalune_hote_artefacts/Release/vexalune_hote}"
[[ -x "$hote" ]] || { echo "no host tool at $hote (build the target vexalune_hote)" >&2; exit 1; }
[[ -d "$bundle" ]] || { echo "no bundle at $bundle" >&2; exit 1; }

charge_max="${CHARGE_MAX:-0}"
attente_max="${ATTENTE_MAX:-300}"
attendre_calme() {
  local debut=$SECONDS
  while awk -v max="$charge_max" '{ exit !(max > 0 && $1 >= max) }' /proc/loadavg \
        && (( SECONDS - debut < attente_max )); do
    sleep 5
  done
}

# Seconds of processor time, display server included, that a run prints for its real-time part.
mesurer() {
  attendre_calme
  local signal="$1" action="$2"
  "$hote" "$bundle" --port-reseau libre --xvfb --theme sombre --signal "$signal" "$action" "$secondes" \
    | sed -n -E 's/^(.*: )?processeur:? ([0-9.]+) s .*/\2/p' | head -n 1
}

echo "bundle: $bundle | $secondes s per run | best of $essais | load $(cut -d' ' -f1-3 /proc/loadavg)"
for signal in silence bruit:-20; do
  sans=() avec=()
  for ((k = 0; k < essais; ++k)); do
    sans+=("$(mesurer "$signal" --jouer)")
    avec+=("$(mesurer "$signal" --fenetre)")
  done
  printf '%s\n' "${sans[*]}" "${avec[*]}" | awk -v signal="$signal" '
    function plusPetit(ligne,  n, v, i, m) {
      n = split(ligne, v, " "); m = v[1]
      for (i = 2; i <= n; ++i) if (v[i] + 0 < m + 0) m = v[i]
      return m
    }
    NR == 1 { sans = plusPetit($0); tousSans = $0 }
    NR == 2 { avec = plusPetit($0); tousAvec = $0 }
    END {
      printf "%-10s without the window %.3f s (%s) | with the editor open %.3f s (%s) | editor %.3f s\n",
             signal, sans, tousSans, avec, tousAvec, avec - sans
    }'
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
