# Inscrição Estadual: doc_validar() by one state (SP), by a state column of
# the 27 states, by the same values split by state beforehand (27 calls of
# one state each) and, as the yardstick, of CPFs, from R strings and from an
# Arrow string array; and the text answers (doc_normalizar(),
# doc_formatar(), doc_completar()) by one state and by the state column,
# from R strings and from Arrow; against another build of the package (the one before
# a change) in the same run. Each build runs in a process of its own, in
# turns (old, new, old, new...), so that the load of the shared machine falls
# on both; each process makes the same inputs from the same seed and times
# every case `--times` times, taking the median. The inputs of every size
# are drawn, in random order, from the same pools of distinct values: 1e5
# of each state for the column, as many SP numbers and CPFs for the others.
#
#   Rscript bench/ie.R --old=<library with the old build> --new=<library with
#     the new one> [--sizes=1e6,1e7] [--turns=2] [--times=5] [--budget=10]
#     [--threads=] [--cases=<regular expression>] [--keep=<folder>]
#     [--out=bench/RESULTS.md]
#
# `--cases=` times only the cases whose names it matches (all by default):
# the text answers of R strings at 1e7 take tens of seconds each, and a run
# that looks at the validation and the Arrow answers can leave them out;
# the ratios of the cases left out are blank.
#
# Each process's figures are kept as a CSV file in `--keep` (a temporary
# folder by default), named after its build and turn. `--old-csv=` or
# `--new-csv=`, one such file, stand for that build's processes, which are
# then not run: a build measured earlier on the same machine is compared
# with another without measuring it again (the machine's load may differ
# between the two; the ratios within each build do not depend on it).
#
# A case runs `--times` times, or fewer once its runs have taken `--budget`
# seconds (at least one timed run; a first run longer than that is the
# only one, warm-up and measure at once).

bench_dir <- local({
  file <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1L])
  if (is.na(file)) "bench" else dirname(file)
})
source(file.path(bench_dir, "helpers.R"))
sizes <- numbers_option("sizes", "1e6,1e7")
times <- as.integer(option("times", "5"))
budget <- as.numeric(option("budget", "10"))
threads <- option("threads", "")
case_filter <- option("cases", "")

# The text functions measured, by their names in the cases.
text_functions <- list(
  normalise = function(x, uf) doc_normalizar(x, "ie", uf = uf),
  format = function(x, uf) doc_formatar(x, "ie", uf = uf),
  complete = function(x, uf) doc_completar(x, "ie", uf = uf)
)

