#!/usr/bin/env bash
# Memory checks of the native code, the way CRAN runs them: the testthat
# suite against a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# the multi-threaded tests against a build with ThreadSanitizer, then the
# suite under valgrind's memcheck. Any sanitizer report, any valgrind error
# and any failed test fails the run; the summary at the end says what each
# part found and how long it took. The three parts run side by side when the
# machine has six cores and 12 GB free or more (each part's output is shown
# when it ends), one after the other otherwise; within a part the test files
# are shared by several processes, as in tools/test.sh.
#
#   bash tools/memcheck.sh            # every part
#   bash tools/memcheck.sh asan       # the ASan + UBSan part only
#   bash tools/memcheck.sh tsan       # the ThreadSanitizer part only
#   bash tools/memcheck.sh valgrind   # the valgrind part only
#
# Environment:
#   QUINTAREL_VALGRIND_FILTER  testthat filter (a regular expression on the
#                              test file names without "test-" and ".R") for
#                              the valgrind part, e.g. "hostil|registro";
#                              default: the whole suite.
#   QUINTAREL_VALGRIND_HOSTILE_N  random values per kind and form of the
#                              hostile-input test under valgrind (default 30;
#                              the sanitizer part uses the test's own 150).
#   QUINTAREL_VALGRIND_ORIGINS=1  add --track-origins=yes, which tells where
#                              an uninitialised value came from and doubles
#                              the time of the valgrind part.
#   QUINTAREL_TSAN_FILTER      testthat filter for the ThreadSanitizer part;
#                              default "threads". The interrupt test cannot
#                              run there: its child R process would load the
#                              instrumented package without the runtime.
#   QUINTAREL_TSAN_THREADS     doc_threads() for the tests of that part that
#                              do not set it themselves (default 4).
#   QUINTAREL_MEMCHECK_SERIAL=1  run the parts one after the other, each
#                              on all the cores, whatever the machine.
#   QUINTAREL_MEMCHECK_KEEP=1  keep the work directory with the builds and
#                              the logs (its path is printed).
#
# Each build is made from a copy of the sources and goes to a temporary
# library, its flags in a temporary R_MAKEVARS_USER file that stands in for
# ~/.R/Makevars; nothing in the worktree or in ~/.R is written. The slow
# tests (10 million elements, the long hostile run) stay skipped: their
# variables are removed from the environment. Reads no stdin. Needs gcc
# (the compiler R uses) with its libasan, libubsan and libtsan, setarch,
# and valgrind.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
parts="${1:-all}"
case "$parts" in
  all | asan | tsan | valgrind) ;;
  *)
    echo "usage: bash tools/memcheck.sh [all|asan|tsan|valgrind]" >&2
    exit 2
    ;;
esac

work="$(mktemp -d "${TMPDIR:-/tmp}/quintarel-memcheck.XXXXXX")"
if [ "${QUINTAREL_MEMCHECK_KEEP:-}" = 1 ]; then
  echo "memcheck: work directory $work"
else
  trap 'rm -rf "$work"' EXIT
fi

. "$root/tools/lib.sh"

unset QUINTAREL_SCALE QUINTAREL_HOSTILE_N QUINTAREL_HOSTILE_SEED R_MAKEVARS_SITE
# The checked builds keep their debugging sections, so that reports name lines.
export QUINTAREL_KEEP_DEBUG=1
# The tests skipped on CRAN run here.
export NOT_CRAN=true

san_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
tsan_flags="-fsanitize=thread -fno-omit-frame-pointer"

# The flags of every compiler, whichever C++ standard the package asks for.
write_makevars() {  # file, compiler flags, linker flags
  {
    for v in CFLAGS CXXFLAGS CXX11FLAGS CXX14FLAGS CXX17FLAGS CXX20FLAGS; do
      echo "$v = $2"
    done
    echo "LDFLAGS = $3"
  } >"$1"
}

# Builds and installs the package into a library of its own; prints the
# end of the build log only when it fails.
install_package() {  # makevars, library, further R CMD INSTALL options
  local makevars="$1" lib="$2"
  shift 2
  mkdir -p "$lib"
  # A copy of the sources for each build, so that the builds leave nothing in
  # the worktree and the parts run side by side.
  copy_sources "$lib-src"
  if ! R_MAKEVARS_USER="$makevars" R CMD INSTALL --preclean "$@" -l "$lib" "$lib-src" \
      >"$lib.log" 2>&1 </dev/null; then
    tail -n 40 "$lib.log" >&2
    return 1
  fi
}

