#!/usr/bin/env bash
# Cost of a VST3 plug-in in a real host: Ardour 7, headless (Dummy backend), renders a stereo track of
# pink noise through INSTANCES copies of each plug-in in series, against the same track with none.
#
#   benchmarks/hote/comparer.sh nom=chemin/Plugin.vst3 [nom=chemin/Autre.vst3 ...]
#
# Environment: INSTANCES (16), SECONDES (60), ESSAIS (5: the best is kept), TRAVAIL (working folder,
# default a new one under /tmp), CHARGE_MAX (1.0: before each round, waits up to ATTENTE_MAX seconds (600)
# for the 1-minute load average to fall below it; 0 waits for nothing). See README.md.
set -euo pipefail

ici="$(cd "$(dirname "$0")" && pwd)"
INSTANCES="${INSTANCES:-16}"
SECONDES="${SECONDES:-60}"
ESSAIS="${ESSAIS:-5}"
CHARGE_MAX="${CHARGE_MAX:-1.0}"
ATTENTE_MAX="${ATTENTE_MAX:-600}"
TRAVAIL="${TRAVAIL:-$(mktemp -d /tmp/vexalune-hote.XXXXXX)}"
PRESET=5e1c0b2a-6f0d-4d5e-9a57-1b3c2d4e5f60

export LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
scanner=/usr/lib/ardour7/ardour-vst3-scanner

