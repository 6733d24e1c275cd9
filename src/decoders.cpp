#include "decoders.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const int64_t powers_of_ten[] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
    100000000000000000LL,
    1000000000000000000LL};
const int32_t largest_power = 18;

bool first_class_is(SEXP x, const char* name) {
  SEXP cls = Rf_getAttrib(x, R_ClassSymbol);
  if (TYPEOF(cls) != STRSXP || XLENGTH(cls) < 1) return false;
  return std::strcmp(R_CHAR(STRING_ELT(cls, 0)), name) == 0;
}

// Capacity of a numeric decoder's array: always room for the k + 1 values
// and one zero slot after them, and never fewer than 16 slots.
std::size_t numeric_capacity(int32_t k, int32_t m) {
  int64_t c = int64_t(k) + 1 >= m ? int64_t(k) + 2 : m;
  return c > 16 ? std::size_t(c) : 16;
}

}  // namespace

int64_t power_of_ten(int32_t j) { return powers_of_ten[j]; }

bool is_bit64(SEXP x) { return first_class_is(x, "integer64"); }

bool is_factor(SEXP x) { return first_class_is(x, "factor"); }

int32_t* charxp2arrayint(SEXP element, uint32_t* count) {
  const char* text = R_CHAR(element);
  std::size_t length = std::strlen(text);
  std::size_t capacity = length > 16 ? length + 1 : 16;
  int32_t* values = static_cast<int32_t*>(std::calloc(capacity, sizeof(int32_t)));
  *count = 0;
  if (values == nullptr) return nullptr;
  uint32_t n = 0;
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      values[n++] = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      values[n++] = c - '0';
    } else if (c >= 'a' && c <= 'z') {
      values[n++] = c - ('a' - 'A') - '0';
    }
  }
  *count = n;
  return values;
}

int32_t* bit642arrayint(int64_t value, uint32_t* count, int32_t k, int32_t m) {
  int32_t* values =
      static_cast<int32_t*>(std::calloc(numeric_capacity(k, m), sizeof(int32_t)));
  *count = 0;
  if (values == nullptr) return nullptr;
  if (k < 0 || k > largest_power) return values;
  uint64_t v = uint64_t(value);  // two's complement, so the updates wrap
  for (int32_t j = k; j >= 0; --j) {
    int64_t p = powers_of_ten[j];
    int64_t q = int64_t(v) / p;
    int32_t stored = int32_t(uint32_t(uint64_t(q)));
    values[k - j] = stored;
    v -= uint64_t(p) * uint64_t(int64_t(stored));
  }
  *count = uint32_t(k) + 1;
  return values;
}

int32_t* double2arrayint(double value, uint32_t* count, int32_t k, int32_t m) {
  int32_t* values =
      static_cast<int32_t*>(std::calloc(numeric_capacity(k, m), sizeof(int32_t)));
  *count = 0;
  if (values == nullptr) return nullptr;
  if (k < 0 || k > largest_power) return values;
  double x = value;
  for (int32_t j = k; j >= 0; --j) {
    double p = double(powers_of_ten[j]);
    double d = std::trunc(x / p);
    // NaN and quotients outside 32 bits have no value; they all read as the
    // smallest one.
    int32_t stored = (d >= -2147483648.0 && d <= 2147483647.0) ? int32_t(d) : INT32_MIN;
    values[k - j] = stored;
    double taken = p * double(stored);
    x = x - taken;
  }
  *count = uint32_t(k) + 1;
  return values;
}
