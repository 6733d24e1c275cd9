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
