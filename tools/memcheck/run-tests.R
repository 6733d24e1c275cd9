# The test suite for tools/memcheck.sh, against the quintarel installed in
# QUINTAREL_MEMCHECK_LIB (the build under test), with the testthat filter
# of QUINTAREL_TEST_FILTER and, when QUINTAREL_MEMCHECK_THREADS is set, that
# many threads. Prints the seconds of each file and the result line
# "N passed, M failed, K skipped", which it also writes to the file "result"
# of QUINTAREL_MEMCHECK_WORK; fails when a test fails.

# Under ThreadSanitizer the runtime is already loaded into this process;
# every program R starts (the shell of system(), which
# parallel::detectCores() uses) would crash with it preloaded.
if (Sys.getenv("QUINTAREL_MEMCHECK") == "tsan") Sys.unsetenv("LD_PRELOAD")
library(testthat)
lib <- normalizePath(Sys.getenv("QUINTAREL_MEMCHECK_LIB"))
where <- normalizePath(dirname(find.package("quintarel")))
if (where != lib) stop("quintarel would be loaded from ", where, ", not from ", lib)
threads <- Sys.getenv("QUINTAREL_MEMCHECK_THREADS")
if (nzchar(threads)) {
  # A run meant to be multi-threaded that is not would find no race at all.
  quintarel::doc_threads(as.integer(threads))
  wanted <- min(as.integer(threads), parallel::detectCores())
  cat("threads:", quintarel::doc_threads(), "\n")
  if (quintarel::doc_threads() < wanted) stop("doc_threads() is ", quintarel::doc_threads(),
                                              ", not ", wanted)
}
filter <- Sys.getenv("QUINTAREL_TEST_FILTER")
res <- as.data.frame(test_dir(file.path(Sys.getenv("QUINTAREL_ROOT"), "tests", "testthat"),
                              package = "quintarel", load_package = "installed",
                              reporter = "summary", stop_on_failure = FALSE,
                              filter = if (nzchar(filter)) filter))
seconds <- sort(tapply(res$real, res$file, sum), decreasing = TRUE)
cat("seconds per file:", paste0(names(seconds), " ", round(seconds), collapse = ", "), "\n")
failed <- sum(res$failed > 0 | res$error)
skipped <- sum(!(res$failed > 0 | res$error) & res$skipped)
line <- sprintf("%d passed, %d failed, %d skipped", nrow(res) - failed - skipped, failed,
                skipped)
cat(line, "\n", sep = "")
writeLines(line, file.path(Sys.getenv("QUINTAREL_MEMCHECK_WORK"), "result"))
quit(status = failed > 0)
