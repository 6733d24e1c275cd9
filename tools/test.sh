#!/usr/bin/env bash
# The whole test suite: the generated files against what their generators
# give from the sources (man/ and NAMESPACE from roxygen2, the Rcpp exports
# from Rcpp::compileAttributes(), the kinds' tables of src/ and R/ from
# tools/kinds-table.R), R CMD build and R CMD check of the tarball
# (no errors, warnings or notes), lintr under the repository's .lintr, the
# layout of src/ under .clang-format, then the testthat suite against the
# built package, with the browser check of the documentation site. Needs
# root only to install what is missing (tools/setup.sh). Every part runs; any
# failure fails the whole, each part prints its time, and the last line is the
# suite's "N passed, M failed, K skipped". R CMD check, lintr and the suite
# run side by side, the suite's files over as many processes as there are
# cores (tools/lib.sh, run_suite()); builds use make -j with the cores.
#
#   QUINTAREL_TEST_FILTER  runs only the test files whose names (without
#                          "test-" and ".R") match this regular expression.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/tools/lib.sh"
bash "$root/tools/setup.sh" --check >/dev/null 2>&1 || bash "$root/tools/setup.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=()
seconds() { date +%s; }
export MAKEFLAGS="${MAKEFLAGS:--j$(cores)}"

echo "== generated files"
t0=$(seconds)
copy_sources gen
if ! (cd gen && Rscript -e 'Rcpp::compileAttributes()' \
      -e 'roxygen2::roxygenise(load_code = "source")' >"$work/gen.log" 2>&1 </dev/null); then
  tail -n 30 "$work/gen.log" >&2
  failures+=("generated files: roxygen2 or Rcpp::compileAttributes() failed (log above)")
else
  {
    diff -ru "$root/man" gen/man
    for f in NAMESPACE R/RcppExports.R src/RcppExports.cpp; do
      [ ! -e "gen/$f" ] || diff -u "$root/$f" "gen/$f"
    done
  } >stale.diff 2>&1 || true
  if [ -s stale.diff ]; then
    cat stale.diff >&2
    failures+=("generated files differ from what their sources give (diff above): in the \
source tree run Rscript -e 'Rcpp::compileAttributes(); roxygen2::roxygenise(load_code = \"source\")' \
and commit man/, NAMESPACE and the RcppExports files")
  fi
fi
# The kinds' tables: what tools/kinds-table.R writes from tools/kinds.tsv
# and tools/ie-states.tsv.
copy_sources kinds-gen tools src
mkdir -p kinds-gen/R
if ! (cd kinds-gen && Rscript tools/kinds-table.R >"$work/kinds.log" 2>&1 </dev/null); then
  cat "$work/kinds.log" >&2
  failures+=("generated files: tools/kinds-table.R failed (its message above)")
else
  stale=0
  for f in src/kind_table.h R/kinds-table.R; do
    diff -u "$root/$f" "kinds-gen/$f" >&2 || stale=1
  done
  [ $stale -eq 0 ] ||
    failures+=("generated files: src/kind_table.h or R/kinds-table.R is not what the kinds' \
tables give (diff above): in the source tree run Rscript tools/kinds-table.R and commit both")
fi
echo "generated files: $(( $(seconds) - t0 )) s"

echo "== translations"
# The templates in po/ must hold every message of R/ and src/ as written,
# every pt_BR message must be translated and none fuzzy, and inst/po/ must
# hold the catalogues compiled from them, which the installed package reads.
t0=$(seconds)
regenerate="in the source tree run Rscript -e 'tools::update_pkg_po(\".\")', translate \
the new or changed messages of po/pt_BR.po and po/R-pt_BR.po (their msgstr empty or marked \
fuzzy), run it again and commit po/ and inst/po/ (CONTRIBUTING.md, \"Messages and translations\")"
copy_sources po-gen DESCRIPTION R src po inst
if ! (cd po-gen && Rscript -e 'tools::update_pkg_po(".")' >"$work/po.log" 2>&1 </dev/null); then
  tail -n 30 "$work/po.log" >&2
  failures+=("translations: tools::update_pkg_po() failed (log above)")
