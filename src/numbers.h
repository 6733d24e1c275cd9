#ifndef QUINTAREL_NUMBERS_H
#define QUINTAREL_NUMBERS_H

#include <cmath>
#include <cstdint>

#include "sizes.h"

// Document values held as numbers (doubles and bit64's 64-bit integers):
// which numbers can be documents, and how one is split into its values.

// bit64's missing value: the smallest 64-bit integer.
const int64_t na_integer64 = INT64_MIN;

// 10^j for 0 <= j <= 18, exact.
extern const int64_t powers_of_ten[19];
inline int64_t power_of_ten(int32_t j) { return powers_of_ten[j]; }

// A number split by powers of ten from 10^k down to 10^0 (0 <= k <= 17), so
// it gives k + 1 values with its leading zeros; the first value takes the
// low 32 bits of everything at and above 10^k, the others are digits that
// carry the number's sign.
uint32_t bit642arrayint(int64_t value, int32_t* digits, int32_t k);
// The same for a double; a fractional part is dropped at the last position,
// and a NaN or a value too large for a position gives -2147483648 there.
uint32_t double2arrayint(double value, int32_t* digits, int32_t k);

// Either split, by the type of the number.
inline uint32_t number2arrayint(int64_t value, int32_t* digits, int32_t k) {
  return bit642arrayint(value, digits, k);
}
inline uint32_t number2arrayint(double value, int32_t* digits, int32_t k) {
  return double2arrayint(value, digits, k);
}

// A double holds every whole number below 2^53 exactly. A document of more
// than 15 digits (a NUP's 17) held as a larger double may have lost its
// last digits on the way: no such double is a document.
const double largest_exact_double = 9007199254740992.0;

// A number that can be a document of `digits` digits: whole, not negative,
// and with no more digits than that.
inline bool fits_document(double v, int32_t digits) {
  if (digits > int32_t(largest_number_size)) return false;
  return v >= 0 && v < double(power_of_ten(digits)) && v < largest_exact_double &&
         v == std::floor(v);
}

inline bool fits_document(int64_t v, int32_t digits) {
  if (digits > int32_t(largest_number_size)) return false;
  return v >= 0 && v < power_of_ten(digits);
}

#endif  // QUINTAREL_NUMBERS_H
