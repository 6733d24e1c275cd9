/* The races the ThreadSanitizer run of tools/memcheck.sh must tell apart: a
   sum into a variable that every thread shares, and the same sum as an
   OpenMP reduction, which is sound. Each runs in a few parallel regions one
   after the other, as the package's chunks do. */
#include <R.h>
#include <Rinternals.h>
SEXP canary_race(SEXP x) {
  double *v = REAL(x), s = 0;
  R_xlen_t n = XLENGTH(x);
#pragma omp parallel for num_threads(4)
  for (R_xlen_t i = 0; i < n; ++i) s += v[i];
  return ScalarReal(s);
}
SEXP canary_reduction(SEXP x) {
  double *v = REAL(x), s = 0;
  R_xlen_t n = XLENGTH(x);
#pragma omp parallel for num_threads(4) reduction(+:s)
  for (R_xlen_t i = 0; i < n; ++i) s += v[i];
  return ScalarReal(s);
}
