#include "threads.h"

namespace {

// The setting lives in the package's namespace, in the environment `the`
// that doc_threads() writes. It is found through R's registry of loaded
// namespaces, so reading it evaluates nothing of the user's: a binding is
// forced only when it is the package's own lazy-loaded value.
SEXP binding(SEXP env, const char* name) {
  SEXP value = Rf_findVarInFrame(env, Rf_install(name));
  if (TYPEOF(value) == PROMSXP) value = Rf_eval(value, env);
  return value;
}

int threads_setting() {
  SEXP ns = binding(R_NamespaceRegistry, "quintarel");
  if (TYPEOF(ns) != ENVSXP) return 1;
  SEXP state = binding(ns, "the");
  if (TYPEOF(state) != ENVSXP) return 1;
  SEXP threads = binding(state, "threads");
  if (TYPEOF(threads) != INTSXP || XLENGTH(threads) != 1) return 1;
  int n = INTEGER(threads)[0];
  return n == NA_INTEGER || n < 1 ? 1 : n;
}

}  // namespace

int thread_setting() {
#ifdef _OPENMP
  return threads_setting();
#else
  return 1;
#endif
}
