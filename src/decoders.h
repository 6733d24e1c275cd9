#ifndef QUINTAREL_DECODERS_H
#define QUINTAREL_DECODERS_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <Rinternals.h>

#include "ra.h"
#include "text.h"

// bit64's missing value: the smallest 64-bit integer.
const int64_t na_integer64 = INT64_MIN;

// Class predicates: true when the first element of x's class attribute is
// exactly "integer64" or "factor" (so an ordered factor is not a factor).
bool is_bit64(SEXP x);
bool is_factor(SEXP x);
// True for objects that R evaluates when they stand as an argument of a call
// (symbols, calls, promises, byte code): as values handed on to R code they
// would run instead of being read.
bool is_language(SEXP x);

// 10^j for 0 <= j <= 18, exact.
extern const int64_t powers_of_ten[19];
inline int64_t power_of_ten(int32_t j) { return powers_of_ten[j]; }

// The decoders write one element's values into `digits`, a zero-filled array
// of `digit_capacity` slots that the caller owns, most significant first, and
// return how many values the element has. A text's count takes in every
// value, but only the first `digit_capacity` are stored: no kind is that
// long, so a longer text is never a document.

// Collects a text's values into a digit array.
struct DigitSink {
  int32_t* digits;
  uint64_t count = 0;
  void value(int32_t v) {
    if (count < digit_capacity) digits[count] = v;
    ++count;
  }
  uint32_t clamped() const { return count > UINT32_MAX ? UINT32_MAX : uint32_t(count); }
};

// The encoding an R string is read in: as marked, and unmarked text as
// UTF-8 in a UTF-8 session; anything else byte by byte.
TextEncoding r_encoding(SEXP element, bool utf8_session);

// One R string (a CHARSXP), read whole in its encoding. Main thread only.
uint32_t charxp2arrayint(SEXP element, int32_t* digits, TextFacts* facts, bool utf8_session);
// One text of n bytes at p in a known encoding, such as one element of an
// Arrow string array (its bytes between two offsets, always UTF-8).
uint32_t bytes2arrayint(const char* p, size_t n, TextEncoding encoding, int32_t* digits,
                        TextFacts* facts);
// A number split by powers of ten from 10^k down to 10^0 (0 <= k <= 17), so
// it gives k + 1 values with its leading zeros; the first value takes the
// low 32 bits of everything at and above 10^k, the others are digits that
// carry the number's sign.
uint32_t bit642arrayint(int64_t value, int32_t* digits, int32_t k);
// The same for a double; a fractional part is dropped at the last position,
// and a NaN or a value too large for a position gives -2147483648 there.
uint32_t double2arrayint(double value, int32_t* digits, int32_t k);


// A number that can be a document of `digits` digits: whole, not negative,
// and with no more digits than that.
inline bool fits_double(double v, int32_t digits) {
  if (digits > int32_t(largest_number_size)) return false;
  return v >= 0 && v < double(power_of_ten(digits)) && v == std::floor(v);
}
inline bool fits_integer64(int64_t v, int32_t digits) {
  if (digits > int32_t(largest_number_size)) return false;
  return v >= 0 && v < power_of_ten(digits);
}

#endif  // QUINTAREL_DECODERS_H
