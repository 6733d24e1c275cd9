#include <Rcpp.h>

#include <cstdint>
#include <cstring>

#include "decoders.h"

namespace {

// The ASCII digits of one text as a signed 64-bit number. bit64 would read
// the cleaned text "" as 0, silently drop letters and saturate on overflow;
// each of those is a value that is not a number, so it is missing instead.
int64_t text_digits(SEXP s) {
  if (s == NA_STRING) return na_integer64;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(R_CHAR(s));
  uint64_t v = 0;
  bool any_digit = false;
  // Significant digits, counted from the first non-zero one: up to 18 always
  // fit, so the loop needs no overflow test of its own.
  uint32_t significant = 0;
  for (; *p != 0; ++p) {
    uint32_t d = uint32_t(*p) - '0';
    if (d < 10) {
      v = v * 10 + d;
      significant += (significant != 0) | (d != 0);
      any_digit = true;
    } else if ((uint32_t(*p | 0x20) - 'a') < 26) {
      return na_integer64;
    }
  }
  if (!any_digit || significant > 19 || (significant == 19 && v > uint64_t(INT64_MAX)))
    return na_integer64;
  return int64_t(v);
}

// Makes the integer64 vector straight from the digits of each text: handing
// bit64 a vector of cleaned texts would cost one new R string per element,
// far more than the conversion itself.
SEXP texts_to_integer64(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  Rcpp::Shield<SEXP> out(Rf_allocVector(REALSXP, n));
  double* cells = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    int64_t v = text_digits(STRING_ELT(x, i));
    std::memcpy(&cells[i], &v, sizeof v);
    if (i % interrupt_interval == interrupt_interval - 1) Rcpp::checkUserInterrupt();
  }
  Rf_setAttrib(out, R_ClassSymbol, Rf_mkString("integer64"));
  return out;
}

}  // namespace

// [[Rcpp::export]]
SEXP converter_ra_(Rcpp::RObject x) {
  // Looked up on every call, so that a missing bit64 fails every call.
  Rcpp::Environment bit64 = Rcpp::Environment::namespace_env("bit64");
  Rcpp::Function as_integer64 = bit64.find("as.integer64");
  if (TYPEOF(x) == STRSXP) return texts_to_integer64(x);
  // A call or a symbol is handed on quoted, so that as.integer64() receives
  // it as a value instead of running it.
  if (is_language(x)) {
    Rcpp::Shield<SEXP> quoted(Rf_lang2(Rf_install("quote"), x));
    return as_integer64(Rcpp::Named("x") = SEXP(quoted));
  }
  return as_integer64(Rcpp::Named("x") = x);
}
