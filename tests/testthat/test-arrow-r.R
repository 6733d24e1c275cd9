# Arrow input answered through R values or R strings gives the answers of
# the R values of the same bytes, whatever the session's locale.

test_that("text functions answer Arrow texts outside ASCII as R strings, in UTF-8 and C locales", {
  expect_identical(arrow_r_disagreements(), character(0))
  # The C locale in a session of its own: the locale is read when R starts.
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressMessages(library(quintarel))",
    sprintf("source(%s)", deparse(normalizePath(test_path("helper-arrow-r.R")))),
    "writeLines(c(as.character(l10n_info()[['UTF-8']]), arrow_r_disagreements()))"
  ), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script)),
                 stdout = TRUE, stderr = FALSE,
                 env = c("LC_ALL=C",
                         paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":")))))
  expect_identical(out, "FALSE")
})
