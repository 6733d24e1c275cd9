#ifndef QUINTAREL_DECODERS_H
#define QUINTAREL_DECODERS_H

#include <cstdint>

#include <Rinternals.h>

#include "ra.h"

// bit64's missing value: the smallest 64-bit integer.
const int64_t na_integer64 = INT64_MIN;

// Long loops look for a user interrupt once in this many elements.
const R_xlen_t interrupt_interval = R_xlen_t(1) << 20;

// Class predicates: true when the first element of x's class attribute is
// exactly "integer64" or "factor" (so an ordered factor is not a factor).
bool is_bit64(SEXP x);
bool is_factor(SEXP x);
// True for objects that R evaluates when they stand as an argument of a call
// (symbols, calls, promises, byte code): as values handed on to R code they
// would run instead of being read.
bool is_language(SEXP x);

// The decoders write one element's values into `digits`, a zero-filled array
// of `digit_capacity` slots that the caller owns, most significant first, and
// return how many values the element has.
//
// One text element: a digit gives 0 to 9, an ASCII letter its upper-case
// code minus 48 (A is 17, Z is 42); every other byte is skipped. The count
// takes in every value, but only the first `digit_capacity` are stored: no
// kind is that long, so a longer text is never a document. `*letters`
// tells whether any value is a letter.
uint32_t charxp2arrayint(SEXP element, int32_t* digits, bool* letters);
// A number split by powers of ten from 10^k down to 10^0 (0 <= k <= 14), so
// it gives k + 1 values with its leading zeros; the first value takes the
// low 32 bits of everything at and above 10^k, the others are digits that
// carry the number's sign.
uint32_t bit642arrayint(int64_t value, int32_t* digits, int32_t k);
// The same for a double; a fractional part is dropped at the last position,
// and a NaN or a value too large for a position gives -2147483648 there.
uint32_t double2arrayint(double value, int32_t* digits, int32_t k);

// 10^j for 0 <= j <= 18, exact.
int64_t power_of_ten(int32_t j);

#endif  // QUINTAREL_DECODERS_H