else
  stale=0
  for f in "$root"/po/*.pot "$root"/po/*.po; do
    g="po-gen/po/$(basename "$f")"
    if ! diff -u <(grep -v '^"POT-Creation-Date:' "$f") <(grep -v '^"POT-Creation-Date:' "$g") >&2
    then
      stale=1
    fi
  done
  for f in po-gen/inst/po/*/LC_MESSAGES/*.mo; do
    cmp -s "$f" "$root/${f#po-gen/}" || { echo "stale or missing: ${f#po-gen/}" >&2; stale=1; }
  done
  [ $stale -eq 0 ] ||
    failures+=("translations: po/ or inst/po/ is not what the sources give (above): $regenerate")
  for f in "$root"/po/*.po; do
    stats="$(msgfmt --check --statistics -o /dev/null "$f" 2>&1)" ||
      failures+=("translations: msgfmt --check rejects $(basename "$f"): $stats")
    echo "$(basename "$f"): $stats"
    if [[ $stats == *untranslated* || $stats == *fuzzy* ]]; then
      failures+=("translations: $(basename "$f") is incomplete ($stats): $regenerate")
    fi
  done
fi
echo "translations: $(( $(seconds) - t0 )) s"

bash "$root/tools/includes.sh" || failures+=("includes: units of src/ include each other in a circle")

# From here on the steps that take long run side by side, each with its own
# log, printed when it ends: R CMD check (without its run of the suite)
# beside lintr and the suite, which the package installed from the tarball
# serves. Each step writes its failures to a file "<step>.fail".
echo "== R CMD build"
t0=$(seconds)
R CMD build "$root"
tarball="$(ls quintarel_*.tar.gz)"
echo "R CMD build: $(( $(seconds) - t0 )) s"

# The suite runs once, below, not inside R CMD check too (tests/testthat.R
# runs it there for those who check the package by hand): --no-tests.
check_package() {
  local status=0 log=quintarel.Rcheck/00check.log notes optional_only=0 t0
  t0=$(seconds)
  echo "== R CMD check"
  _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual --no-tests "$tarball" || status=$?
  # arrow and duckdb are optional and never installed by the set-up (each takes
  # from ten minutes to an hour to compile): the one note their absence gives
  # is expected, and any other note fails.
  notes=$(grep -cE '\.\.\. NOTE$' "$log" || true)
  if [ "$notes" -eq 1 ] && grep -qE '^\* checking package dependencies \.\.\. NOTE$' "$log" &&
      grep -qE "^Packages suggested but not available for checking: 'arrow', 'duckdb'$" "$log"; then
    optional_only=1
    echo "R CMD check: the one NOTE is for the optional arrow and duckdb, not installed here"
  fi
  if [ $status -ne 0 ] || grep -qE '^Status: .*(ERROR|WARNING)' "$log" ||
      { grep -qE '^Status: .*NOTE' "$log" && [ $optional_only -eq 0 ]; }; then
    grep -E -B 2 -A 12 '\.\.\. (ERROR|WARNING|NOTE)$' "$log" || true
    echo "R CMD check: $(grep -E '^Status:' "$log" || echo "did not finish")" >"$work/check.fail"
  fi
  echo "R CMD check: $(( $(seconds) - t0 )) s"
}
check_package >check.log 2>&1 </dev/null &
check_pid=$!

mkdir lib
R CMD INSTALL -l lib "$tarball" >install.log 2>&1 </dev/null || {
  cat install.log >&2
  failures+=("R CMD INSTALL of the tarball failed (log above)")
}

# Run as the test files run: with testthat attached and the helpers loaded,
# so that their names are not reported as undefined.
lint_package() {
  local t0
  t0=$(seconds)
  echo "== lintr"
  if ! R_LIBS="$work/lib" QUINTAREL_ROOT="$root" Rscript -e '
      suppressPackageStartupMessages({ library(testthat); library(quintarel) })
      root <- Sys.getenv("QUINTAREL_ROOT")
      invisible(source_test_helpers(file.path(root, "tests", "testthat"), env = globalenv()))
      lints <- lintr::lint_package(root)
      if (length(lints)) {
        print(lints)
        quit(status = 1)
      }' </dev/null; then
    echo "lintr: the lints above, under the rules of .lintr: fix them, and check with \
Rscript -e 'lintr::lint_package()' in the source tree, quintarel installed" >"$work/lintr.fail"
  fi
  echo "lintr: $(( $(seconds) - t0 )) s"
}
lint_package >lintr.log 2>&1 </dev/null &
lint_pid=$!

echo "== layout of src/"
# The layout of .clang-format, as clang-format 14 (Debian 12's, which
# tools/setup.sh installs) writes it; other versions may differ in details.
unformatted=()
while read -r f; do
  if ! clang-format --dry-run --Werror "$root/$f" >/dev/null 2>&1; then
    unformatted+=("$f")
    clang-format "$root/$f" | diff -u "$root/$f" - | head -n 20 >&2 || true
  fi
done < <(formatted_sources)
[ ${#unformatted[@]} -eq 0 ] ||
  failures+=("layout: not as .clang-format lays it out (diff above): ${unformatted[*]}; in \
the source tree run clang-format -i ${unformatted[*]}, then Rscript -e \
'tools::update_pkg_po(\".\")' (the templates of po/ name the lines of the messages), and commit")

echo "== testthat"
# The files shared by processes as many as the cores but the one R CMD check
# mostly uses (tools/lib.sh, run_suite()).
t0=$(seconds)
workers=$(( $(cores) - 1 ))
[ "$workers" -ge 1 ] || workers=1
plan_suite "$work/suite" "${QUINTAREL_TEST_FILTER:-}"
NOT_CRAN=true R_LIBS="$work/lib" QUINTAREL_TEST_LIB="$work/lib" QUINTAREL_ROOT="$root" \
  run_suite "$work/suite" "$workers" R --no-echo --no-restore ||
  failures+=("testthat: failed tests (above)")
[ ! -f "$work/suite/result" ] || cp "$work/suite/result" result
echo "testthat: $(( $(seconds) - t0 )) s"

wait "$lint_pid" || true
cat lintr.log
wait "$check_pid" || true
cat check.log
for f in check lintr; do
  [ ! -s "$work/$f.fail" ] || failures+=("$(cat "$work/$f.fail")")
done

if [ ${#failures[@]} -gt 0 ]; then
  echo "== FAILED" >&2
  for f in "${failures[@]}"; do echo "  $f" >&2; done
fi
[ ! -f result ] || cat result
[ ${#failures[@]} -eq 0 ]
