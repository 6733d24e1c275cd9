#ifndef QUINTAREL_COMPLETION_H
#define QUINTAREL_COMPLETION_H

// R's own names only with their Rf_ prefix, as Rcpp has them.
#ifndef R_NO_REMAP
#define R_NO_REMAP
#endif
#include <Rinternals.h>

// Completes, in place, every base held in x (a character, double or
// integer64 vector that the caller owns) with the check digits of the kind
// named `kind`. Other vectors are left alone.
void complete_vector(SEXP x, const char* kind);

#endif  // QUINTAREL_COMPLETION_H
