/*
 * Tells R objects apart by class and type, and hands a string's bytes, length and encoding to
 * bytes2arrayint for decoding.
 */
#include "r_input.h"

#include <cstring>

namespace {

bool first_class_is(SEXP x, const char* name) {
  SEXP cls = Rf_getAttrib(x, R_ClassSymbol);
  // An object without a class attribute gives R_NilValue, which is no STRSXP, so STRING_ELT below
  // always has a first element to read.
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
    // Plain ASCII strings come here too, since R leaves them unmarked.
    case CE_NATIVE: return utf8_session ? TextEncoding::utf8 : TextEncoding::bytes;
    default: return TextEncoding::bytes;
  }
}

// An R string holds no NUL byte, so its length is where its bytes end.
uint32_t charxp2arrayint(SEXP element, int32_t* digits, TextFacts* facts, bool utf8_session) {
  return bytes2arrayint(R_CHAR(element), size_t(LENGTH(element)), r_encoding(element, utf8_session),
                        digits, facts);
}
