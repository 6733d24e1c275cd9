# Under gctorture() R collects garbage at every allocation, so an object that
# a routine (or Rcpp on its behalf) forgot to protect is freed while still
# in use and the result comes out wrong, or the session crashes. The
# test-gctorture-*.R files cover each routine and form with one call, one
# group of routines a file, so that the files run side by side; the vectors
# are tiny, since every allocation now costs a full collection.

# The values of the functions `calls` (a named list), run under gctorture.
under_gctorture <- function(calls) {
  # A first run outside the torture does the one-time work (lazy loading,
  # method caches) that would otherwise take most of its time.
  lapply(calls, function(f) f())
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  lapply(calls, function(f) f())
}