# One build, in its own process: the cases' medians as a CSV on `out`.
child <- function(out) {
  suppressPackageStartupMessages(library(quintarel))
  if (nzchar(threads)) doc_threads(as.integer(threads))
  # A full collection walks the pools, seconds on this heap: it is made once
  # before each case, and a collection of the young generation, which holds
  # the previous run's answers, before each run (system.time() would make a
  # full one).
  elapsed <- function(f, full = FALSE) {
    gc(FALSE, full = full)
    system.time(f(), gcFirst = FALSE)[["elapsed"]]
  }
  rows <- list()
  set.seed(27)
  uf <- getFromNamespace("ie_states", "quintarel")$uf
  distinct <- 1e5 * length(uf)
  pool <- unlist(lapply(uf, function(s) doc_gerar(1e5, "ie", uf = s, formatado = TRUE)))
  pool_states <- rep(uf, each = 1e5)
  pool_sp <- doc_gerar(distinct, "ie", uf = "SP", formatado = TRUE)
  pool_cpf <- doc_gerar(distinct, "cpf", formatado = TRUE)
  for (n in sizes) {
    set.seed(n)
    pick <- sample.int(distinct, n, replace = TRUE)
    column <- pool[pick]
    states <- pool_states[pick]
    one <- pool_sp[pick]
    cpf <- pool_cpf[pick]
    arrow <- lapply(list(one = one, column = column, cpf = cpf), nanoarrow::as_nanoarrow_array)
    # The column's values split by state beforehand: 27 calls of one state.
    parts <- split(column, states)
    arrow_parts <- lapply(parts, nanoarrow::as_nanoarrow_array)
    cases <- list(
      "IE, one state, R" = function() doc_validar(one, "ie", uf = "SP"),
      "IE, 27 calls of one state, R" = function() {
        for (s in names(parts)) doc_validar(parts[[s]], "ie", uf = s)
      },
      "IE, 27 states, R" = function() doc_validar(column, "ie", uf = states),
      "CPF, R" = function() doc_validar(cpf),
      "IE, one state, Arrow" = function() doc_validar(arrow$one, "ie", uf = "SP"),
      "IE, 27 calls of one state, Arrow" = function() {
        for (s in names(arrow_parts)) doc_validar(arrow_parts[[s]], "ie", uf = s)
      },
      "IE, 27 states, Arrow" = function() doc_validar(arrow$column, "ie", uf = states),
      "CPF, Arrow" = function() doc_validar(arrow$cpf),
      "IE diagnosis, 27 states, R" = function() doc_diagnosticar(column, "ie", uf = states),
      "IE diagnosis, 27 states, Arrow" = function() {
        doc_diagnosticar(arrow$column, "ie", uf = states)
      }
    )
    # The text answers, by one state and by the state column.
    for (f in names(text_functions)) {
      cases[[paste(f, "one state, R")]] <- local({
        g <- text_functions[[f]]
        function() g(one, "SP")
      })
      cases[[paste(f, "27 states, R")]] <- local({
        g <- text_functions[[f]]
        function() g(column, states)
      })
      cases[[paste(f, "one state, Arrow")]] <- local({
        g <- text_functions[[f]]
        function() g(arrow$one, "SP")
      })
      cases[[paste(f, "27 states, Arrow")]] <- local({
        g <- text_functions[[f]]
        function() g(arrow$column, states)
      })
    }
    # The answers by the column are those of one state at a time.
    check <- seq_len(2e4)
    want <- logical(length(check))
    for (s in uf) {
      k <- states[check] == s
      want[k] <- doc_validar(column[check][k], "ie", uf = s)
    }
    stopifnot(identical(doc_validar(column[check], "ie", uf = states[check]), want))
    for (case in grep(case_filter, names(cases), value = TRUE)) {
      # A warm-up run, then `times` runs, or fewer once they have taken
      # `budget` seconds: the old build's Arrow cases take tens of seconds.
      t <- elapsed(cases[[case]], full = TRUE)
      if (t < budget) t <- numeric()
      while (length(t) < times && (length(t) < 1L || sum(t) < budget)) {
        t <- c(t, elapsed(cases[[case]]))
      }
      say(size_label(n), case, sprintf("%.3f s (%d runs)", median(t), length(t)))
      rows[[length(rows) + 1L]] <- data.frame(n = n, case = case, seconds = median(t),
                                              runs = length(t))
    }
  }
  utils::write.csv(do.call(rbind, rows), out, row.names = FALSE)
}

if (nzchar(option("child", ""))) {
  child(option("child", ""))
  quit(save = "no")
}

