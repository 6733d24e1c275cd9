# GNU OpenMP's threads do not survive fork(): a child forked after a
# parallel region hangs in its next one unless it runs on one thread. The
# test runs in an R process of its own, so that a hang fails it by a timeout
# instead of stopping the suite.
test_that("a forked child validates after its parent used threads", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") != "", "forks and threads under the memory checks")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressPackageStartupMessages(library(quintarel))",
    "doc_threads(4)",
    "x <- rep_len(c('111.444.777-35', '111.444.777-36'), 2e5)",
    "parent <- sum(doc_validar(x))",
    "children <- parallel::mclapply(1:2, function(i) sum(doc_validar(x)), mc.cores = 2)",
    "cat(parent, unlist(children), '\\n')"
  ), script)
  env <- paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep))
  out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"),
                                  c("--vanilla", shQuote(script)), stdout = TRUE,
                                  stderr = FALSE, env = env, timeout = 120))
  expect_identical(trimws(out), "100000 100000 100000")
})

# doc_validar_arquivos() with `mapa = NULL` forks doc_threads() workers. Each
# script runs in an R process of its own, as above, and leaves its answers
# in an RDS file; `wait = FALSE` returns at once with that file's path.
run_script <- function(lines, ..., wait = TRUE) {
  script <- tempfile(fileext = ".R")
  out <- tempfile(fileext = ".rds")
  writeLines(c(
    "suppressPackageStartupMessages(library(quintarel))",
    "args <- commandArgs(TRUE)",
    "dir <- tempfile(); dir.create(dir)",
    "paths <- file.path(dir, sprintf('parte-%02d.arrows', 1:8))",
    "for (p in paths) nanoarrow::write_nanoarrow(",
    "  data.frame(cpf = c(doc_gerar(2e4), '111.444.777-36', NA)), p)",
    lines
  ), script)
  env <- paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep))
  suppressWarnings(system2(file.path(R.home("bin"), "Rscript"),
                           c("--vanilla", shQuote(script), shQuote(out), ...),
                           stdout = FALSE, stderr = FALSE, env = env,
                           timeout = if (wait) 120 else 0, wait = wait))
  if (!wait) {
    return(out)
  }
  unlink(script)
  if (file.exists(out)) readRDS(out) else NULL
}

skip_if_no_fork <- function() {
  skip_on_cran()
  skip_on_os("windows")
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") != "", "forks and threads under the memory checks")
}

test_that("the files of an audit are read by forked workers, one per thread setting", {
  skip_if_no_fork()
  got <- run_script(c(
    "doc_threads(4)",
    "invisible(doc_validar(rep_len(c('111.444.777-35', 'x'), 2e5)))",
    "here <- doc_validar_arquivos(paths, mapa = lapply)",
    "forked <- doc_validar_arquivos(paths)",
    # Where each file was read: the reader's error carries its process.
    "where <- function() doc_validar_arquivos(paths, continuar = TRUE,",
    "  ler = function(p) stop(Sys.getpid()))$falha",
    "pids <- where()",
    "doc_threads(1)",
    "one <- where()",
    "doc_threads(4)",
    "missing <- tryCatch(doc_validar_arquivos(c(paths, file.path(dir, 'nenhum.arrows'))),",
    "  quintarel_error_arquivo = conditionMessage)",
    # A worker that dies fails its files, named, and the others are counted.
    "died <- doc_validar_arquivos(paths, continuar = TRUE, ler = function(p) {",
    "  if (grepl('parte-03', p)) tools::pskill(Sys.getpid(), tools::SIGKILL)",
    "  nanoarrow::read_nanoarrow(p)",
    "})",
    # Forked after mirai's daemons were reset: their sockets' finalizers
    # must not run in a child.
    "after_mirai <- NULL",
    "if (requireNamespace('mirai', quietly = TRUE)) {",
    "  mirai::daemons(2); Sys.sleep(0.5); mirai::daemons(0)",
    "  after_mirai <- doc_validar_arquivos(paths, ler = function(p) {",
    "    gc()  # a collection in the child, as a large file's reading makes",
    "    nanoarrow::read_nanoarrow(p)",
    "  })$validos",
    "}",
    "saveRDS(list(here = here, forked = forked, pids = pids, one = one, me = Sys.getpid(),",
    "  missing = missing, died = died, after_mirai = after_mirai), args[1])"
  ))
  expect_false(is.null(got))
  cols <- c("linhas", "validos", "invalidos", "rejeitados", "ausentes", "falha")
  expect_identical(got$forked[cols], got$here[cols])
  expect_identical(got$here$validos, rep(2e4, 8))
  pids <- as.integer(sub(".*: ", "", got$pids))
  expect_false(any(pids == got$me))
  expect_length(unique(pids), 4L)
  expect_true(all(as.integer(sub(".*: ", "", got$one)) == got$me))
  expect_match(got$missing, "nenhum.arrows", fixed = TRUE)
  expect_true(is.na(got$died$linhas[[3]]))
  expect_match(got$died$falha[[3]], "NULL", fixed = TRUE)
  expect_true(any(!is.na(got$died$linhas)))
  if (requireNamespace("mirai", quietly = TRUE)) expect_identical(got$after_mirai, rep(2e4, 8))
})

