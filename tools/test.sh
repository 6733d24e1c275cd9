#!/usr/bin/env bash
# The whole test suite: R CMD build and R CMD check of the tarball (no
# errors, no warnings), then the testthat suite against the built package,
# ending with the line "N passed, M failed".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== R CMD build"
R CMD build "$root"
tarball="$(ls quintarel_*.tar.gz)"

echo "== R CMD check"
status=0
_R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual "$tarball" || status=$?
log=quintarel.Rcheck/00check.log
if [ $status -ne 0 ] || grep -qE '^Status: .*(ERROR|WARNING)' "$log"; then
  echo "R CMD check failed" >&2
  for f in quintarel.Rcheck/tests/*.Rout.fail; do [ -f "$f" ] && tail -n 60 "$f" >&2; done
  exit 1
fi

echo "== testthat"
mkdir lib
R CMD INSTALL -l lib "$tarball" >/dev/null
NOT_CRAN=true R_LIBS="$work/lib" QUINTAREL_ROOT="$root" Rscript -e '
  library(testthat)
  res <- as.data.frame(test_dir(file.path(Sys.getenv("QUINTAREL_ROOT"), "tests", "testthat"),
                                package = "quintarel", load_package = "installed",
                                reporter = "summary", stop_on_failure = FALSE))
  failed <- sum(res$failed > 0 | res$error)
  skipped <- sum(!(res$failed > 0 | res$error) & res$skipped)
  passed <- nrow(res) - failed - skipped
  cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, skipped))
  quit(status = failed > 0)'
