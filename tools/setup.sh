#!/usr/bin/env bash
# Installs what building, checking and testing quintarel need (tools/test.sh,
# tools/demo.sh, the memory checks of tools/memcheck.sh, the site of
# tools/site.sh and its browser check, the benchmark's packages), skipping
# whatever is already there:
#
# - Debian packages, as root with apt: the compiler and make (r-base-dev, whose
#   gcc brings the sanitizer runtimes), pandoc, gettext (the message
#   catalogues of po/), clang-format (the layout of src/), valgrind, chromium,
#   nodejs and npm, and the R packages Debian builds (r-cran-*);
# - with install.packages() from the configured CRAN repository: BH, the one
#   source of Boost headers (Debian's r-cran-bh keeps them in /usr/include,
#   outside the package, and R CMD check then reports LinkingTo: BH as unused;
#   it is not installed), and nanoarrow, which Debian does not package;
# - with npm, into tools/site/node_modules: the site's browser libraries and
#   the driver of its browser check, at the versions of tools/site/package-lock.json.
#
# With --cran it also installs what the full `R CMD check --as-cran` uses
# (README.md, "Before a CRAN submission"): LaTeX with the fonts of R's PDF
# manual (texlive-fonts-extra alone is 1.4 GB), qpdf and tidy.
#
# With --check it installs nothing: it lists what is missing and fails when
# anything is, or says that everything is installed; it needs no root.
# Without root or without apt it installs nothing either: it lists what is
# missing, with the commands that install it, and stops. Reads no stdin. On a new Debian 12 system with R it took under three
# minutes (apt about two, BH and nanoarrow from CRAN and npm under one); with
# everything in place, a few seconds.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
start=$SECONDS
cran=0
check=0
for arg in "$@"; do
  case "$arg" in
    --cran) cran=1 ;;
    --check) check=1 ;;
    *)
      echo "usage: bash tools/setup.sh [--check] [--cran]" >&2
      exit 2
      ;;
  esac
done

# R packages: the name R knows, and whether Debian builds it.
debian_r=(Rcpp bit64 cli testthat knitr rmarkdown roxygen2 lintr pkgdown bench data.table DBI)
cran_r=(BH nanoarrow mirai)

have() { command -v "$1" >/dev/null 2>&1; }
r_has() {  # package; BH counts only with its headers
  Rscript -e "quit(status = !(requireNamespace('$1', quietly = TRUE) &&
    ('$1' != 'BH' || dir.exists(system.file('include', package = 'BH')))))" \
    >/dev/null 2>&1 </dev/null
}

if ! have Rscript; then
  echo "setup: R is missing: install R (Debian: r-base-dev) and run this again" >&2
  exit 1
fi

debs=()
what=()
need() {  # Debian package, what it is for
  debs+=("$1")
  what+=("  $1 ($2)")
}
compiler="$(R CMD config CXX 2>/dev/null </dev/null | awk '{print $1}')"
if ! have make || [ -z "$compiler" ] || ! have "$compiler"; then
  need r-base-dev "the compiler and make that R CMD INSTALL uses"
elif have gcc && [ ! -e "$(gcc -print-file-name=libasan.so)" ]; then
  need "libgcc-$(gcc -dumpversion | cut -d. -f1)-dev" "gcc's sanitizer runtimes, for the memory checks"
fi
have pandoc || need pandoc "the vignette and the site's articles"
# README.md's install.packages() builds fs, which rmarkdown needs, from CRAN's sources when
# it is not installed: fs needs libuv's headers (uv.h).
r_has fs || [ -e /usr/include/uv.h ] || pkg-config --exists libuv 2>/dev/null ||
  need libuv1-dev "building the fs package, which rmarkdown needs, as README.md installs it"
{ have msgfmt && have msgmerge && have xgettext; } ||
  need gettext "the message catalogues of po/ (tools::update_pkg_po() and tools/test.sh)"
have clang-format || need clang-format "the layout check of src/ in tools/test.sh"
have valgrind || need valgrind "the memory checks"
if [ -z "${QUINTAREL_CHROMIUM:-}" ] && ! have chromium && ! have chromium-browser &&
    ! have google-chrome && ! have google-chrome-stable; then
  need chromium "the site's browser check"
