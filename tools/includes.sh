#!/usr/bin/env bash
# Fails when units of src/ include each other in a circle, naming the units
# of the circle. A unit is a .cpp with its header (ra.h and ra.cpp are the
# unit "ra"): a .cpp can include the header of a unit whose header includes
# its own, and the two are then one layer, although no file includes itself
# through the others. The layers of the core point one way (the text and
# number readers at the bottom, the rules on them, the loops and routines on
# top). Takes the folder to read, src/ of this tree by default.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
pairs=""
for f in "$src"/*.h "$src"/*.cpp; do
  [ -e "$f" ] || continue
  name="$(basename "$f")"
  unit="${name%.*}"
  pairs+="$unit $unit"$'\n'
  while read -r included; do
    [ -e "$src/$included" ] || continue
    other="$(basename "$included")"
    other="${other%.*}"
    # A .cpp including its own header stays inside its unit.
    [ "$other" = "$unit" ] || pairs+="$unit $other"$'\n'
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
done
if ! loop="$(printf '%s' "$pairs" | tsort 2>&1 >/dev/null)"; then
  echo "units of src/ (a .cpp with its header) include each other in a circle:" >&2
  # tsort names the units of each circle it finds, one to a line.
  echo "$loop" | grep -v 'contains a loop' | sed 's/^tsort: /  /' >&2
  exit 1
fi
echo "includes: no circle among $(printf '%s' "$pairs" | awk '{print $1}' | sort -u | wc -l) units of src/"
