#ifndef QUINTAREL_VALIDATION_H
#define QUINTAREL_VALIDATION_H

#include <Rinternals.h>

// Validation of every element of x with the kind named `kind`: the result
// (a logical vector) and, when `with_status`, the status codes (an integer
// vector), both of the length of x. Returns a list of the two; the second is
// R's NULL without status codes. Read `strict`ly, a text with fewer values
// than the kind is no document instead of being widened with zeros.
// `setting` is the call's setting of doc_threads().
//
// An Inscrição Estadual read by a state column is the kind name "ie" with
// `x` a list of two: the values, in any form above, and each value's state,
// either an integer vector of its row of the states' table counted from 1
// (NA or any other code: no state) or a character vector of the states'
// abbreviations, in any case and with blanks around them (any other text
// or NA: no state). A value of no state is rejected unread. Every value is
// judged by its own state's rule, in one pass.
SEXP validate_vector(SEXP x, const char* kind, bool with_status, bool strict, int setting);

// The values of such a list with the kind name "ie" (in any case); R's NULL
// for any other input.
SEXP state_column_values(SEXP x, const char* kind);

// The state of each element of such a list's state column, as its row of
// ie_states counted from 1 and 0 where it names no state: an integer vector
// of its length, read on the threads of `setting`, which tells R of the
// elements to warn about and is then handed back as the column, read once;
// an empty integer vector for any other input.
SEXP known_states(SEXP x, const char* kind, int setting);

// The checks that validate_vector() makes of an Arrow input before it reads
// any value, and in the same order (every array, every chunk of a vctr and
// the vctr's selection, a stream's schema and every batch), with the same
// errors; no value is read. Returns an empty logical vector; an input that
// is not Arrow has no layout to check.
SEXP check_layout(SEXP x, int setting);

#endif  // QUINTAREL_VALIDATION_H