fi
if ! have node; then
  need nodejs "the site's libraries and browser check"
elif ! have npm; then
  need npm "the site's libraries and browser check"
fi
if [ $cran -eq 1 ]; then
  have pdflatex || need texlive-latex-base "R CMD check's PDF manual"
  have pdflatex && kpsewhich fancyvrb.sty >/dev/null 2>&1 ||
    need texlive-latex-recommended "R CMD check's PDF manual"
  have pdflatex && kpsewhich zi4.sty >/dev/null 2>&1 ||
    need texlive-fonts-extra "the Inconsolata font of R's PDF manual"
  have pdflatex && kpsewhich ptmr8t.tfm >/dev/null 2>&1 ||
    need texlive-fonts-recommended "the Times font of R's PDF manual"
  have qpdf || need qpdf "R CMD check --as-cran's check of PDF sizes"
  have tidy || need tidy "R CMD check --as-cran's check of the HTML manual"
fi
cran_missing=()
for p in "${debian_r[@]}"; do
  r_has "$p" || need "r-cran-$(echo "$p" | tr '[:upper:]' '[:lower:]')" "R package $p"
done
for p in "${cran_r[@]}"; do r_has "$p" || cran_missing+=("$p"); done
site_libraries_ok() {
  have npm && (cd "$root/tools/site" && npm ls --silent >/dev/null 2>&1 </dev/null)
}
site_libraries=0
site_libraries_ok || site_libraries=1

if [ ${#debs[@]} -eq 0 ] && [ ${#cran_missing[@]} -eq 0 ] && [ $site_libraries -eq 0 ]; then
  echo "setup: everything is installed"
  exit 0
fi

# What is missing, with the commands that install it.
list_missing() {
  {
    [ ${#debs[@]} -eq 0 ] || printf '%s\n' "${what[@]}"
    [ ${#debs[@]} -eq 0 ] || echo "  (Debian: apt-get install ${debs[*]})"
    [ ${#cran_missing[@]} -eq 0 ] ||
      echo "  R packages from CRAN: install.packages(c(\"$(IFS=,; echo "${cran_missing[*]}" |
        sed 's/,/", "/g')\"))"
    [ $site_libraries -eq 0 ] || echo "  the site's libraries: (cd tools/site && npm ci)"
  } >&2
}

if [ $check -eq 1 ]; then
  echo "setup: missing (bash tools/setup.sh, as root, installs it all):" >&2
  list_missing
  exit 1
fi

if [ "$(id -u)" -ne 0 ] || ! have apt-get; then
  echo "setup: cannot install here (this needs root and apt-get); install:" >&2
  list_missing
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#debs[@]} -gt 0 ]; then
  echo "setup: installing ${debs[*]}"
  apt-get update -qq </dev/null
  apt-get install -y -qq --no-install-recommends "${debs[@]}" </dev/null >/dev/null
  # Debian's nodejs comes without npm; some other builds of it include it.
  if ! have npm; then
    echo "setup: installing npm"
    apt-get install -y -qq --no-install-recommends npm </dev/null >/dev/null
  fi
fi

if [ ${#cran_missing[@]} -gt 0 ]; then
  echo "setup: installing ${cran_missing[*]} from CRAN"
  Rscript -e '
    pkgs <- commandArgs(TRUE)
    if (identical(unname(getOption("repos")["CRAN"]), "@CRAN@"))
      stop("set options(repos = ...) to a CRAN mirror to install ", toString(pkgs))
    install.packages(pkgs, quiet = TRUE)
    missing <- pkgs[!vapply(pkgs, requireNamespace, NA, quietly = TRUE)]
    if (length(missing)) stop("could not install ", toString(missing))' \
    "${cran_missing[@]}" </dev/null
fi

if ! site_libraries_ok; then
  echo "setup: installing the site's libraries into tools/site/node_modules"
  (cd "$root/tools/site" && npm ci --no-audit --no-fund --loglevel=error </dev/null >/dev/null)
fi

echo "setup: done in $((SECONDS - start)) s"
