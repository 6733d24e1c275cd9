# Bytes of R memory that calling `f()` allocates, as R's allocation
# profiler logs them (what bench::bench_memory() reports): every vector
# allocated on its own, and every page of small ones. Run once beforehand,
# so that compiling the functions on first use is not counted.
r_allocation <- function(f) {
  lines <- profiled_allocations(f)
  sizes <- suppressWarnings(as.numeric(sub(" ?:.*", "", lines)))
  # A page holds small vectors; R_PAGE_SIZE is 2000 bytes.
  sum(sizes, na.rm = TRUE) + 2000 * sum(startsWith(lines, "new page"))
}

# The lines of R's allocation profiler for a second call of `f()`.
profiled_allocations <- function(f) {
  f()
  log <- tempfile()
  on.exit(unlink(log))
  utils::Rprofmem(log, threshold = 0)
  f()
  utils::Rprofmem(NULL)
  readLines(log)
}
