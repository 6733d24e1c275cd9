#!/usr/bin/env bash
# Builds and installs quintarel, then runs its demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && R CMD build --no-build-vignettes --no-manual "$root" >/dev/null)
R CMD INSTALL "$work"/quintarel_*.tar.gz
Rscript -e "demo('quintarel', package = 'quintarel', ask = FALSE, echo = TRUE)"