libs <- c(old = option("old", ""), new = option("new", ""))
if (!all(nzchar(libs) | nzchar(c(option("old-csv", ""), option("new-csv", ""))))) {
  stop("give --old= and --new=, the libraries of the two builds (or their --old-csv=, --new-csv=)")
}
turns <- as.integer(option("turns", "2"))
out_path <- option("out", file.path(bench_dir, "RESULTS.md"))
# The tables of the turns done so far, printed and written to `out_path`
# after every turn, so that a run cut short keeps what it measured.
report <- function(results, done) {
  all <- do.call(rbind, results)
  # Each case's time, the median over the turns.
  seconds <- function(build, n, case) {
    median(all$seconds[all$build == build & all$n == n & all$case == case])
  }
  rows <- list()
  for (n in sizes) {
    for (build in names(libs)) {
      s <- function(case) seconds(build, n, case)
      rows[[length(rows) + 1L]] <- data.frame(
        n = size_label(n), build = build,
        "27 states / 27 calls, R" = s("IE, 27 states, R") / s("IE, 27 calls of one state, R"),
        "27 states / 27 calls, Arrow" =
          s("IE, 27 states, Arrow") / s("IE, 27 calls of one state, Arrow"),
        "27 states / SP, R" = s("IE, 27 states, R") / s("IE, one state, R"),
        "27 states / SP, Arrow" = s("IE, 27 states, Arrow") / s("IE, one state, Arrow"),
        "SP / CPF, R" = s("IE, one state, R") / s("CPF, R"),
        "SP / CPF, Arrow" = s("IE, one state, Arrow") / s("CPF, Arrow"),
        "27 states / CPF, Arrow" = s("IE, 27 states, Arrow") / s("CPF, Arrow"),
        check.names = FALSE
      )
    }
  }
  ratios <- do.call(rbind, rows)
  text_rows <- list()
  for (n in sizes) {
    for (build in names(libs)) {
      s <- function(case) seconds(build, n, case)
      row <- data.frame(n = size_label(n), build = build)
      for (f in names(text_functions)) {
        for (form in c("R", "Arrow")) {
          row[[paste0(f, ", ", form)]] <-
            s(paste0(f, " 27 states, ", form)) / s(paste0(f, " one state, ", form))
        }
      }
      text_rows[[length(text_rows) + 1L]] <- row
    }
  }
  text_ratios <- do.call(rbind, text_rows)
  cases <- unique(all$case)
  speed <- do.call(rbind, lapply(sizes, function(n) {
    data.frame(
      n = size_label(n), case = cases,
      "old, ms" = vapply(cases, function(k) 1e3 * seconds("old", n, k), 0),
      "new, ms" = vapply(cases, function(k) 1e3 * seconds("new", n, k), 0),
      "new / old" = vapply(cases, function(k) seconds("new", n, k) / seconds("old", n, k), 0),
      check.names = FALSE
    )
  }))
  shown <- function(df) {
    for (k in names(df)) if (is.numeric(df[[k]])) df[[k]] <- fmt(df[[k]])
    df
  }
  lines <- c(
    "## Inscrição Estadual by a state column, and from Arrow (bench/ie.R)",
    "",
    sprintf(paste("%s, %s; threads: %s; %d turns of each build, each case timed up to %d",
                  "times (fewer past %g s; the median, then the median over the turns); load",
                  "average %s before, %s after."),
            format(Sys.time(), "%Y-%m-%d %H:%M %Z"), cpu_name(),
            if (nzchar(threads)) threads else "default", done, times, budget, load_before,
            load_average()),
    "",
    "Ratios within each build:",
    "",
    md_table(shown(ratios)),
    "",
    "The text answers by the column of 27 states over one state (SP):",
    "",
    md_table(shown(text_ratios)),
    "",
    "Each case against the old build:",
    "",
    md_table(shown(speed))
  )
  cat(lines, sep = "\n")
  write_section(out_path, "ie", lines)
}


load_before <- load_average()
results <- list()
keep <- option("keep", tempdir())
given <- c(old = option("old-csv", ""), new = option("new-csv", ""))
for (turn in seq_len(turns)) {
  for (build in names(libs)) {
    if (nzchar(given[[build]])) {
      if (turn == 1L) {
        r <- utils::read.csv(given[[build]])
        r$build <- build
        r$turn <- turn
        results[[length(results) + 1L]] <- r
      }
      next
    }
    say("turn", turn, build, "build; load average", load_average())
    csv <- file.path(keep, sprintf("ie-%s-%d.csv", build, turn))
    status <- system2(
      file.path(R.home("bin"), "Rscript"),
      c(file.path(bench_dir, "ie.R"), paste0("--child=", csv),
        paste0("--sizes=", paste(sizes, collapse = ",")), paste0("--times=", times),
        paste0("--budget=", budget),
        paste0("--threads=", threads), shQuote(paste0("--cases=", case_filter))),
      env = paste0("R_LIBS=", libs[[build]])
    )
    if (status != 0L) stop("the ", build, " build's process failed")
    r <- utils::read.csv(csv)
    r$build <- build
    r$turn <- turn
    results[[length(results) + 1L]] <- r
  }
  report(results, turn)
}
