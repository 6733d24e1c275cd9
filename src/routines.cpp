#include <Rcpp.h>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "decoders.h"
#include "ra.h"

std::unique_ptr<Ra> factoryRa(const char* name) {
  if (name == nullptr) throw std::logic_error("basic_string: construction from null is not valid");
  std::string kind(name);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (kind == "pis") return std::unique_ptr<Ra>(new Pis());
  if (kind == "cns") return std::unique_ptr<Ra>(new CNS());
  if (kind == "cei") return std::unique_ptr<Ra>(new Cei());
  if (kind == "cnpj") return std::unique_ptr<Ra>(new Cnpj());
  return std::unique_ptr<Ra>(new Cpf());
}

namespace {

const R_xlen_t interrupt_interval = 1 << 20;

const int64_t na_integer64 = INT64_MIN;

// The kind name is the first element of `tipo`; R's missing string reads as
// the name "NA", which selects CPF like any other unknown name.
const char* kind_name(SEXP tipo) {
  if (TYPEOF(tipo) != STRSXP || XLENGTH(tipo) < 1)
    Rcpp::stop("`tipo` must be a character vector with at least one element.");
  return R_CHAR(STRING_ELT(tipo, 0));
}

bool first_flag(SEXP retorna_df) {
  if (TYPEOF(retorna_df) != LGLSXP || XLENGTH(retorna_df) < 1)
    Rcpp::stop("`retorna_df` must be a logical vector with at least one element.");
  return LOGICAL(retorna_df)[0] == TRUE;
}

inline int64_t read_integer64(SEXP x, R_xlen_t i) {
  int64_t v;
  std::memcpy(&v, &REAL(x)[i], sizeof v);
  return v;
}

inline void write_integer64(SEXP x, R_xlen_t i, int64_t v) {
  std::memcpy(&REAL(x)[i], &v, sizeof v);
}

bool has_letter(const int32_t* values, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (values[i] > 9) return true;
  return false;
}

bool all_equal(const int32_t* values, uint32_t n) {
  for (uint32_t i = 1; i < n; ++i)
    if (values[i] != values[i - 1]) return false;
  return true;
}

// A number that can be one of this kind's documents: whole, not negative,
// and with no more digits than `digits`.
bool fits_double(double v, int32_t digits) {
  return v >= 0 && v < double(power_of_ten(digits)) && v == std::floor(v);
}

bool fits_integer64(int64_t v, int32_t digits) {
  return v >= 0 && v < power_of_ten(digits);
}

// One element held in D.digits: judge it and leave D reset. Returns the
// result; *status receives D's status. Text is decoded to as many values as
// it holds, so it alone can be longer than the kind, carry letters, or need
// widening.
int judge(Ra& D, int32_t* status) {
  int result = 0;
  if (D.digits == nullptr || D.count > D.size || D.count < 2 ||
      (!D.acceptsLetters() && has_letter(D.digits, D.count)) ||
      all_equal(D.digits, D.count)) {
    D.status = 3;
  } else {
    if (D.count < D.size) {
      // Widened with zeros on the left: a short value is read as if written
      // with its leading zeros.
      int32_t* wide = static_cast<int32_t*>(std::calloc(D.size, sizeof(int32_t)));
      if (wide == nullptr) throw std::bad_alloc();
      std::memcpy(wide + (D.size - D.count), D.digits, D.count * sizeof(int32_t));
      std::free(D.digits);
      D.digits = wide;
      D.count = D.size;
    }
    result = D.validate();
  }
  *status = D.status;
  D.reset();
  return result;
}

int judge_rejected(Ra& D, int32_t* status) {
  D.status = 3;
  *status = D.status;
  D.reset();
  return 0;
}

void check_interrupt(R_xlen_t i) {
  if (i % interrupt_interval == interrupt_interval - 1) Rcpp::checkUserInterrupt();
}

void validate_texts(SEXP x, Ra& D, int* res, int* err) {
  R_xlen_t n = XLENGTH(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = STRING_ELT(x, i);
    if (s == NA_STRING) {
      res[i] = judge_rejected(D, &err[i]);
    } else {
      D.digits = charxp2arrayint(s, &D.count);
      res[i] = judge(D, &err[i]);
    }
    check_interrupt(i);
  }
}

// A factor is judged through its levels, each once; the elements then take
// their level's outcome. A missing or impossible code is a missing value.
void validate_factor(SEXP x, Ra& D, int* res, int* err) {
  R_xlen_t n = XLENGTH(x);
  SEXP levels = Rf_getAttrib(x, R_LevelsSymbol);
  if (TYPEOF(x) != INTSXP || TYPEOF(levels) != STRSXP) {
    std::fill(res, res + n, FALSE);
    std::fill(err, err + n, 3);
    return;
  }
  R_xlen_t nlevels = XLENGTH(levels);
  std::vector<int> level_res(nlevels);
  std::vector<int32_t> level_err(nlevels);
  validate_texts(levels, D, level_res.data(), level_err.data());
  const int* codes = INTEGER(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    int code = codes[i];
    if (code == NA_INTEGER || code < 1 || code > nlevels) {
      res[i] = FALSE;
      err[i] = 3;
    } else {
      res[i] = level_res[code - 1];
      err[i] = level_err[code - 1];
    }
    check_interrupt(i);
  }
}

void validate_integer64(SEXP x, Ra& D, int* res, int* err) {
  R_xlen_t n = XLENGTH(x);
  int32_t k = D.sizeRaValidate();
  for (R_xlen_t i = 0; i < n; ++i) {
    int64_t v = read_integer64(x, i);
    if (!fits_integer64(v, int32_t(D.size))) {
      res[i] = judge_rejected(D, &err[i]);
    } else {
      D.digits = bit642arrayint(v, &D.count, k, 11);
      res[i] = judge(D, &err[i]);
    }
    check_interrupt(i);
  }
}

void validate_doubles(SEXP x, Ra& D, int* res, int* err) {
  R_xlen_t n = XLENGTH(x);
  int32_t k = D.sizeRaValidate();
  const double* values = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    if (!fits_double(values[i], int32_t(D.size))) {
      res[i] = judge_rejected(D, &err[i]);
    } else {
      D.digits = double2arrayint(values[i], &D.count, k, 11);
      res[i] = judge(D, &err[i]);
    }
    check_interrupt(i);
  }
}

}  // namespace

