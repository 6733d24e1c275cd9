# A register split into files: doc_validar_arquivos() with its defaults
# (forked workers), in one process, on mirai daemons and on a PSOCK
# cluster, against reading the files alone in the same daemons;
# doc_limpar_arquivos() against the audit on the same mapper; and the
# function's own cost per file. Every figure is of this run, on the same
# files, with the load average of the machine at each timed run beside it.
# See bench/README.md.
#
#   R_LIBS=<library with quintarel and mirai> Rscript bench/arquivos.R [options]
#
#   --files=100        files
#   --rows=1e6         CPFs per file, in batches of --batch rows
#   --batch=2.5e5
#   --form=formatted   formatted CPFs (18 bytes a row in the file), or bare (15)
#   --rounds=3         runs of each method, taken in turns
#   --billion          10^9 rows: --files=1000 --rows=1e6, about 18 GB of files
#                      (15 bare) in the page cache, with the defaults, mirai and
#                      PSOCK only (the cleaning and the single process are
#                      measured on 10^8); about a minute a round. The machine
#                      needs the files' size in free memory. The files are
#                      written to a temporary folder and removed after.
#   --dir=DIR          where the files go (default: a directory under tempdir(),
#                      kept when given, so that a second run reuses them)
#   --out=FILE         where the section goes (default bench/RESULTS.md)

suppressPackageStartupMessages({
  library(quintarel)
  library(nanoarrow)
})

script_path <- function() {
  arg <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(arg) == 0L) return(file.path(getwd(), "bench", "arquivos.R"))
  normalizePath(sub("^--file=", "", arg[1L]))
}
bench_dir <- dirname(script_path())
root_dir <- dirname(bench_dir)
source(file.path(bench_dir, "helpers.R"))

billion <- "--billion" %in% commandArgs(TRUE)
n_files <- as.integer(numbers_option("files", if (billion) "1000" else "100"))
rows <- numbers_option("rows", "1e6")
batch_rows <- numbers_option("batch", "2.5e5")
form <- match.arg(option("form", "formatted"), c("formatted", "bare"))
rounds <- as.integer(numbers_option("rounds", "3"))
dir <- option("dir", "")
keep <- nzchar(dir)
if (!keep) dir <- file.path(tempdir(), "arquivos")
out_path <- option("out", file.path(bench_dir, "RESULTS.md"))
cores <- parallel::detectCores()
load_start <- load_average()

# The files -----------------------------------------------------------------

dir.create(dir, showWarnings = FALSE, recursive = TRUE)
paths <- file.path(dir, sprintf("parte-%04d-%s.arrows", seq_len(n_files), form))
one_batch <- function(n) {
  cpf <- doc_gerar(n, formatado = form == "formatted", arrow = TRUE)
  nanoarrow_array_modify(nanoarrow_array_init(na_struct(list(cpf = na_string()))),
                         list(length = n, null_count = 0, children = list(cpf = cpf)))
}
# The files are made in forked workers of one thread each, file by file.
missing_files <- which(!file.exists(paths))
made <- parallel::mclapply(missing_files, function(i) {
  set.seed(i)
  doc_threads(1)
  sizes <- diff(unique(c(seq(0, rows, by = batch_rows), rows)))
  batches <- lapply(sizes, one_batch)
  write_nanoarrow(basic_array_stream(batches, schema = infer_nanoarrow_schema(batches[[1L]])),
                  paths[[i]])
  TRUE
}, mc.cores = max(1L, min(8L, parallel::detectCores() - 1L)))
if (!all(vapply(made, isTRUE, NA))) stop("some files could not be written")
made <- length(made)
gb <- sum(file.size(paths)) / 1e9
say(sprintf("%d files of %s rows in %s (%d made now), %.2f GB", n_files, fmt(rows), dir, made, gb))

# The workers ---------------------------------------------------------------

