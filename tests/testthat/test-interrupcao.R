# A long call must stop at the user's interrupt, return to R and leave the
# session usable: the routines check for one every 2^20 elements, and the
# document object and its digit array are owned so that the unwinding
# releases them. The test sends SIGINT to an R process of its own while it
# runs each routine on 2^25 elements, on the default number of threads and
# on four, and validation on an Arrow stream, which is also checked between
# its batches. Under tools/memcheck.sh's sanitizer run that process also looks
# for leaks, and any leak with a frame in quintarel fails the test.

# The start of every child: where to mark its progress, and a timer that
# tells whether a call completed or was interrupted.
child_prelude <- '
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
'

child_script <- paste0(child_prelude, '
n <- 2^25
x <- rep("111.444.777-35", n)
full <- timed(doc_validar(x))
mark(paste("validar", full$seconds))
validar <- timed(doc_validar(x))
# The diagnosis takes about as long as the validation: its time sets when
# it is interrupted too.
mark(paste("diagnosticar", full$seconds))
diagnosticar <- timed(doc_diagnosticar(x))
bases <- rep("111444777", n)[]
mark("completar")
completar <- timed(quintarel:::generate_digit(bases, "cpf"))
completed <- sum(bases == "11144477735")
untouched <- sum(bases == "111444777")
# The time of the conversion itself sets when it is interrupted: it can be
# much shorter than the time of the validation, under a sanitizer and a
# loaded machine.
whole <- timed(doc_integer64(x))
mark(paste("integer64", whole$seconds))
integer64 <- timed(doc_integer64(x))
# An Arrow stream of 64 batches of 2^20 values, on one thread so that the
# call lasts long enough to be interrupted.
batch <- nanoarrow::as_nanoarrow_array(x[seq_len(2^20)])
stream <- nanoarrow::basic_array_stream(rep(list(batch), 64), validate = FALSE)
doc_threads(1)
# Its progress bar is shown, as in an interactive session: the interrupt
# must end it too.
options(rlib_interactive = TRUE, cli.progress_show_after = 0)
mark("arrow")
arrow <- timed(doc_validar(stream))
arrow$released <- !nanoarrow::nanoarrow_pointer_is_valid(stream)
arrow$bars <- cli::cli_progress_num()
after <- doc_validar(c("111.444.777-35", "111.444.777-36"))
saveRDS(list(full = full, validar = validar, diagnosticar = diagnosticar,
             completar = completar, completed = completed, untouched = untouched, n = n,
             integer64 = integer64, arrow = arrow, after = after), paste0(args[2], ".part"))
file.rename(paste0(args[2], ".part"), args[2])
')

# Waits until `condition()` holds; FALSE when the process `pid` is gone
# first or time is up.
wait_for <- function(condition, pid = NULL, seconds = 300) {
  deadline <- Sys.time() + seconds
  while (!condition()) {
    if (Sys.time() > deadline) return(condition())
    if (!is.null(pid) && !tools::pskill(pid, 0L)) {
      # The shell writes the exit status only after the process is gone.
      Sys.sleep(1)
      return(condition())
    }
    Sys.sleep(0.01)
  }
  TRUE
}

# A mark may give the seconds the routine took on the same input, whole:
# then the interrupt comes a quarter of the way in, else after 0.2 s. Both
# are long enough to be inside the routine, far shorter than the call, also
# when the call runs on many threads.
interrupt_delay <- function(line) {
  whole <- suppressWarnings(as.numeric(sub("^[^ ]+ ?", "", line)))
  if (is.na(whole)) 0.2 else whole / 4
}

# Runs `script_text` in an R process of its own, with the package's library,
# and interrupts it once in each routine: when the process marks the routine
# in its status file (a line that starts with the routine's name), waits
# `interrupt_delay(line)` seconds and sends SIGINT. Expects the process to
# end well, and returns what it saved, with the lines of every leak report
# that has a frame in quintarel (under tools/memcheck.sh's sanitizer run,
# which turns leak detection on for the process).
interrupt_child <- function(script_text, routines) {
  dir <- tempfile("interrupcao")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  script <- file.path(dir, "child.R")
  status <- file.path(dir, "status")
  result <- file.path(dir, "result.rds")
  exit <- file.path(dir, "exit")
  writeLines(script_text, script)
  file.create(status)
  env <- c(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
  leaks <- Sys.getenv("QUINTAREL_MEMCHECK") == "asan"
  # A crash is reported by AddressSanitizer, with its stack, not by R.
  if (leaks) {
    env["ASAN_OPTIONS"] <- paste0("detect_leaks=1:allow_user_segv_handler=0:log_path=", dir,
                                  "/asan")
  }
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
  for (routine in routines) {
    line <- function() grep(paste0("^", routine, "( |$)"), marks(), value = TRUE)
    expect_true(wait_for(function() length(line()) > 0L, pid), label = routine)
    Sys.sleep(interrupt_delay(line()[1]))
    tools::pskill(pid, tools::SIGINT)
  }
  expect_true(wait_for(function() file.exists(exit) && length(readLines(exit)) == 1L, pid))
  reports <- list.files(dir, pattern = "^asan", full.names = TRUE)
  # What the process printed, and any sanitizer report (which ends it with
  # status 1), say why when it did not end well.
  printed <- paste(c(paste("marks:", paste(marks(), collapse = ", ")),
                     tail(readLines(file.path(dir, "out"), warn = FALSE), 40),
                     unlist(lapply(reports, readLines, warn = FALSE))), collapse = "\n")
  expect_identical(readLines(exit), "0", info = printed)
  if (!file.exists(result)) stop("the child process saved nothing; it printed:\n", printed)
  ours <- Filter(function(lines) any(grepl("quintarel", lines)),
                 lapply(reports, readLines, warn = FALSE))
  list(got = readRDS(result), leaks = as.character(unlist(ours)))
}

test_that("a long call stops at an interrupt, leaks nothing and leaves the session usable", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")

  routines <- c("validar", "diagnosticar", "completar", "integer64", "arrow")
  child <- interrupt_child(child_script, routines)
  got <- child$got

  expect_identical(got$full$outcome, "completed")
  for (routine in routines) {
    expect_identical(got[[routine]]$outcome, "interrupted", label = routine)
  }
  # An interrupted stream is released with the batch it held.
  expect_true(got$arrow$released)
  # So is its progress bar: no bar is left running.
  expect_identical(got$arrow$bars, 0L)
  # It stopped inside the routine, not after it: the completion in place
  # stopped at a multiple of 2^20 elements, and the validation took a
  # fraction of a whole one.
  expect_gt(got$completed, 0)
  expect_gt(got$untouched, 0)
  expect_equal(got$completed + got$untouched, got$n)
  expect_equal(got$completed %% 2^20, 0)
  expect_lt(got$validar$seconds, got$full$seconds / 2)
  expect_identical(got$after, c(TRUE, FALSE))

  expect_identical(child$leaks, character(0))
})

# Four threads on numbers: each call runs once whole, its time marked, then
# again to be interrupted. The completion in place shows where the threads
# stopped: at the end of a chunk, whole chunks done.
threads_script <- paste0(child_prelude, '
doc_threads(4)
n <- 2^25
x <- rep_len(c(11144477735, 12345678909, 11144477736), n)
x64 <- bit64::as.integer64(x)
twice <- function(name, call) {
  whole <- timed(call())
  mark(paste(name, whole$seconds))
  list(whole = whole, cut = timed(call()))
}
validar <- twice("validar", function() doc_validar(x))
diagnosticar <- twice("diagnosticar", function() doc_diagnosticar(x64))
rm(x64)
bases <- rep(111444777, n)
whole <- timed(quintarel:::generate_digit(bases, "cpf"))
# The bases are put back before the mark: the interrupt that follows it
# must find the routine running, not this assignment.
bases[] <- 111444777
mark(paste("completar", whole$seconds))
completar <- list(whole = whole, cut = timed(quintarel:::generate_digit(bases, "cpf")))
completed <- sum(bases == 11144477735)
untouched <- sum(bases == 111444777)
after <- identical(doc_validar(x), rep_len(c(TRUE, TRUE, FALSE), n))
saveRDS(list(threads = doc_threads(), validar = validar, diagnosticar = diagnosticar,
             completar = completar, completed = completed, untouched = untouched, n = n,
             after = after), paste0(args[2], ".part"))
file.rename(paste0(args[2], ".part"), args[2])
')

test_that("a call on several threads stops at an interrupt between chunks, leaking nothing", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  skip_if(parallel::detectCores() < 2L, "one core")

  routines <- c("validar", "diagnosticar", "completar")
  child <- interrupt_child(threads_script, routines)
  got <- child$got

  expect_gt(got$threads, 1L)
  for (routine in routines) {
    expect_identical(got[[routine]]$whole$outcome, "completed", label = routine)
    expect_identical(got[[routine]]$cut$outcome, "interrupted", label = routine)
  }
  expect_gt(got$completed, 0)
  expect_gt(got$untouched, 0)
  expect_equal(got$completed + got$untouched, got$n)
  expect_equal(got$completed %% 2^20, 0)
  # The threads still work, and give the right answers.
  expect_true(got$after)
  expect_identical(child$leaks, character(0))
})
