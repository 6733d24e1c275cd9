# The runner of the testthat suite for tools/test.sh and tools/memcheck.sh,
# which start it through the shell function run_suite() of tools/lib.sh:
# several worker processes share the test files, and one more runs, after
# them, the files that must have the machine to themselves. Two modes:
#
#   R -f tools/run-tests.R --args worker OUT LIST
#     runs the files named in OUT/LIST (one path a line, the longest first),
#     each file claimed by one worker only (a directory made in OUT/claims,
#     which exactly one process can create), against the quintarel of
#     QUINTAREL_TEST_LIB; the results of each file go to OUT/results/ as
#     soon as it ends, so that a crash loses only the file it was in. With
#     QUINTAREL_MEMCHECK_THREADS set, that many threads.
#   Rscript tools/run-tests.R merge OUT
#     gathers those results: prints the seconds of each file and names
#     every test that took more than 30 s, fails on a file that never
#     finished (its worker crashed) or a failed test, and prints and writes
#     to OUT/result the line "N passed, M failed, K skipped".
args <- commandArgs(trailingOnly = TRUE)
mode <- args[[1]]
out <- args[[2]]

if (mode == "worker") {
  # Under ThreadSanitizer the runtime is already loaded into this process;
  # every program R starts (the shell of system(), which
  # parallel::detectCores() uses) would crash with it preloaded.
  if (Sys.getenv("QUINTAREL_MEMCHECK") == "tsan") Sys.unsetenv("LD_PRELOAD")
  library(testthat)
  lib <- Sys.getenv("QUINTAREL_TEST_LIB")
  if (nzchar(lib)) {
    where <- normalizePath(dirname(find.package("quintarel")))
    if (where != normalizePath(lib)) {
      stop("quintarel would be loaded from ", where, ", not from ", lib)
    }
  }
  threads <- Sys.getenv("QUINTAREL_MEMCHECK_THREADS")
  if (nzchar(threads)) {
    # A run meant to be multi-threaded that is not would find no race at all.
    quintarel::doc_threads(as.integer(threads))
    wanted <- min(as.integer(threads), parallel::detectCores())
    cat("threads:", quintarel::doc_threads(), "\n")
    if (quintarel::doc_threads() < wanted) {
      stop("doc_threads() is ", quintarel::doc_threads(), ", not ", wanted)
    }
  }
  files <- readLines(file.path(out, args[[3]]))
  dir.create(file.path(out, "claims"), showWarnings = FALSE)
  dir.create(file.path(out, "results"), showWarnings = FALSE)
  for (f in files) {
    name <- sub("^test-(.*)\\.R$", "\\1", basename(f))
    if (!dir.create(file.path(out, "claims", name), showWarnings = FALSE)) next
    res <- as.data.frame(test_file(f, package = "quintarel", load_package = "installed",
                                   reporter = SummaryReporter$new(show_praise = FALSE),
                                   stop_on_failure = FALSE))
    res <- res[c("file", "test", "failed", "skipped", "error", "real")]
    saveRDS(res, file.path(out, "results", paste0(name, ".rds")))
  }
  quit(status = 0)
}

stopifnot(mode == "merge")
files <- unlist(lapply(file.path(out, c("pool", "serial")), function(f) {
  if (file.exists(f)) readLines(f)
}))
names <- sub("^test-(.*)\\.R$", "\\1", basename(files))
done <- file.exists(file.path(out, "results", paste0(names, ".rds")))
res <- do.call(rbind, lapply(file.path(out, "results", paste0(names[done], ".rds")), readRDS))
if (is.null(res)) res <- data.frame(file = character(), test = character(), failed = integer(),
                                    skipped = logical(), error = logical(), real = numeric())
seconds <- sort(tapply(res$real, res$file, sum), decreasing = TRUE)
cat("seconds per file:", paste0(names(seconds), " ", round(seconds), collapse = ", "), "\n")
slow <- res[res$real > 30, ]
for (i in seq_len(nrow(slow))) {
  cat(sprintf("slow test: %s: \"%s\": %.0f s\n", slow$file[i], slow$test[i], slow$real[i]))
}
if (any(!done)) {
  cat("did not finish (its process crashed or was killed):",
      paste0("test-", names[!done], ".R", collapse = ", "), "\n")
}
failed <- sum(res$failed > 0 | res$error) + sum(!done)
skipped <- sum(!(res$failed > 0 | res$error) & res$skipped)
line <- sprintf("%d passed, %d failed, %d skipped", nrow(res) - sum(res$failed > 0 | res$error) -
                  skipped, failed, skipped)
cat(line, "\n", sep = "")
writeLines(line, file.path(out, "result"))
quit(status = failed > 0)