lib <- .libPaths()
start_mirai <- function(n, threads) {
  mirai::daemons(url = "tcp://127.0.0.1:0", dispatcher = TRUE)
  mirai::launch_local(n)
  deadline <- Sys.time() + 60
  while (mirai::status()$connections < n && Sys.time() < deadline) Sys.sleep(0.05)
  if (mirai::status()$connections < n) stop("the mirai daemons did not connect")
  mirai::everywhere({
    .libPaths(lib)
    suppressPackageStartupMessages(library(quintarel))
    doc_threads(threads)
  }, lib = lib, threads = threads)[]
  invisible(unlist(mirai::everywhere(Sys.getpid())[]))
}
mirai_mapa <- function(x, f) mirai::mirai_map(x, f)[.stop]

# Reading alone: every batch of the file and nothing else.
read_only <- function(p) {
  s <- nanoarrow::read_nanoarrow(p)
  n <- 0
  while (!is.null(b <- s$get_next())) n <- n + b$length
  s$release()
  n
}

peak_mb <- function(pids) {
  vapply(pids, function(pid) {
    l <- grep("^VmHWM", readLines(sprintf("/proc/%d/status", pid)), value = TRUE)
    as.numeric(gsub("[^0-9]", "", l)) / 1024
  }, 0)
}

elapsed <- function(expr) system.time(expr)[["elapsed"]]

# What else ran on the machine: the cores busy (all processes, from
# /proc/stat) less the cores this run's own processes used (their times in
# /proc/<pid>/stat, the children they waited for included: forked workers),
# over a timed run. The load average alone would count this run's workers.
busy_ticks <- function() {
  v <- as.numeric(strsplit(readLines("/proc/stat", 1L), " +")[[1L]][-1L])
  sum(v[c(1:3, 6:8)])
}
own_ticks <- function(pids) {
  sum(vapply(pids, function(pid) {
    f <- strsplit(sub("^.*\\) ", "", readLines(sprintf("/proc/%d/stat", pid), 1L)), " ")[[1L]]
    sum(as.numeric(f[12:15]))
  }, 0))
}
times <- list()
peaks <- list()
record <- function(name, seconds) times[[name]] <<- c(times[[name]], seconds)

want <- rows * n_files
check_total <- function(res) {
  if (sum(res$validos) != want) stop("the audit counted ", sum(res$validos), ", not ", want)
}

workers <- max(1L, cores - 1L)
psock <- c(max(1L, workers %/% 2L), 2L)
default_threads <- doc_threads()
# The defaults' workers: the number of a session that never set doc_threads().
default_workers <- quintarel:::file_workers()
# The defaults as a session that never set doc_threads() has them.
as_defaults <- function() {
  doc_threads(default_threads)
  assign("threads_set", NULL, envir = quintarel:::the)
}
destino <- file.path(dir, "limpo")
audit <- function(mapa = NULL) check_total(doc_validar_arquivos(paths, mapa = mapa))
clean <- function(mapa = NULL) check_total(doc_limpar_arquivos(paths, destino, mapa = mapa))
psock_mapa <- function(x, f) parallel::parLapplyLB(cl, x, f)
mirai_name <- sprintf("mirai %d x 1", workers)
psock_name <- sprintf("PSOCK %d x %d", psock[[1L]], psock[[2L]])
defaults_name <- sprintf("defaults: %d forked workers", default_workers)
one_name <- "one process (mapa = lapply), doc_threads(4)"
read_name <- paste(mirai_name, ": reading the batches only")
clean_defaults_name <- sprintf("cleaning, defaults: %d forked workers", default_workers)
clean_mirai_name <- paste("cleaning,", mirai_name)
methods <- list(
  list(name = defaults_name, setup = as_defaults, run = audit),
  list(name = one_name, setup = function() doc_threads(4), run = function() audit(lapply)),
  list(name = paste(mirai_name, "(mapa = NULL)"), daemons = c(workers, 1), run = audit),
  list(name = read_name, daemons = c(workers, 1),
       run = function() stopifnot(sum(unlist(mirai_mapa(paths, read_only))) == want)),
  list(name = psock_name, psock = psock, run = function() audit(psock_mapa)),
  list(name = clean_defaults_name, setup = as_defaults, run = clean),
  list(name = clean_mirai_name, daemons = c(workers, 1), run = clean)
)
# At 10^9 rows: the defaults, mirai and PSOCK (one process would take
# minutes a run, and the cleaned files would not fit in the page cache
# beside the inputs).
if (billion) methods <- methods[-c(2L, 6L, 7L)]

