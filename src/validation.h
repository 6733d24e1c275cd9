#ifndef QUINTAREL_VALIDATION_H
#define QUINTAREL_VALIDATION_H

#include <Rinternals.h>

// The state column input form, its values and states.
#include "states.h"

// Validation of every element of x with the kind named `kind`: the result
// (a logical vector) and, when `with_status`, the status codes (an integer
// vector), both of the length of x. Returns a list of the two; the second is
// R's NULL without status codes. Read `strict`ly, a text with fewer values
// than the kind is no document instead of being widened with zeros.
// `setting` is the call's setting of doc_threads().
//
// An Inscrição Estadual read by a state column (states.h) has every value
// judged by its own state's rule, in one pass; a value of no state is
// rejected unread.
SEXP validate_vector(SEXP x, const char* kind, bool with_status, bool strict, int setting);

// The checks that validate_vector() makes of an Arrow input before it reads
// any value, and in the same order (every array, every chunk of a vctr and
// the vctr's selection, a stream's schema and every batch), with the same
// errors; no value is read. Returns an empty logical vector; an input that
// is not Arrow has no layout to check.
SEXP check_layout(SEXP x, int setting);

#endif  // QUINTAREL_VALIDATION_H
