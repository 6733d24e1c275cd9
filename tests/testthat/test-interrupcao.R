# A long call must stop at the user's interrupt, return to R and leave the
# session usable: the routines check for one every 2^20 elements, and the
# document object and its digit array are owned so that the unwinding
# releases them. The test sends SIGINT to an R process of its own while it
# runs each routine on 2^25 elements, and validation on an Arrow stream,
# which is also checked between its batches. Under tools/memcheck.sh's sanitizer
# run that process also looks for leaks, and any leak with a frame in
# quintarel fails the test.

child_script <- '
args <- commandArgs(TRUE)
status <- args[1]
mark <- function(what) cat(what, "\n", file = status, append = TRUE)
timed <- function(expr) {
  start <- proc.time()[["elapsed"]]
  outcome <- tryCatch({
    force(expr)
    "completed"
  }, interrupt = function(e) "interrupted")
  list(outcome = outcome, seconds = proc.time()[["elapsed"]] - start)
}
mark(Sys.getpid())
suppressPackageStartupMessages(library(quintarel))
n <- 2^25
x <- rep("111.444.777-35", n)
full <- timed(doc_validar(x))
mark("validar")
validar <- timed(doc_validar(x))
mark("diagnosticar")
diagnosticar <- timed(doc_diagnosticar(x))
bases <- rep("111444777", n)[]
mark("completar")
completar <- timed(quintarel:::generate_digit(bases, "cpf"))
completed <- sum(bases == "11144477735")
untouched <- sum(bases == "111444777")
mark("integer64")
integer64 <- timed(doc_integer64(x))
# An Arrow stream of 64 batches of 2^20 values, on one thread so that the
# call lasts long enough to be interrupted.
batch <- nanoarrow::as_nanoarrow_array(x[seq_len(2^20)])
stream <- nanoarrow::basic_array_stream(rep(list(batch), 64), validate = FALSE)
doc_threads(1)
mark("arrow")
arrow <- timed(doc_validar(stream))
arrow$released <- !nanoarrow::nanoarrow_pointer_is_valid(stream)
after <- doc_validar(c("111.444.777-35", "111.444.777-36"))
saveRDS(list(full = full, validar = validar, diagnosticar = diagnosticar,
             completar = completar, completed = completed, untouched = untouched, n = n,
             integer64 = integer64, arrow = arrow, after = after), paste0(args[2], ".part"))
file.rename(paste0(args[2], ".part"), args[2])
'

# Waits until `condition()` holds; FALSE when the process `pid` is gone
# first or time is up.
wait_for <- function(condition, pid = NULL, seconds = 300) {
  deadline <- Sys.time() + seconds
  while (!condition()) {
    if (Sys.time() > deadline || (!is.null(pid) && !tools::pskill(pid, 0L))) return(condition())
    Sys.sleep(0.05)
  }
  TRUE
}

test_that("a long call stops at an interrupt, leaks nothing and leaves the session usable", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")

  dir <- tempfile("interrupcao")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  script <- file.path(dir, "child.R")
  status <- file.path(dir, "status")
  result <- file.path(dir, "result.rds")
  exit <- file.path(dir, "exit")
  writeLines(child_script, script)
  file.create(status)
  env <- c(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
  leaks <- Sys.getenv("QUINTAREL_MEMCHECK") == "asan"
  if (leaks) env["ASAN_OPTIONS"] <- paste0("detect_leaks=1:log_path=", dir, "/asan")
  # The shell records the exit status once the process is gone, after its
  # leak check has run.
  child <- paste(c(paste0(names(env), "=", shQuote(env)),
                   shQuote(c(file.path(R.home("bin"), "Rscript"), "--vanilla", script, status,
                             result))), collapse = " ")
  system2("sh", c("-c", shQuote(paste0(child, " >", shQuote(file.path(dir, "out")),
                                       " 2>&1; echo $? >", shQuote(exit)))),
          wait = FALSE)

  marks <- function() trimws(readLines(status, warn = FALSE))
  expect_true(wait_for(function() length(marks()) >= 1L, seconds = 60))
  pid <- as.integer(marks()[1])
  on.exit(if (!file.exists(exit)) tools::pskill(pid, tools::SIGKILL), add = TRUE)
  for (routine in c("validar", "diagnosticar", "completar", "integer64", "arrow")) {
    expect_true(wait_for(function() routine %in% marks(), pid), label = routine)
    # Long enough to be inside the routine, far shorter than the call.
    Sys.sleep(0.2)
    tools::pskill(pid, tools::SIGINT)
  }
  expect_true(wait_for(function() file.exists(exit) && length(readLines(exit)) == 1L, pid))
  expect_identical(readLines(exit), "0")
  got <- readRDS(result)

  expect_identical(got$full$outcome, "completed")
  for (routine in c("validar", "diagnosticar", "completar", "integer64", "arrow")) {
    expect_identical(got[[routine]]$outcome, "interrupted", label = routine)
  }
  # An interrupted stream is released with the batch it held.
  expect_true(got$arrow$released)
  # It stopped inside the routine, not after it: the completion in place
  # stopped at a multiple of 2^20 elements, and the validation took a
  # fraction of a whole one.
  expect_gt(got$completed, 0)
  expect_gt(got$untouched, 0)
  expect_equal(got$completed + got$untouched, got$n)
  expect_equal(got$completed %% 2^20, 0)
  expect_lt(got$validar$seconds, got$full$seconds / 2)
  expect_identical(got$after, c(TRUE, FALSE))

  if (leaks) {
    reports <- list.files(dir, pattern = "^asan", full.names = TRUE)
    ours <- Filter(function(lines) any(grepl("quintarel", lines)),
                   lapply(reports, readLines, warn = FALSE))
    expect_identical(as.character(unlist(ours)), character(0))
  }
})
