#!/usr/bin/env bash
# Builds the documentation site with pkgdown into site/ (git-ignored), offline:
# the reference grouped by task, the vignettes as articles, NEWS.md as the
# changelog and README.md as the home page.
#
#   bash tools/site.sh               # installs quintarel from the sources first
#   bash tools/site.sh --lib DIR     # documents the quintarel installed in DIR
#
# Needs pkgdown and the libraries in tools/site/node_modules, which
# `bash tools/setup.sh` installs. A build takes about a minute, most of it
# running the examples and the vignette. Reads no stdin; writes nothing in
# the source tree but site/.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/tools/lib.sh"
lib=""
case "${1:-}" in
  "") ;;
  --lib)
    lib="$(cd "${2:?--lib needs a directory}" && pwd)"
    ;;
  *)
    echo "usage: bash tools/site.sh [--lib DIR]" >&2
    exit 2
    ;;
esac

vendor="$root/tools/site/node_modules"
if ! Rscript -e 'quit(status = !requireNamespace("pkgdown", quietly = TRUE))' \
    >/dev/null 2>&1 </dev/null || [ ! -d "$vendor" ]; then
  echo "site: pkgdown or the site's libraries (tools/site/node_modules) are missing;" \
    "run: bash tools/setup.sh" >&2
  exit 1
fi

start=$SECONDS
work="$(mktemp -d "${TMPDIR:-/tmp}/quintarel-site.XXXXXX")"
trap 'rm -rf "$work"' EXIT

if [ -z "$lib" ]; then
  # Installed from a copy, so that the build leaves no objects in src/.
  echo "site: installing quintarel into a temporary library"
  mkdir "$work/lib"
  copy_sources "$work/src"
  if ! R CMD INSTALL --no-test-load -l "$work/lib" "$work/src" >"$work/install.log" 2>&1 \
      </dev/null; then
    tail -n 40 "$work/install.log" >&2
    exit 1
  fi
  lib="$work/lib"
fi
if [ ! -f "$lib/quintarel/DESCRIPTION" ]; then
  echo "site: quintarel is not installed in $lib" >&2
  exit 1
fi

# pkgdown 2.0 loads its browser libraries from other hosts; its head template
# is replaced by one that loads them from the site, and they are copied there
# below. Later versions have templates of their own, left alone.
pkgdown_2_0="$(Rscript -e 'cat(packageVersion("pkgdown") < "2.1.0")' </dev/null)"
cd "$root"
# Built afresh: pkgdown leaves the pages of removed topics in place.
rm -rf "$root/site"
R_LIBS="$lib${R_LIBS:+:$R_LIBS}" QUINTAREL_SITE_TEMPLATES="$pkgdown_2_0" Rscript -e '
  options(pkgdown.internet = FALSE)
  override <- list()
  if (Sys.getenv("QUINTAREL_SITE_TEMPLATES") == "TRUE")
    override$template <- list(path = normalizePath("tools/site/templates"))
  pkgdown::build_site(".", override = override, preview = FALSE, install = FALSE,
                      new_process = FALSE, devel = FALSE)
  # pkgdown sets one language for the whole site: the articles written in
  # Portuguese (`lang: pt-BR` in their front matter) are built again in
  # pt_BR, for the page language and the site labels pkgdown translates
  # ("pt_BR" falls back to its "pt" catalogue), then marked pt-BR.
  front <- function(f) {
    lines <- readLines(f, encoding = "UTF-8")
    ends <- which(lines == "---")
    if (length(ends) >= 2L) lines[seq(ends[1L] + 1L, ends[2L] - 1L)] else character()
  }
  rmd <- dir("vignettes", "[.]Rmd$", full.names = TRUE)
  pt <- rmd[vapply(rmd, function(f) any(grepl("^lang: *pt-BR *$", front(f))), NA)]
  pkg <- pkgdown::as_pkgdown(".", override = c(override, list(lang = "pt_BR")))
  for (f in pt) {
    name <- sub("[.]Rmd$", "", basename(f))
    pkgdown::build_article(name, pkg = pkg)
    page <- file.path("site", "articles", paste0(name, ".html"))
    html <- readLines(page, encoding = "UTF-8")
    html <- sub("<html lang=\"pt_BR\">", "<html lang=\"pt-BR\">", html, fixed = TRUE)
    writeLines(html, page, useBytes = TRUE)
  }' </dev/null

if [ "$pkgdown_2_0" = TRUE ]; then
  # Each library with its licence, in the folder the template names.
  copy() {  # destination folder, files
    local to="$root/site/vendor/$1"
    shift
    mkdir -p "$to"
    cp -R "$@" "$to/"
  }
  fa="$vendor/@fortawesome/fontawesome-free"
  copy fontawesome "$fa/css" "$fa/webfonts" "$fa/LICENSE.txt"
  copy headroom "$vendor/headroom.js/dist/headroom.min.js" \
    "$vendor/headroom.js/dist/jQuery.headroom.min.js" "$vendor/headroom.js/LICENSE"
  copy clipboard "$vendor/clipboard/dist/clipboard.min.js" "$vendor/clipboard/LICENSE"
  copy fuse "$vendor/fuse.js/dist/fuse.min.js" "$vendor/fuse.js/LICENSE"
  copy autocomplete "$vendor/autocomplete.js/dist/autocomplete.jquery.min.js" \
    "$vendor/autocomplete.js/LICENSE"
  copy mark "$vendor/mark.js/dist/mark.min.js" "$vendor/mark.js/LICENSE"
  copy toc "$root/tools/site/toc.js"
  # pkgdown 2.0 gives every page an image with no source where the logo of a
  # package without one would be: a broken image in every browser.
  find "$root/site" -name '*.html' -exec sed -i 's|<img src="" class="logo" alt="">||' {} +
fi

echo "site: built in $((SECONDS - start)) s: $root/site/index.html"
