#!/usr/bin/env bash
# Installs what building, checking and testing quintarel need, skipping
# whatever is already there. Debian's r-cran-* packages where apt is
# available (as root), install.packages() from the configured repository
# otherwise.
set -euo pipefail

r_packages=(Rcpp bit64 BH testthat knitr rmarkdown)
[ "${QUINTAREL_SETUP_EXTRA:-}" = "" ] || read -r -a extra <<<"$QUINTAREL_SETUP_EXTRA"
r_packages+=("${extra[@]:-}")

missing=()
for p in "${r_packages[@]}"; do
  [ -n "$p" ] || continue
  Rscript -e "quit(status = !requireNamespace('$p', quietly = TRUE))" >/dev/null 2>&1 ||
    missing+=("$p")
done
need_pandoc=0
command -v pandoc >/dev/null 2>&1 || need_pandoc=1

if [ ${#missing[@]} -eq 0 ] && [ $need_pandoc -eq 0 ]; then
  :
elif command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
  debs=()
  for p in "${missing[@]}"; do debs+=("r-cran-$(echo "$p" | tr '[:upper:]' '[:lower:]')"); done
  [ $need_pandoc -eq 0 ] || debs+=(pandoc)
  echo "setup: installing ${debs[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq </dev/null
  apt-get install -y -qq --no-install-recommends "${debs[@]}" </dev/null >/dev/null
else
  [ ${#missing[@]} -eq 0 ] || Rscript -e '
    pkgs <- commandArgs(TRUE)
    if (identical(unname(getOption("repos")["CRAN"]), "@CRAN@"))
      stop("set options(repos = ...) to a CRAN mirror to install: ", toString(pkgs))
    install.packages(pkgs)' "${missing[@]}"
  [ $need_pandoc -eq 0 ] || echo "setup: pandoc is missing; install it to build the vignette" >&2
fi

# Debian's r-cran-bh leaves the Boost headers in /usr/include, outside the
# package, and R CMD check then reports LinkingTo: BH as unused. BH from the
# configured repository carries them in the package.
if ! Rscript -e 'quit(status = !dir.exists(system.file("include", package = "BH")))' \
    >/dev/null 2>&1; then
  echo "setup: installing BH with its headers"
  Rscript -e '
    if (identical(unname(getOption("repos")["CRAN"]), "@CRAN@"))
      stop("set options(repos = ...) to a CRAN mirror to install BH")
    install.packages("BH", quiet = TRUE)'
fi
