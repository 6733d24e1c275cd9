#include "decoders.h"

#include <cmath>
#include <cstring>

const int64_t powers_of_ten[19] = {1LL,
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

namespace {

// A split gives k + 1 values of a kind that numbers can hold.
const int32_t largest_split_power = int32_t(largest_number_size) - 1;

bool first_class_is(SEXP x, const char* name) {
  SEXP cls = Rf_getAttrib(x, R_ClassSymbol);
  if (TYPEOF(cls) != STRSXP || XLENGTH(cls) < 1) return false;
  return std::strcmp(R_CHAR(STRING_ELT(cls, 0)), name) == 0;
}

}  // namespace

bool is_bit64(SEXP x) { return first_class_is(x, "integer64"); }

bool is_factor(SEXP x) { return first_class_is(x, "factor"); }

bool is_language(SEXP x) {
  switch (TYPEOF(x)) {
    case SYMSXP:
    case LANGSXP:
    case PROMSXP:
    case BCODESXP:
    case DOTSXP: return true;
    default: return false;
  }
}

TextEncoding r_encoding(SEXP element, bool utf8_session) {
  switch (Rf_getCharCE(element)) {
    case CE_UTF8: return TextEncoding::utf8;
    case CE_LATIN1: return TextEncoding::latin1;
    case CE_NATIVE: return utf8_session ? TextEncoding::utf8 : TextEncoding::bytes;
    default: return TextEncoding::bytes;
  }
}

uint32_t charxp2arrayint(SEXP element, int32_t* digits, TextFacts* facts, bool utf8_session) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(R_CHAR(element));
  DigitSink sink{digits};
  *facts = TextFacts();
  if (read_ascii(p, NulEnd{}, sink, *facts)) return sink.clamped();
  sink = DigitSink{digits};
  *facts = TextFacts();
  read_text(p, size_t(LENGTH(element)), r_encoding(element, utf8_session), sink, *facts);
  return sink.clamped();
}

uint32_t bytes2arrayint(const char* p, size_t n, TextEncoding encoding, int32_t* digits,
                        TextFacts* facts) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  DigitSink sink{digits};
  *facts = TextFacts();
  if (read_ascii(u, LengthEnd{u + n}, sink, *facts)) return sink.clamped();
  sink = DigitSink{digits};
  *facts = TextFacts();
  read_text(u, n, encoding, sink, *facts);
  return sink.clamped();
}

uint32_t bit642arrayint(int64_t value, int32_t* digits, int32_t k) {
  if (k < 0 || k > largest_split_power) return 0;
  // From the units up: division by the constant 10 truncates toward zero, so
  // every digit carries the sign of the value, and what is left at the top
  // is the value divided by 10^k.
  int64_t v = value;
  for (int32_t j = k; j > 0; --j) {
    digits[j] = int32_t(v % 10);
    v /= 10;
  }
  digits[0] = int32_t(uint32_t(uint64_t(v)));
  return uint32_t(k) + 1;
}

uint32_t double2arrayint(double value, int32_t* digits, int32_t k) {
  if (k < 0 || k > largest_split_power) return 0;
  // A whole number below 2^53 is exact as a 64-bit integer and splits the
  // same way in both forms.
  if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
    return bit642arrayint(int64_t(value), digits, k);
  double x = value;
  for (int32_t j = k; j >= 0; --j) {
    double p = double(powers_of_ten[j]);
    double d = std::trunc(x / p);
    int32_t stored = (d >= -2147483648.0 && d <= 2147483647.0) ? int32_t(d) : INT32_MIN;
    digits[k - j] = stored;
    double taken = p * double(stored);
    x = x - taken;
  }
  return uint32_t(k) + 1;
}
