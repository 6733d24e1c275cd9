# The fast path of the reading rule, before and after a change to it:
# validation of 1e6 formatted CPFs by two builds of the package, each in an
# R process of its own, alternated in one run so that the machine's load
# falls on both alike. Prints the medians and their ratio.
#
#   R CMD INSTALL -l /tmp/before <the old tree>; R CMD INSTALL -l /tmp/after .
#   Rscript bench/separators.R /tmp/before /tmp/after
#
# Needs callr.
libs <- commandArgs(TRUE)
stopifnot(length(libs) == 2L)
names(libs) <- c("before", "after")
set.seed(1)
base <- sprintf("%09d", sample.int(999999999, 1e6))
x <- callr::r(function(lib, base) {
  d <- quintarel::doc_completar(base)
  paste0(substr(d, 1, 3), ".", substr(d, 4, 6), ".", substr(d, 7, 9), "-", substr(d, 10, 11))
}, list(libs[["after"]], base), libpath = libs[["after"]])
time_in <- function(lib) {
  callr::r(function(x) {
    quintarel::doc_threads(1L)  # one thread: the reading itself, not the machine's spare cores
    quintarel::doc_validar(x)
    median(replicate(7L, system.time(quintarel::doc_validar(x))[["elapsed"]]))
  }, list(x), libpath = lib)
}
rounds <- replicate(3L, vapply(libs, time_in, 0))
print(rounds)
cat(sprintf("after / before: %.2f\n", median(rounds["after", ]) / median(rounds["before", ])))