test_that("the cleaning runs on forked workers as the audit does; a dead worker leaves no file", {
  skip_if_no_fork()
  got <- run_script(c(
    "doc_threads(4)",
    "clean <- function(name, ...) doc_limpar_arquivos(paths, file.path(dir, name), ...)",
    "here <- clean('aqui', mapa = lapply)",
    "forked <- clean('filhos')",
    "written <- function(name) list.files(file.path(dir, name), all.files = TRUE, no.. = TRUE)",
    "sums <- function(name) unname(tools::md5sum(file.path(dir, name, written(name))))",
    "same <- identical(sums('aqui'), sums('filhos'))",
    "pids <- clean('pids', continuar = TRUE, ler = function(p) stop(Sys.getpid()))$falha",
    "died <- clean('morto', continuar = TRUE, ler = function(p) {",
    "  if (grepl('parte-03', p)) tools::pskill(Sys.getpid(), tools::SIGKILL)",
    "  nanoarrow::read_nanoarrow(p)",
    "})",
    "saveRDS(list(here = here, forked = forked, same = same, files = written('filhos'),",
    "  pids = pids, me = Sys.getpid(), died = died, left = written('morto')), args[1])"
  ))
  expect_false(is.null(got))
  cols <- c("linhas", "validos", "invalidos", "rejeitados", "ausentes", "falha")
  expect_identical(got$forked[cols], got$here[cols])
  expect_identical(got$here$validos, rep(2e4, 8))
  expect_identical(got$files, sprintf("parte-%02d.arrows", 1:8))
  expect_true(got$same)
  pids <- as.integer(sub(".*: ", "", got$pids))
  expect_false(any(pids == got$me))
  expect_length(unique(pids), 4L)
  # The dead worker's files fail, named; the others are written whole.
  expect_true(is.na(got$died$linhas[[3]]))
  expect_match(got$died$falha[[3]], "NULL", fixed = TRUE)
  expect_identical(got$left, basename(got$died$arquivo[!is.na(got$died$linhas)]))
})

test_that("an interrupt stops an audit or a cleaning and its forked workers", {
  skip_if_no_fork()
  skip_if_not(dir.exists("/proc/self"), "no /proc to see the workers")
  calls <- c("doc_validar_arquivos(paths, ler = slow)",
             "doc_limpar_arquivos(paths, file.path(dir, 'limpo'), ler = slow)")
  for (call in calls) {
    status <- tempfile()
    out <- run_script(c(
      "status <- args[2]",
      "cat(Sys.getpid(), '\\n', file = status)",
      "doc_threads(4)",
      "slow <- function(p) {",
      "  cat(Sys.getpid(), '\\n', file = status, append = TRUE)",
      "  Sys.sleep(60)",
      "  nanoarrow::read_nanoarrow(p)",
      "}",
      "start <- proc.time()[['elapsed']]",
      paste0("outcome <- tryCatch(", call, ", interrupt = function(e) 'interrupted')"),
      "seconds <- proc.time()[['elapsed']] - start",
      "workers <- setdiff(as.integer(readLines(status)), Sys.getpid())",
      "Sys.sleep(1)",
      "alive <- vapply(workers, function(pid) {",
      "  f <- sprintf('/proc/%d/stat', pid)",
      "  file.exists(f) && !grepl(') Z ', readLines(f, warn = FALSE)[1], fixed = TRUE)",
      "}, NA)",
      "after <- doc_validar_arquivos(paths)$validos",
      "left <- list.files(file.path(dir, 'limpo'), all.files = TRUE, no.. = TRUE)",
      # Written whole under another name first: the test reads it once it exists.
      "saveRDS(list(outcome = outcome, seconds = seconds, workers = workers, alive = alive,",
      "  after = after, left = left), paste0(args[1], '.part'))",
      "file.rename(paste0(args[1], '.part'), args[1])"
    ), shQuote(status), wait = FALSE)
    on.exit(unlink(c(status, out)), add = TRUE)
    lines <- function() if (file.exists(status)) readLines(status, warn = FALSE) else character(0)
    deadline <- Sys.time() + 60
    while (length(lines()) < 5L && Sys.time() < deadline) Sys.sleep(0.05)
    expect_identical(length(lines()), 5L)
    tools::pskill(as.integer(lines()[[1]]), tools::SIGINT)
    deadline <- Sys.time() + 60
    while (!file.exists(out) && Sys.time() < deadline) Sys.sleep(0.05)
    got <- readRDS(out)
    expect_identical(got$outcome, "interrupted", label = call)
    expect_lt(got$seconds, 30)
    expect_length(got$workers, 4L)
    expect_false(any(got$alive))
    expect_identical(got$after, rep(2e4, 8))
    expect_length(got$left, 0L)
  }
})