// [[Rcpp::export]]
SEXP valida_ra(SEXP x, SEXP tipo, SEXP retorna_df) {
  R_xlen_t n = Rf_xlength(x);
  Rcpp::Shield<SEXP> resultado(Rf_allocVector(LGLSXP, n));
  Rcpp::Shield<SEXP> erros(Rf_allocVector(INTSXP, n));
  const char* kind = kind_name(tipo);
  bool as_data_frame = first_flag(retorna_df);
  std::unique_ptr<Ra> D = factoryRa(kind);
  int* res = LOGICAL(resultado);
  int* err = INTEGER(erros);

  if (is_factor(x)) {
    validate_factor(x, *D, res, err);
  } else if (TYPEOF(x) == STRSXP) {
    validate_texts(x, *D, res, err);
  } else if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    validate_integer64(x, *D, res, err);
  } else if (TYPEOF(x) == REALSXP) {
    validate_doubles(x, *D, res, err);
  } else {
    // Not a form of document values: every element is rejected unread.
    std::fill(res, res + n, FALSE);
    std::fill(err, err + n, 3);
  }

  if (!as_data_frame) return resultado;
  return Rcpp::DataFrame::create(Rcpp::Named("dado") = x,
                                 Rcpp::Named("resultado") = SEXP(resultado),
                                 Rcpp::Named("erros") = SEXP(erros),
                                 Rcpp::Named("stringsAsFactors") = false);
}

