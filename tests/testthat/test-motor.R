# One engine writes every text answer: for every text function, kind and
# input form, R values and the Arrow values of the same bytes get one
# answer, and no answer depends on the session's locale.

test_that("every text answer is one for R and Arrow input, in UTF-8 and C locales", {
  here <- motor_answers()
  expect_identical(here$differ, character(0))
  expect_gt(length(here$answers), 1000L)
  # valgrind computes R's long doubles as doubles, so the numbers this
  # session draws differ in their last digits from those of a child run
  # without it: the two sessions would answer different inputs.
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind",
          "under valgrind the child draws other numbers")
  # The C locale in a session of its own: the locale is read when R starts.
  script <- tempfile(fileext = ".R")
  saved <- tempfile(fileext = ".rds")
  on.exit(unlink(c(script, saved)))
  helpers <- normalizePath(test_path(c("helper-arrow.R", "helper-arrow-r.R", "helper-arrow-out.R",
                                       "helper-motor.R")))
  writeLines(c(
    "suppressMessages(library(quintarel))",
    "env <- new.env(parent = asNamespace('quintarel'))",
    sprintf("for (f in %s) sys.source(f, envir = env)", paste(deparse(helpers), collapse = "")),
    "stopifnot(!l10n_info()[['UTF-8']])",
    sprintf("saveRDS(env$motor_answers(), %s)", deparse(saved))
  ), script)
  status <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script)),
                    stdout = FALSE, stderr = FALSE,
                    env = c("LC_ALL=C",
                            paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":")))))
  expect_identical(status, 0L)
  there <- readRDS(saved)
  expect_identical(there$differ, character(0))
  expect_identical(there$answers, here$answers)
})
