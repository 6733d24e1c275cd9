#include "threads.h"

#if defined(_OPENMP) && !defined(_WIN32)
#include <pthread.h>
#endif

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

#if defined(_OPENMP) && !defined(_WIN32)
// GNU OpenMP's threads do not survive fork(): a child process forked after a
// parallel region (parallel::mclapply(), say) would hang in its next one. A
// forked child therefore runs on one thread, whatever the setting.
volatile bool forked_child = false;

void note_forked_child() { forked_child = true; }

bool in_forked_child() {
  static const bool registered = pthread_atfork(nullptr, nullptr, note_forked_child) == 0;
  (void)registered;
  return forked_child;
}
#else
bool in_forked_child() { return false; }
#endif

}  // namespace

int thread_setting() {
#ifdef _OPENMP
  if (in_forked_child()) return 1;
  return threads_setting();
#else
  return 1;
#endif
}
