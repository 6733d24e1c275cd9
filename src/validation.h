#ifndef QUINTAREL_VALIDATION_H
#define QUINTAREL_VALIDATION_H

#include <Rinternals.h>

// Validation of every element of x with the kind named `kind`: the result
// (a logical vector) and, when `with_status`, the status codes (an integer
// vector), both of the length of x. Returns a list of the two; the second is
// R's NULL without status codes. Read `strict`ly, a text with fewer values
// than the kind is no document instead of being widened with zeros.
// `setting` is the call's setting of doc_threads().
SEXP validate_vector(SEXP x, const char* kind, bool with_status, bool strict, int setting);

#endif  // QUINTAREL_VALIDATION_H