if [ $# -eq 0 ]; then
  sed -n '2,10p' "$0" >&2
  exit 2
fi
for outil in ardour7-lua "$scanner" python3; do
  command -v "$outil" > /dev/null || { echo "missing: $outil" >&2; exit 1; }
done

noms=(aucun)
declare -A bundles=()
for a in "$@"; do
  nom="${a%%=*}"
  chemin="${a#*=}"
  if [ "$nom" = "$a" ] || [ "$nom" = aucun ] || [ ! -d "$chemin" ]; then
    echo "bad argument: $a (nom=path/Plugin.vst3, nom not 'aucun', bundle must exist)" >&2
    exit 2
  fi
  noms+=("$nom")
  bundles[$nom]="$(cd "$chemin" && pwd)"
done

# Everything Ardour reads or writes stays under the configuration's folder: its own home, config and
# cache, a VST3 path holding its one bundle, an empty LV2 path. Two builds of the same plug-in share a
# class ID, so each configuration needs its own path and cache.
lancer() {
  local nom="$1"
  shift
  local d="$TRAVAIL/$nom"
  env HOME="$d/home" XDG_CONFIG_HOME="$d/home/.config" XDG_CACHE_HOME="$d/home/.cache" \
    VST3_PATH="$d/vst3" LV2_PATH="$d/lv2" DISPLAY= CLK_TCK="$(getconf CLK_TCK)" "$@"
}

preparer() {
  local nom="$1" d="$TRAVAIL/$1" n=0
  rm -rf "$d"
  mkdir -p "$d/home/.config/ardour7/scripts" "$d/home/.config/ardour7/export" "$d/vst3" "$d/lv2" "$d/sortie"
  cp "$ici/BruitRose.lua" "$d/home/.config/ardour7/scripts/"
  cat > "$d/home/.config/ardour7/export/banc.preset" << FIN
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$PRESET" name="Banc 32-bit float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="$d/sortie"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
FIN
  if [ "$nom" != aucun ]; then
    n="$INSTANCES"
    cp -r "${bundles[$nom]}" "$d/vst3/"
    # A bundle being linked by a running build is empty or changes under the copy.
    if find "$d/vst3" -name '*.so' -empty | grep -q . || ! diff -rq "${bundles[$nom]}" "$d/vst3/$(basename "${bundles[$nom]}")" > /dev/null; then
      echo "$nom: ${bundles[$nom]} is empty or changing (a build running?)" >&2
      exit 1
    fi
    # Ardour trusts a cached scan only when it is newer than the module.
    find "$d/vst3" -exec touch -d '1 minute ago' {} +
    lancer "$nom" "$scanner" -q -f "$d/vst3/$(basename "${bundles[$nom]}")"
  fi
  lancer "$nom" timeout 600 ardour7-lua "$ici/banc.lua" preparer "$d/session" banc "$SECONDES" "$n" \
    > "$d/preparation.log" 2>&1 || { cat "$d/preparation.log" >&2; exit 1; }
  echo "== $nom: $(grep -c '^REGLAGES' "$d/preparation.log") instance(s); $(grep -m1 '^REGLAGES' "$d/preparation.log" || true)"
}

attendre_calme() {
  [ "$CHARGE_MAX" = 0 ] && return
  local debut=$SECONDS
  while awk -v max="$CHARGE_MAX" '{ exit !($1 >= max) }' /proc/loadavg && [ $((SECONDS - debut)) -lt "$ATTENTE_MAX" ]; do
    sleep 10
  done
}

exporter() {
  local nom="$1" essai="$2" d="$TRAVAIL/$1" sortie debut fin
  debut=$(date +%s.%N)
  sortie=$(lancer "$nom" timeout 600 ardour7-lua "$ici/banc.lua" exporter "$d/session" banc "$d/sortie/rendu.wav" \
    "$PRESET" 2>&1) || { echo "$sortie" >&2; exit 1; }
  fin=$(date +%s.%N)
  echo "$sortie" > "$d/export-$essai.log"
  grep -q '^ERREUR' <<< "$sortie" && { echo "$sortie" >&2; exit 1; }
  # nom, round, export wall time, export CPU time, session load, whole process, block size.
  printf '%s %s %s %s %s %s %s\n' "$nom" "$essai" "$(awk '/^EXPORT/ { print $2 }' <<< "$sortie")" \
    "$(awk '/^PROCESSEUR/ { print $2 }' <<< "$sortie")" "$(awk '/^CHARGEMENT/ { print $2 }' <<< "$sortie")" \
    "$(awk -v a="$debut" -v b="$fin" 'BEGIN { printf "%.3f", b - a }')" "$(awk '/^BLOC/ { print $2 }' <<< "$sortie")" \
    >> "$TRAVAIL/mesures.txt"
}

echo "Working folder: $TRAVAIL"
for nom in "${noms[@]}"; do
  preparer "$nom"
done

: > "$TRAVAIL/mesures.txt"
: > "$TRAVAIL/charge.txt"
for essai in $(seq 1 "$ESSAIS"); do
  attendre_calme
  echo "round $essai: $(uptime)" | tee -a "$TRAVAIL/charge.txt"
  # The order turns every round, so no configuration always runs right after the same one.
  for k in "${!noms[@]}"; do
    exporter "${noms[$(((k + essai - 1) % ${#noms[@]}))]}" "$essai"
  done
done
echo "end: $(uptime)" | tee -a "$TRAVAIL/charge.txt"

echo
echo "Rendering $SECONDES s at 48 kHz in blocks of $(awk 'NR == 1 { print $7 }' "$TRAVAIL/mesures.txt"), $INSTANCES instances in series, best of $ESSAIS."
echo "Export only (session load and whole process beside). Per instance: the time over 'aucun' divided by $INSTANCES;"
echo "x real time = $SECONDES s / that time, from wall time. CPU: every thread of the host, 10 ms ticks."
awk -v n="$INSTANCES" -v s="$SECONDES" -v ordre="${noms[*]}" '
  function garder(tab, cle, v) { if (!(cle in tab) || v < tab[cle]) tab[cle] = v }
  { garder(t, $1, $3); garder(c, $1, $4); garder(ch, $1, $5); garder(p, $1, $6) }
  END {
    k = split(ordre, noms, " ")
    o = noms[1]
    printf "| config | export (s) | per instance (ms) | x real time per instance | export CPU (s) | CPU per instance (ms) | session load (s) | whole process (s) |\n"
    printf "|---|---:|---:|---:|---:|---:|---:|---:|\n"
    for (i = 1; i <= k; i++) {
      m = noms[i]
      if (i == 1) {
        printf "| %s | %.3f | - | - | %.2f | - | %.3f | %.3f |\n", m, t[m], c[m], ch[m], p[m]
        continue
      }
      u[m] = (t[m] - t[o]) / n
      printf "| %s | %.3f | %.2f | %s | %.2f | %.1f | %.3f | %.3f |\n", m, t[m], 1000 * u[m], \
        (u[m] > 0 ? sprintf("%.0f", s / u[m]) : "n/a"), c[m], 1000 * (c[m] - c[o]) / n, ch[m], p[m]
    }
    if (k > 2) {
      print ""
      print "Wall time per instance, row over column:"
      ligne = "| |"; sep = "|---|"
      for (j = 2; j <= k; j++) { ligne = ligne " " noms[j] " |"; sep = sep "---:|" }
      print ligne; print sep
      for (i = 2; i <= k; i++) {
        ligne = "| " noms[i] " |"
        for (j = 2; j <= k; j++) ligne = ligne (u[noms[j]] > 0 ? sprintf(" %.2f |", u[noms[i]] / u[noms[j]]) : " n/a |")
        print ligne
      }
    }
  }' "$TRAVAIL/mesures.txt" | tee "$TRAVAIL/tableau.md"

echo
echo "CPU time by thread over the export, in each configuration's best round (s):"
for nom in "${noms[@]}"; do
  essai=$(awk -v m="$nom" '$1 == m' "$TRAVAIL/mesures.txt" | sort -k3,3g | awk 'NR == 1 { print $2 }')
  echo "  $nom: $(awk '/^FIL/ { t = $NF; $1 = ""; $NF = ""; gsub(/^ +| +$/, ""); printf "%s%s %s", (k++ ? ", " : ""), $0, t }' \
    "$TRAVAIL/$nom/export-$essai.log")"
done

echo
echo "Each export against the one with no plug-in (the settings took effect?):"
for nom in "${noms[@]:1}"; do
  echo "  $nom: $(python3 "$ici/ecarts.py" "$TRAVAIL/aucun/sortie/rendu.wav" "$TRAVAIL/$nom/sortie/rendu.wav")"
done
echo "  settings read back after loading (first instance of each):"
for nom in "${noms[@]:1}"; do
  echo "    $nom: $(grep -m1 '^REGLAGES' "$TRAVAIL/$nom/export-1.log")"
done