# Each round runs every method once, so that a change of load on the
# shared machine falls on all of them. The load average (over one minute)
# is read as each timed run ends.
loads <- list()
busy_others <- list()
for (r in seq_len(rounds)) {
  for (m in methods) {
    pids <- Sys.getpid()
    if (!is.null(m$setup)) m$setup()
    if (!is.null(m$daemons)) pids <- start_mirai(m$daemons[[1L]], m$daemons[[2L]])
    if (!is.null(m$psock)) {
      cl <- parallel::makePSOCKcluster(m$psock[[1L]], master = "127.0.0.1")
      parallel::clusterCall(cl, function(lib, threads) {
        .libPaths(lib)
        quintarel::doc_threads(threads)
      }, lib, m$psock[[2L]])
      pids <- unlist(parallel::clusterCall(cl, Sys.getpid))
    }
    m$run()  # warm: the page cache holds the files, and each worker has read one
    busy <- busy_ticks()
    own <- own_ticks(pids)
    s <- elapsed(m$run())
    others <- max(0, (busy_ticks() - busy) - (own_ticks(pids) - own)) / 100 / s
    record(m$name, s)
    load_now <- as.numeric(strsplit(load_average(), " ")[[1L]][[1L]])
    loads[[m$name]] <- c(loads[[m$name]], load_now)
    busy_others[[m$name]] <- c(busy_others[[m$name]], others)
    peaks[[m$name]] <- range(c(peaks[[m$name]], peak_mb(pids)))
    if (!is.null(m$daemons)) mirai::daemons(0)
    if (!is.null(m$psock)) parallel::stopCluster(cl)
    if (!is.null(m$teardown)) m$teardown()
    say(sprintf("round %d: %s %.2f s (load %.1f, %.1f cores busy with other work)", r, m$name,
                s, load_now, others))
  }
}

# The function's own cost per file: files of one row, where reading is
# nearly nothing, against the loop that reads and validates them bare.
tiny <- file.path(dir, sprintf("um-%03d.arrows", seq_len(200)))
for (p in tiny[!file.exists(tiny)]) write_nanoarrow(one_batch(1), p)
doc_threads(1)
bare <- function() {
  for (p in tiny) doc_validar(read_nanoarrow(p))
}
own <- numeric()
bare_s <- numeric()
for (r in seq_len(5L)) {
  own <- c(own, elapsed(doc_validar_arquivos(tiny)))
  bare_s <- c(bare_s, elapsed(bare()))
}
overhead_ms <- 1000 * (stats::median(own) - stats::median(bare_s)) / length(tiny)
per_file_ms <- 1000 * stats::median(own) / length(tiny)

unlink(destino, recursive = TRUE)
if (!keep) unlink(dir, recursive = TRUE)

# The section ---------------------------------------------------------------

