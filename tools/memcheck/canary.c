/* Faults that the ASan + UBSan and the valgrind runs of tools/memcheck.sh
   must catch: a read of freed memory and a signed overflow. A run that
   does not see them could not see one of quintarel's. */
#include <stdlib.h>
#include <R.h>
#include <Rinternals.h>
SEXP canary_use_after_free(SEXP n) {
  int *v = (int *) calloc(4, sizeof(int));
  free(v);
  return ScalarInteger(v[asInteger(n)]);
}
SEXP canary_overflow(SEXP n) {
  return ScalarInteger(asInteger(n) + 1);
}