# The suite runs as tools/test.sh runs it, its files shared by several
# processes (run_suite() of tools/lib.sh, with tools/run-tests.R), each
# process started under the tool. The programs of the checks, in
# tools/memcheck/: canary.c and canary-omp.c hold the faults each run must catch, and gomp-edges.c tells
# ThreadSanitizer where OpenMP regions start and end. The C programs are
# built in a copy, so that their objects stay out of the worktree.
# Each part builds them in a directory of its own, $cdir, a copy.
build_canary() {  # makevars, name of the library, source (default canary.c)
  (cd "$cdir" && R_MAKEVARS_USER="$1" R CMD SHLIB -o "$2" "${3:-canary.c}" \
    >"$2.log" 2>&1 </dev/null)
}

# Number of sanitizer reports: report files plus reports in an output.
sanitizer_reports() {  # directory of report files, output file
  local files in_output
  files=$(find "$1" -type f | wc -l)
  in_output=$(grep -cE 'runtime error:|ERROR: (Address|Leak)Sanitizer|(WARNING|ERROR|FATAL): ThreadSanitizer' \
    "$2" || true)
  echo $((files + in_output))
}

# The end of a sanitizer part: shows its reports, adds its line to the
# summary, and fails when it found any or a test failed.
sanitizer_verdict() {  # name, directory of report files, output file, exit status, suite, times
  local reports result verdict f
  reports=$(sanitizer_reports "$2" "$3")
  for f in "$2"/*; do
    [ -f "$f" ] || continue
    echo "---- $f" >&2
    head -n 80 "$f" >&2
  done
  result="no result"
  [ ! -f "$5/result" ] || result="$(cat "$5/result")"
  verdict=clean
  if [ "$reports" -gt 0 ] || [ "$4" -ne 0 ]; then verdict=FAILED; fi
  summary+=("$1: $verdict, $reports report(s); tests: $result;" "  $6")
  [ "$verdict" = clean ]
}

seconds() { date +%s; }
summary=()
status=0

run_asan() {
  local cdir="$work/canary-asan"
  mkdir -p "$cdir"
  cp "$root"/tools/memcheck/*.c "$cdir/"
  local t0 t1 t2 rc=0 call caught
  local lib="$work/lib-asan" logs="$work/asan-logs" mk="$work/asan.mk"
  local libasan libubsan
  t0=$(seconds)
  echo "== memcheck: sanitizer build (ASan + UBSan)"
  libasan="$(gcc -print-file-name=libasan.so)"
  libubsan="$(gcc -print-file-name=libubsan.so)"
  if [ ! -e "$libasan" ] || [ ! -e "$libubsan" ]; then
    echo "memcheck: gcc's libasan.so or libubsan.so is missing" >&2
    summary+=("sanitizers: NOT RUN (no libasan or libubsan)")
    return 1
  fi
  write_makevars "$mk" "-g -O1 $san_flags" "$san_flags"
  # The install's own loading test would run without the runtime preloaded.
  if ! install_package "$mk" "$lib" --no-test-load; then
    summary+=("sanitizers: FAILED to build")
    return 1
  fi
  if ! nm -D "$lib/quintarel/libs/quintarel.so" | grep __asan_init >/dev/null; then
    echo "memcheck: the sanitizer flags did not reach the build" >&2
    summary+=("sanitizers: FAILED (the build is not instrumented)")
    return 1
  fi
  # R itself is not built with ASan and frees little at exit: no leak
  # detection. ASan's reports go to files, which also catches those of child
  # processes (the interrupt test starts one); UBSan's go to the output,
  # which is searched for both.
  local env=(
    LD_PRELOAD="$libasan $libubsan"
    ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:log_path=$logs/asan"
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan"
  )
  build_canary "$mk" canary-asan.so
  for call in '"canary_use_after_free", 1L' '"canary_overflow", .Machine$integer.max'; do
    rm -rf "$logs"
    mkdir "$logs"
    caught=1
    env "${env[@]}" Rscript --vanilla \
      -e "dyn.load('$cdir/canary-asan.so'); .Call($call)" >"$cdir/out" 2>&1 \
      </dev/null && caught=0
    [ "$(sanitizer_reports "$logs" "$cdir/out")" -gt 0 ] || caught=0
    if [ $caught -eq 0 ]; then
      echo "memcheck: the sanitizers missed the planted fault .Call($call)" >&2
      summary+=("sanitizers: FAILED (a planted fault was not caught)")
      return 1
    fi
  done
  rm -rf "$logs"
  mkdir "$logs"
  t1=$(seconds)
  echo "== memcheck: test suite under ASan + UBSan ($workers_asan processes)"
  plan_suite "$work/asan-suite"
  set +e
  run_suite "$work/asan-suite" "$workers_asan" env "${env[@]}" QUINTAREL_ROOT="$root" \
    QUINTAREL_MEMCHECK=asan QUINTAREL_TEST_LIB="$lib" R_LIBS="$lib" R --vanilla --no-echo \
    </dev/null 2>&1 | tee "$work/asan-output.log"
  rc=${PIPESTATUS[0]}
  set -e
  t2=$(seconds)
  sanitizer_verdict sanitizers "$logs" "$work/asan-output.log" "$rc" "$work/asan-suite" \
    "build $((t1 - t0)) s, suite $((t2 - t1)) s"
}

# libgomp is not built with ThreadSanitizer: the run preloads gomp-edges.c,
# which tells the runtime what OpenMP guarantees at the start and end of a
# region (the file says why that is needed).
run_tsan() {
  local cdir="$work/canary-tsan"
  mkdir -p "$cdir"
  cp "$root"/tools/memcheck/*.c "$cdir/"
  local t0 t1 t2 rc=0 call caught imports rhome
  local lib="$work/lib-tsan" logs="$work/tsan-logs" mk="$work/tsan.mk"
  local canary_mk="$work/tsan-canary.mk" edges="$cdir/gomp-edges.so" libtsan
  t0=$(seconds)
  echo "== memcheck: ThreadSanitizer build"
  libtsan="$(gcc -print-file-name=libtsan.so)"
  if [ ! -e "$libtsan" ] || ! command -v setarch >/dev/null 2>&1; then
    echo "memcheck: gcc's libtsan.so or setarch is missing" >&2
    summary+=("threads: NOT RUN (no libtsan or setarch)")
    return 1
  fi
  write_makevars "$mk" "-g -O1 $tsan_flags" "-fsanitize=thread"
  if ! install_package "$mk" "$lib" --no-test-load; then
    summary+=("threads: FAILED to build")
    return 1
  fi
  if ! nm -D "$lib/quintarel/libs/quintarel.so" | grep __tsan_init >/dev/null; then
    echo "memcheck: the ThreadSanitizer flags did not reach the build" >&2
    summary+=("threads: FAILED (the build is not instrumented)")
    return 1
  fi
  # A region started through another entry of libgomp (a combined parallel
  # loop, sections) would get no edges: every one must be wrapped.
  imports=$(nm -D --undefined-only "$lib/quintarel/libs/quintarel.so" |
    grep -oE 'GOMP_parallel[A-Za-z_]*' | sort -u | grep -vx GOMP_parallel || true)
  if [ -n "$imports" ]; then
    echo "memcheck: quintarel starts regions through $imports, which gomp-edges.c does not wrap" >&2
    summary+=("threads: FAILED (a parallel entry without edges)")
    return 1
  fi
  if ! gcc -shared -fPIC -g -O1 -fsanitize=thread -fopenmp -o "$edges" \
      "$cdir/gomp-edges.c" -ldl >"$edges.log" 2>&1; then
    cat "$edges.log" >&2
    summary+=("threads: FAILED to build the edges library")
    return 1
  fi
  write_makevars "$canary_mk" "-g -O1 $tsan_flags -fopenmp" "-fsanitize=thread -fopenmp"
  build_canary "$canary_mk" canary-tsan.so canary-omp.c
  # R's own binary, run directly: ThreadSanitizer maps its shadow memory at
  # fixed addresses, which address-space randomisation may have given away;
  # setarch -R turns it off for the process. A report stops the process at
  # the first race, in a file, so that a racy run cannot take hours.
  rhome="$(R RHOME)"
  local env=(
    R_HOME="$rhome"
    LD_PRELOAD="$libtsan $edges"
    TSAN_OPTIONS="halt_on_error=1:history_size=7:log_path=$logs/tsan"
  )
  local r=(setarch "$(uname -m)" -R "$rhome/bin/exec/R" --vanilla --no-echo)
  for call in canary_race canary_reduction; do
    rm -rf "$logs"
    mkdir "$logs"
    env "${env[@]}" "${r[@]}" -e "dyn.load('$cdir/canary-tsan.so')" \
      -e "for (k in 1:3) .Call('$call', as.double(1:1e5))" >"$cdir/out" 2>&1 </dev/null
    caught=$(sanitizer_reports "$logs" "$cdir/out")
    if [ "$call" = canary_race ] && [ "$caught" -eq 0 ]; then
      echo "memcheck: ThreadSanitizer missed the planted data race" >&2
      summary+=("threads: FAILED (the planted race was not caught)")
      return 1
    fi
    if [ "$call" = canary_reduction ] && [ "$caught" -gt 0 ]; then
      cat "$cdir/out" "$logs"/* >&2
      echo "memcheck: ThreadSanitizer reported a sound OpenMP reduction" >&2
      summary+=("threads: FAILED (a race reported in sound code)")
      return 1
    fi
  done
  rm -rf "$logs"
  mkdir "$logs"
  t1=$(seconds)
  echo "== memcheck: multi-threaded tests under ThreadSanitizer" \
    "(filter: ${QUINTAREL_TSAN_FILTER:-threads})"
  plan_suite "$work/tsan-suite" "${QUINTAREL_TSAN_FILTER:-threads}"
  set +e
  run_suite "$work/tsan-suite" "$workers_tsan" env "${env[@]}" QUINTAREL_ROOT="$root" \
    QUINTAREL_MEMCHECK=tsan QUINTAREL_TEST_LIB="$lib" \
    QUINTAREL_MEMCHECK_THREADS="${QUINTAREL_TSAN_THREADS:-4}" R_LIBS="$lib" "${r[@]}" \
    </dev/null 2>&1 | tee "$work/tsan-output.log"
  rc=${PIPESTATUS[0]}
  set -e
  t2=$(seconds)
  sanitizer_verdict threads "$logs" "$work/tsan-output.log" "$rc" "$work/tsan-suite" \
    "build $((t1 - t0)) s, tests $((t2 - t1)) s"
}

run_valgrind() {
  local cdir="$work/canary-valgrind"
  mkdir -p "$cdir"
  cp "$root"/tools/memcheck/*.c "$cdir/"
  local t0 t1 t2 rc=0 errors=0 n f result verdict vg
  local lib="$work/lib-valgrind" logs="$work/valgrind-logs" mk="$work/valgrind.mk"
  t0=$(seconds)
  echo "== memcheck: build for valgrind (-g -O2)"
  if ! command -v valgrind >/dev/null 2>&1; then
    echo "memcheck: valgrind is missing" >&2
    summary+=("valgrind: NOT RUN (no valgrind)")
    return 1
  fi
  write_makevars "$mk" "-g -O2" ""
  if ! install_package "$mk" "$lib"; then
    summary+=("valgrind: FAILED to build")
    return 1
  fi
  # Leaks count as errors only when definite: R keeps most of its memory
  # reachable until it exits.
  vg="valgrind --tool=memcheck --error-exitcode=1"
  [ "${QUINTAREL_VALGRIND_ORIGINS:-}" != 1 ] || vg="$vg --track-origins=yes"
  vg="$vg --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite"
  [ ! -f "$root/tools/valgrind.supp" ] || vg="$vg --suppressions=$root/tools/valgrind.supp"
  build_canary "$mk" canary-valgrind.so
  local canary="dyn.load('$cdir/canary-valgrind.so')"
  canary="$canary; invisible(.Call('canary_use_after_free', 1L))"
  if R -d "$vg --log-file=$cdir/valgrind.log" --vanilla --no-echo -e "$canary" \
      >/dev/null 2>&1 </dev/null; then
    echo "memcheck: valgrind missed the planted fault" >&2
    summary+=("valgrind: FAILED (the planted fault was not caught)")
    return 1
  fi
  mkdir "$logs"
  t1=$(seconds)
  echo "== memcheck: test suite under valgrind ($workers_valgrind processes)" \
    "${QUINTAREL_VALGRIND_FILTER:+(filter: $QUINTAREL_VALGRIND_FILTER)}"
  plan_suite "$work/valgrind-suite" "${QUINTAREL_VALGRIND_FILTER:-}"
  QUINTAREL_ROOT="$root" QUINTAREL_MEMCHECK=valgrind QUINTAREL_TEST_LIB="$lib" \
    QUINTAREL_HOSTILE_N="${QUINTAREL_VALGRIND_HOSTILE_N:-30}" R_LIBS="$lib" \
    run_suite "$work/valgrind-suite" "$workers_valgrind" \
    R -d "$vg --log-file=$logs/valgrind.%p.log" --vanilla --no-echo </dev/null || rc=$?
  t2=$(seconds)
  # One log per process; a fork that never ran R code leaves only a header.
  for f in "$logs"/*.log; do
    n=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$f" | tail -n 1)
    if [ -n "$n" ] && [ "$n" -gt 0 ]; then
      errors=$((errors + n))
      echo "---- $f" >&2
      sed -n '/== Command:/,$p' "$f" | head -n 150 >&2
    fi
  done
  result="no result"
  [ ! -f "$work/valgrind-suite/result" ] || result="$(cat "$work/valgrind-suite/result")"
  verdict=clean
  if [ "$errors" -gt 0 ] || [ $rc -ne 0 ]; then verdict=FAILED; fi
  summary+=("valgrind: $verdict, $errors error(s); tests: $result;"
    "  build $((t1 - t0)) s, suite $((t2 - t1)) s")
  [ "$verdict" = clean ]
}

# A part run in the background: its summary lines go to a file.
run_part() {  # asan, tsan or valgrind
  local rc=0
  summary=()
  "run_$1" || rc=1
  printf '%s\n' "${summary[@]}" >"$work/$1.summary"
  return $rc
}

# The parts run side by side when the machine has the cores and the memory
# for them (each process of a part takes up to 1.5 GB), one after the other
# otherwise; each then has all the cores. Side by side, valgrind, by far the
# slowest, gets most of the cores; ThreadSanitizer runs one file, on four
# threads.
ncores=$(cores)
export MAKEFLAGS="${MAKEFLAGS:--j$ncores}"
memory_gb=$(awk '/^MemAvailable:/ {print int($2 / 1048576)}' /proc/meminfo 2>/dev/null || echo 0)
selected=()
for p in asan tsan valgrind; do
  if [ "$parts" = all ] || [ "$parts" = "$p" ]; then selected+=("$p"); fi
done
side_by_side=0
if [ ${#selected[@]} -gt 1 ] && [ "$ncores" -ge 6 ] && [ "$memory_gb" -ge 12 ] &&
    [ "${QUINTAREL_MEMCHECK_SERIAL:-}" != 1 ]; then
  side_by_side=1
fi
workers_asan=$ncores
workers_tsan=$ncores
workers_valgrind=$ncores
if [ $side_by_side -eq 1 ]; then
  workers_asan=$(( ncores / 3 ))
  workers_tsan=1
  workers_valgrind=$(( ncores - workers_asan ))
  # The memory each process may take is bounded too.
  max_workers=$(( memory_gb * 2 / 3 ))
  [ "$workers_valgrind" -le "$max_workers" ] || workers_valgrind=$max_workers
fi

start=$(seconds)
if [ $side_by_side -eq 1 ]; then
  echo "== memcheck: ${selected[*]} side by side ($ncores cores, $memory_gb GB available);" \
    "each part's output follows when it ends"
  pids=()
  for p in "${selected[@]}"; do
    run_part "$p" >"$work/$p.log" 2>&1 </dev/null &
    pids+=($!)
  done
  for i in "${!selected[@]}"; do
    wait "${pids[$i]}" || status=1
    echo "==== memcheck: output of the ${selected[$i]} part"
    cat "$work/${selected[$i]}.log"
  done
else
  for p in "${selected[@]}"; do run_part "$p" || status=1; done
fi
summary=()
for p in "${selected[@]}"; do
  [ ! -f "$work/$p.summary" ] || mapfile -t -O ${#summary[@]} summary <"$work/$p.summary"
done

echo "== memcheck summary"
for line in "${summary[@]}"; do echo "  $line"; done
echo "  total $(($(seconds) - start)) s"
if [ $status -eq 0 ]; then echo "memcheck: clean"; else echo "memcheck: FAILED"; fi
exit $status
