#ifndef QUINTAREL_COMPLETION_H
#define QUINTAREL_COMPLETION_H

#include <Rinternals.h>

// Completes, in place, every base held in x (a character, double or
// integer64 vector, or a block of bases as the writer makes them, that the
// caller owns) with the check digits of the kind
// named `kind`, on the threads of `setting`, the call's setting of
// doc_threads(). Other vectors are left alone. By a state column
// (states.h: the kind "ie" and x a list of such a vector and the states),
// each base is completed by its own state's rule; a base of no state is
// missing.
void complete_vector(SEXP x, const char* kind, int setting);

#endif  // QUINTAREL_COMPLETION_H
