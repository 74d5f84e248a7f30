#!/usr/bin/env bash
# Checks that every C++ source of the project is formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  # Tracked files and new ones not yet added (ignored ones aside), as long as they exist.
  mapfile -t fichiers < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' \
                            | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  mapfile -t fichiers < <(find plugin dsp analyse editor reseau tests outils benchmarks \
                            -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) | sort)
fi

if ! clang-format --dry-run --Werror "${fichiers[@]}"; then
  echo "Badly formatted sources (above). Fix them with: clang-format -i FILE..." >&2
  exit 1
fi
echo "Format: ${#fichiers[@]} files match .clang-format"
