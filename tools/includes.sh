#!/usr/bin/env bash
# Fails when files of src/ include each other in a circle, naming the files
# of the circle. The layers of the core point one way (the text and number
# readers at the bottom, the rules on them, the loops and routines on top):
# a circle would make two layers one. Takes the folder to read, src/ of this
# tree by default.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
pairs=""
for f in "$src"/*.h "$src"/*.cpp; do
  [ -e "$f" ] || continue
  name="$(basename "$f")"
  pairs+="$name $name"$'\n'
  while read -r included; do
    [ -e "$src/$included" ] && pairs+="$name $included"$'\n'
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
done
if ! loop="$(printf '%s' "$pairs" | tsort 2>&1 >/dev/null)"; then
  echo "src/ files include each other in a circle:" >&2
  # tsort names the files of each circle it finds, one to a line.
  echo "$loop" | grep -v 'contains a loop' | sed 's/^tsort: /  /' >&2
  exit 1
fi
echo "includes: no circle among $(printf '%s' "$pairs" | awk '{print $1}' | sort -u | wc -l) files of src/"