namespace {

// Brings a decoded text to exactly the kind's base length: a shorter base
// is read with leading zeros, a longer one is cut, so that old check digits
// are computed again. The decoder's array always has room for the whole
// document (16 slots or more).
void fit_to_base(Ra& D, uint32_t base_length) {
  if (D.count < base_length) {
    uint32_t shift = base_length - D.count;
    std::memmove(D.digits + shift, D.digits, D.count * sizeof(int32_t));
    std::fill(D.digits, D.digits + shift, 0);
  }
  D.count = base_length;
}

int64_t rebuild_number(const Ra& D) {
  int64_t s = 0;
  for (uint32_t j = 0; j < D.count; ++j) s = s * 10 + D.digits[j];
  return s;
}

// 0 to 9 become their digit; a letter of an alphanumeric CNPJ base is
// written back as its upper-case letter.
char value_character(int32_t v) {
  if (v >= 0 && v <= 9) return boost::lexical_cast<char>(v);
  return static_cast<char>(v + '0');
}

void complete_texts(SEXP x, Ra& D) {
  const int32_t k = D.sizeRaGenerateLastDigit();
  const uint32_t base_length = uint32_t(k) + 1;
  char text[32];
  for (R_xlen_t i = 0; i < XLENGTH(x); ++i) {
    SEXP s = STRING_ELT(x, i);
    if (s == NA_STRING) continue;
    D.digits = charxp2arrayint(s, &D.count);
    if (D.digits == nullptr) throw std::bad_alloc();
    bool completed = false;
    if (D.count > 0 && (D.acceptsLetters() || !has_letter(D.digits, D.count))) {
      fit_to_base(D, base_length);
      completed = D.generate_last_digit() >= 0 && D.count == D.size;
    }
    if (completed) {
      for (uint32_t j = 0; j < D.count; ++j) text[j] = value_character(D.digits[j]);
      SET_STRING_ELT(x, i, Rf_mkCharLenCE(text, int(D.count), CE_NATIVE));
    } else {
      SET_STRING_ELT(x, i, NA_STRING);
    }
    D.reset();
    check_interrupt(i);
  }
}

void complete_integer64(SEXP x, Ra& D) {
  const int32_t k = D.sizeRaGenerateLastDigit();
  for (R_xlen_t i = 0; i < XLENGTH(x); ++i) {
    int64_t v = read_integer64(x, i);
    if (v == na_integer64) continue;
    int64_t out = na_integer64;
    if (fits_integer64(v, k + 1)) {
      D.digits = bit642arrayint(v, &D.count, k, 11);
      if (D.digits == nullptr) throw std::bad_alloc();
      if (D.generate_last_digit() >= 0 && D.count == D.size) out = rebuild_number(D);
      D.reset();
    }
    write_integer64(x, i, out);
    check_interrupt(i);
  }
}

void complete_doubles(SEXP x, Ra& D) {
  const int32_t k = D.sizeRaGenerateLastDigit();
  for (R_xlen_t i = 0; i < XLENGTH(x); ++i) {
    double v = REAL(x)[i];
    if (std::isnan(v)) continue;
    double out = NA_REAL;
    if (fits_double(v, k + 1)) {
      D.digits = double2arrayint(v, &D.count, k, 11);
      if (D.digits == nullptr) throw std::bad_alloc();
      // At most 15 digits: below 2^53, so the number is exact as a double.
      if (D.generate_last_digit() >= 0 && D.count == D.size) out = double(rebuild_number(D));
      D.reset();
    }
    REAL(x)[i] = out;
    check_interrupt(i);
  }
}

}  // namespace

// [[Rcpp::export]]
void generate_digit(Rcpp::RObject x, SEXP tipo) {
  std::unique_ptr<Ra> D = factoryRa(kind_name(tipo));
  if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    complete_integer64(x, *D);
  } else if (TYPEOF(x) == REALSXP) {
    complete_doubles(x, *D);
  } else if (TYPEOF(x) == STRSXP) {
    complete_texts(x, *D);
  }
}
