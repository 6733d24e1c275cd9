# Shell functions shared by the scripts of tools/; sourced, never run.

# Copies the sources of the package at $root, or only the given paths of
# them, into the directory `dest`, leaving out what is no source: git's
# data, the site and its libraries, objects and libraries of a build, check
# directories and tarballs. The builds of the scripts work on such a copy,
# so that they leave nothing in the worktree.
copy_sources() {  # dest, paths (default: all)
  local dest="$1"
  shift
  mkdir -p "$dest"
  tar -C "$root" --exclude=.git --exclude=site --exclude=node_modules --exclude='*.o' \
    --exclude='*.so' --exclude='*.Rcheck' --exclude='*.tar.gz' -cf - "${@:-.}" |
    tar -C "$dest" -xf -
}

# The C++ sources whose layout .clang-format sets, relative to $root: all of
# src/ but the generated RcppExports.cpp, unicode_table.h and kind_table.h,
# which stay as their generators write them.
formatted_sources() {
  (cd "$root" && ls src/*.cpp src/*.h |
     grep -vx -e src/RcppExports.cpp -e src/unicode_table.h -e src/kind_table.h)
}

# Cores this process may use (taskset and cgroup limits count; nproc knows
# them), for the workers of the suite and for make's -j.
cores() {
  nproc 2>/dev/null || echo 1
}

# The test files that must have the machine to themselves, as a regular
# expression on their names without "test-" and ".R": they measure times
# (the interrupt test), set and measure threads, fork, or run on ten million
# elements. run_suite() runs them one after the other, once the other files
# are done. The gctorture files are slow but measure nothing and use one
# core each: they share the pool, started first.
serial_tests='^(threads|escala|interrupcao|fork)$'

# The files that take longest, started first, so that no worker is left
# alone with a long one at the end; the others follow, the largest first.
# Measured: the longest under valgrind (formas, ie, hostil, leitura; the
# arrow files run there on two kinds, gctorture not at all), then the
# longest of the plain suite and under the sanitizers, in one order.
long_tests=(site formas formas-vazios ie hostil leitura gctorture-completar arrow tabela
  arrow-texto motor gctorture-textos arrow-formas-views arrow-formas-int64 gctorture-validar
  progresso arrow-formas-numeros arrow-formas-strings arquivos argumentos coluna fiscal tipos
  completar integer64)

# Writes the lists of test files for run_suite() to dir: "pool", the files
# the workers share, the longest first, and "serial"; only those whose name
# (without "test-" and ".R") matches the regular expression filter, when
# one is given, as testthat's filter does.
plan_suite() {  # dir, filter
  local dir="$1" filter="${2:-}" name f
  local tests="$root/tests/testthat"
  mkdir -p "$dir"
  : >"$dir/pool"
  : >"$dir/serial"
  {
    for name in "${long_tests[@]}"; do [ ! -f "$tests/test-$name.R" ] || echo "$tests/test-$name.R"; done
    # shellcheck disable=SC2012
    ls -S "$tests"/test-*.R
  } | awk '!seen[$0]++' | while read -r f; do
    name="$(basename "$f" .R)"
    name="${name#test-}"
    if [ -n "$filter" ] && ! [[ $name =~ $filter ]]; then continue; fi
    if [[ $name =~ $serial_tests ]]; then echo "$f" >>"$dir/serial"; else echo "$f" >>"$dir/pool"; fi
  done
}

# Runs the suite as plan_suite() planned it in dir, on `workers` cores:
# processes share the files of the pool, then one more runs the serial files
# one after the other, on a machine quiet but for them (with
# QUINTAREL_SERIAL_BESIDE=1 and 8 cores or more, beside the pool, which
# then leaves them the four cores the thread tests use). Each process has its log in dir, printed when it ends. The
# rest of the arguments is the command that starts R, to which
# "-f tools/run-tests.R --args ..." is added; the environment it needs
# (NOT_CRAN, QUINTAREL_TEST_LIB, R_LIBS...) is the caller's. Prints the
# seconds of each file, the tests that took over 30 s and the line
# "N passed, M failed, K skipped" (also in dir/result); fails when a test
# fails or a process crashes.
show_log() {  # the log of a worker, without the line testthat ends each file with
  sed '/^══ DONE/d' "$1" | cat -s
}
run_serial() {  # dir, command that starts R...
  local dir="$1" t0=$SECONDS status=0
  shift
  "$@" -f "$root/tools/run-tests.R" --args worker "$dir" serial >"$dir/serial.log" 2>&1 \
    </dev/null || {
    status=1
    echo "run_suite: the serial process failed" >>"$dir/serial.log"
  }
  echo "suite: $(wc -l <"$dir/serial") files one after the other: $((SECONDS - t0)) s" \
    >>"$dir/serial.log"
  return $status
}
run_suite() {  # dir, workers, command that starts R...
  local dir="$1" workers="$2" status=0 i n pids=() t0 serial_pid="" beside=0
  shift 2
  n=$(wc -l <"$dir/pool")
  if [ -s "$dir/serial" ] && [ "$workers" -ge 8 ] && [ "${QUINTAREL_SERIAL_BESIDE:-}" = 1 ]; then
    beside=1
    workers=$((workers - 4))
    run_serial "$dir" "$@" &
    serial_pid=$!
  fi
  [ "$workers" -le "$n" ] || workers=$n
  t0=$SECONDS
  for ((i = 1; i <= workers; i++)); do
    "$@" -f "$root/tools/run-tests.R" --args worker "$dir" pool >"$dir/worker-$i.log" 2>&1 \
      </dev/null &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || {
      status=1
      echo "run_suite: worker $((i + 1)) failed" >>"$dir/worker-$((i + 1)).log"
    }
    show_log "$dir/worker-$((i + 1)).log"
  done
  [ "$n" -eq 0 ] || echo "suite: $n files on $workers processes: $((SECONDS - t0)) s"
  if [ -s "$dir/serial" ]; then
    if [ $beside -eq 1 ]; then
      wait "$serial_pid" || status=1
    else
      run_serial "$dir" "$@" || status=1
    fi
    show_log "$dir/serial.log"
  fi
  Rscript --vanilla "$root/tools/run-tests.R" merge "$dir" </dev/null || status=1
  return $status
}
