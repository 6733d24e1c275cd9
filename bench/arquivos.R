# A register split into files: doc_validar_arquivos() with its defaults
# (forked workers), in one process, on mirai daemons and on a PSOCK
# cluster, against reading the files alone in the same daemons;
# doc_limpar_arquivos() against the audit on the same mapper; and the
# function's own cost per file. Every figure is of this run, on the same
# files. See bench/README.md.
#
#   R_LIBS=<library with quintarel and mirai> Rscript bench/arquivos.R [options]
#
#   --files=100        files
#   --rows=1e6         formatted CPFs per file, in batches of --batch rows
#   --batch=2.5e5
#   --rounds=3         runs of each method, taken in turns
#   --billion          10^9 rows: --files=1000 --rows=1e6, about 18 GB of files
#                      in the page cache and 2 to 3 minutes a round; run it on
#                      a machine of your own, not a shared one. The files are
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
rounds <- as.integer(numbers_option("rounds", "3"))
dir <- option("dir", "")
keep <- nzchar(dir)
if (!keep) dir <- file.path(tempdir(), "arquivos")
out_path <- option("out", file.path(bench_dir, "RESULTS.md"))
cores <- parallel::detectCores()
load_start <- load_average()

# The files -----------------------------------------------------------------

dir.create(dir, showWarnings = FALSE, recursive = TRUE)
paths <- file.path(dir, sprintf("parte-%03d.arrows", seq_len(n_files)))
one_batch <- function(n) {
  cpf <- doc_gerar(n, formatado = TRUE, arrow = TRUE)
  nanoarrow_array_modify(nanoarrow_array_init(na_struct(list(cpf = na_string()))),
                         list(length = n, null_count = 0, children = list(cpf = cpf)))
}
set.seed(21)
made <- 0L
for (p in paths[!file.exists(paths)]) {
  sizes <- diff(unique(c(seq(0, rows, by = batch_rows), rows)))
  batches <- lapply(sizes, one_batch)
  write_nanoarrow(basic_array_stream(batches, schema = infer_nanoarrow_schema(batches[[1L]])),
                  p)
  made <- made + 1L
}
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
destino <- file.path(dir, "limpo")
audit <- function(mapa = NULL) check_total(doc_validar_arquivos(paths, mapa = mapa))
clean <- function(mapa = NULL) check_total(doc_limpar_arquivos(paths, destino, mapa = mapa))
psock_mapa <- function(x, f) parallel::parLapplyLB(cl, x, f)
mirai_name <- sprintf("mirai %d x 1", workers)
psock_name <- sprintf("PSOCK %d x %d", psock[[1L]], psock[[2L]])
methods <- list(
  list(name = sprintf("defaults: %d forked workers", default_threads),
       setup = function() doc_threads(default_threads), run = audit),
  list(name = "one process (mapa = lapply), doc_threads(4)", setup = function() doc_threads(4),
       run = function() audit(lapply)),
  list(name = paste(mirai_name, "(mapa = NULL)"), daemons = c(workers, 1), run = audit),
  list(name = paste(mirai_name, ": reading the batches only"), daemons = c(workers, 1),
       run = function() stopifnot(sum(unlist(mirai_mapa(paths, read_only))) == want)),
  list(name = psock_name, psock = psock, run = function() audit(psock_mapa)),
  list(name = sprintf("cleaning, defaults: %d forked workers", default_threads),
       setup = function() doc_threads(default_threads), run = clean),
  list(name = paste("cleaning,", mirai_name), daemons = c(workers, 1), run = clean)
)

# Each round runs every method once, so that a change of load on the
# shared machine falls on all of them.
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
    s <- elapsed(m$run())
    record(m$name, s)
    peaks[[m$name]] <- range(c(peaks[[m$name]], peak_mb(pids)))
    if (!is.null(m$daemons)) mirai::daemons(0)
    if (!is.null(m$psock)) parallel::stopCluster(cl)
    say(sprintf("round %d: %s %.2f s", r, m$name, s))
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
defaults <- med[[methods[[1L]]$name]]
lapply4 <- med[[methods[[2L]]$name]]
daemons <- med[[methods[[3L]]$name]]
read_d <- med[[methods[[4L]]$name]]
clean_f <- med[[methods[[6L]]$name]]
clean_d <- med[[methods[[7L]]$name]]
table <- data.frame(
  method = names(times),
  seconds = vapply(times, function(t) sprintf("%s (%s to %s)", fmt(stats::median(t)),
                                              fmt(min(t)), fmt(max(t))), ""),
  `x faster than one process` = fmt(lapply4 / med),
  `peak MB per process` = vapply(peaks, function(p) sprintf("%.0f to %.0f", p[1], p[2]), ""),
  check.names = FALSE
)
targets <- data.frame(
  target = c(sprintf("the defaults within 2x %s", mirai_name),
             sprintf("%s within 1.3x of reading the same files alone in the same daemons",
                     mirai_name),
             "cleaning within 3x the audit, with the defaults",
             sprintf("cleaning within 3x the audit, on %s", mirai_name),
             "the function's own cost under 5 ms per file"),
  figure = c(sprintf("%sx", fmt(defaults / daemons)), sprintf("%sx", fmt(daemons / read_d)),
             sprintf("%sx", fmt(clean_f / defaults)), sprintf("%sx", fmt(clean_d / daemons)),
             sprintf("%s ms", fmt(overhead_ms))),
  result = met_label(c(defaults / daemons <= 2, daemons / read_d <= 1.3, clean_f / defaults <= 3,
                       clean_d / daemons <= 3, overhead_ms < 5))
)
lines <- c(
  "## A register split into files (bench/arquivos.R)",
  "",
  sprintf(paste("Run on %s: %s, %d logical cores (shared), load average %s at the start and",
                "%s at the end; R %s, quintarel at %s, mirai %s."),
          format(Sys.time(), "%Y-%m-%d %H:%M UTC", tz = "UTC"), cpu_name(), cores, load_start,
          load_average(), getRversion(), source_commit(root_dir), utils::packageVersion("mirai")),
  sprintf(paste("%d Arrow IPC files of %s formatted CPFs each (batches of %s rows), %.2f GB,",
                "read from the page cache; each method run %d times in turns, after one warm",
                "run, with the workers on 127.0.0.1."),
          n_files, fmt(rows), fmt(batch_rows), gb, rounds),
  sprintf("Command: `R_LIBS=<library> Rscript bench/arquivos.R --files=%d --rows=%s --rounds=%d`",
          n_files, fmt(rows), rounds),
  sprintf(paste("The defaults are `mapa = NULL` with `doc_threads()` at its default (%d):",
                "forked workers of one thread each."), default_threads),
  "",
  md_table(targets),
  "",
  md_table(table),
  "",
  sprintf(paste("The function's own cost: %d files of one row each, %s ms per file through",
                "`doc_validar_arquivos()` against the bare loop of `read_nanoarrow()` and",
                "`doc_validar()` over them, one thread: %s ms more per file."),
          length(tiny), fmt(per_file_ms), fmt(overhead_ms))
)
cat(lines, sep = "\n")
write_section(out_path, "arquivos", lines)
