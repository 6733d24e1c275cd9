#ifndef QUINTAREL_DECODERS_H
#define QUINTAREL_DECODERS_H

#include <cstdint>

#include <Rinternals.h>

// Class predicates: true when the first element of x's class attribute is
// exactly "integer64" or "factor" (so an ordered factor is not a factor).
bool is_bit64(SEXP x);
bool is_factor(SEXP x);

// Each decoder returns a zero-filled digit array of at least 16 slots (the
// caller owns it and releases it with free()) and writes the number of
// values it holds through `count`. On allocation failure: null, count 0.
//
// One text element: a digit gives 0 to 9, an ASCII letter its upper-case
// code minus 48 (A is 17, Z is 42); every other byte is skipped.
int32_t* charxp2arrayint(SEXP element, uint32_t* count);
// A number split by powers of ten from 10^k down to 10^0, so it gives k + 1
// values with its leading zeros; the first value takes everything at and
// above 10^k. `m` is the smallest capacity the caller needs.
int32_t* bit642arrayint(int64_t value, uint32_t* count, int32_t k, int32_t m);
int32_t* double2arrayint(double value, uint32_t* count, int32_t k, int32_t m);

// 10^j for 0 <= j <= 18, exact.
int64_t power_of_ten(int32_t j);

#endif  // QUINTAREL_DECODERS_H