med <- vapply(times, stats::median, 0)
figure <- function(name) if (name %in% names(med)) med[[name]] else NA_real_
defaults <- figure(defaults_name)
lapply4 <- figure(one_name)
daemons <- figure(paste(mirai_name, "(mapa = NULL)"))
read_d <- figure(read_name)
clean_f <- figure(clean_defaults_name)
clean_d <- figure(clean_mirai_name)
base <- if (billion) defaults else lapply4
range_label <- function(l) sprintf("%.1f to %.1f", min(l), max(l))
table <- data.frame(
  method = names(times),
  seconds = vapply(times, function(t) sprintf("%s (%s to %s)", fmt(stats::median(t)),
                                              fmt(min(t)), fmt(max(t))), ""),
  x = fmt(base / med),
  `load average after the runs` = vapply(loads, range_label, ""),
  `cores busy with other work` = vapply(busy_others, range_label, ""),
  `peak MB per process` = vapply(peaks, function(p) sprintf("%.0f to %.0f", p[1], p[2]), ""),
  check.names = FALSE
)
names(table)[[3L]] <- if (billion) "x faster than the defaults" else "x faster than one process"
targets <- if (billion) {
  data.frame(
    target = c("10^9 rows with the defaults in at most 20 s",
               sprintf("10^9 rows on %s in at most 8 s", mirai_name),
               sprintf("%s within 1.3x of reading the same files alone in the same daemons",
                       mirai_name)),
    figure = c(sprintf("%s s", fmt(defaults)), sprintf("%s s", fmt(daemons)),
               sprintf("%sx", fmt(daemons / read_d))),
    result = met_label(c(defaults <= 20, daemons <= 8, daemons / read_d <= 1.3))
  )
} else {
  data.frame(
    target = c(sprintf("the defaults within 2x %s", mirai_name),
               sprintf("%s within 1.3x of reading the same files alone in the same daemons",
                       mirai_name),
               "cleaning within 3x the audit, with the defaults",
               sprintf("cleaning within 3x the audit, on %s", mirai_name),
               "the function's own cost under 5 ms per file"),
    figure = c(sprintf("%sx", fmt(defaults / daemons)), sprintf("%sx", fmt(daemons / read_d)),
               sprintf("%sx", fmt(clean_f / defaults)), sprintf("%sx", fmt(clean_d / daemons)),
               sprintf("%s ms", fmt(overhead_ms))),
    result = met_label(c(defaults / daemons <= 2, daemons / read_d <= 1.3,
                         clean_f / defaults <= 3, clean_d / daemons <= 3, overhead_ms < 5))
  )
}
command <- sprintf("Command: `R_LIBS=<library> Rscript bench/arquivos.R %s--rounds=%d`",
                   if (billion) sprintf("--billion --form=%s ", form)
                   else sprintf("--files=%d --rows=%s --form=%s ", n_files, fmt(rows), form),
                   rounds)
lines <- c(
  sprintf("## A register split into files (bench/arquivos.R%s)",
          if (billion) ", 10^9 rows" else ""),
  "",
  sprintf(paste("Run on %s: %s, %d logical cores (`nproc`; shared), load average %s at the",
                "start and %s at the end; R %s, quintarel at %s, mirai %s."),
          format(Sys.time(), "%Y-%m-%d %H:%M UTC", tz = "UTC"), cpu_name(), cores, load_start,
          load_average(), getRversion(), source_commit(root_dir), utils::packageVersion("mirai")),
  sprintf(paste("%d Arrow IPC files of %s %s CPFs each (batches of %s rows), %.2f GB,",
                "read from the page cache; each method run %d times in turns, after one warm",
                "run, with the workers on 127.0.0.1."),
          n_files, fmt(rows), form, fmt(batch_rows), gb, rounds),
  command,
  sprintf(paste("The defaults are `mapa = NULL` in a session that never set `doc_threads()`:",
                "%d forked workers of one thread each."), default_workers),
  paste("The load average is read as each timed run ends and counts the run's own workers;",
        "the cores busy with other work are what the rest of the machine used during the",
        "timed run (from /proc/stat, less the times of the run's own processes)."),
  "",
  md_table(targets),
  "",
  md_table(table),
  "",
  if (!billion) {
    c(paste("The cleaning reads each value once, for its canonical text and its status code",
            "together: its text answers are not timed apart."), "")
  },
  sprintf(paste("The function's own cost: %d files of one row each, %s ms per file through",
                "`doc_validar_arquivos()` against the bare loop of `read_nanoarrow()` and",
                "`doc_validar()` over them, one thread: %s ms more per file."),
          length(tiny), fmt(per_file_ms), fmt(overhead_ms))
)
cat(lines, sep = "\n")
write_section(out_path, if (billion) "arquivos-bilhao" else "arquivos", lines)
