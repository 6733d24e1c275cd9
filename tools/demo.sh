#!/usr/bin/env bash
# Builds quintarel with its guides, installs it as README.md says, then runs
# its demo and checks that the guides are there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && R CMD build --no-manual "$root" >/dev/null)
R CMD INSTALL "$work"/quintarel_*.tar.gz
Rscript -e "demo('quintarel', package = 'quintarel', ask = FALSE, echo = TRUE)"
Rscript -e 'guides <- vignette(package = "quintarel")$results[, "Item"]' \
  -e 'missing <- setdiff(c("quintarel", "primeiros-passos", "registros-grandes"), guides)' \
  -e 'if (length(missing)) stop("guides not installed: ", toString(missing))' \
  -e 'cat("guides:", guides, "\n")'
