#include <Rcpp.h>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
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

// Moves the `count` values held to the end of the first `length` slots and
// fills the slots before them with zeros: a short value is read as if it
// were written with its leading zeros.
void widen(Ra& D, uint32_t length) {
  uint32_t shift = length - D.count;
  std::memmove(D.digits + shift, D.digits, D.count * sizeof(int32_t));
  std::fill(D.digits, D.digits + shift, 0);
  D.count = length;
}

void check_interrupt(R_xlen_t i) {
  if (i % interrupt_interval == interrupt_interval - 1) Rcpp::checkUserInterrupt();
}

// Judges elements one by one with one document object. Each element arrives
// decoded into D (or rejected unread), is checked, and leaves D reset. The
// status codes are kept only when `err` is given.
class Validator {
 public:
  Validator(Ra& document, int* res, int* err)
      : D(document), letters_allowed(document.acceptsLetters()), res(res), err(err) {}

  // Text is decoded to as many values as it holds, so it alone can be longer
  // than the kind, carry letters or need widening. Numbers always give
  // exactly `size` values.
  void judge(R_xlen_t i, bool letters) {
    int result = 0;
    if (D.count > D.size || D.count < 2 || (letters && !letters_allowed) ||
        all_equal(D.digits, D.count)) {
      D.status = 3;
    } else {
      if (D.count < D.size) widen(D, D.size);
      result = D.validate();
    }
    res[i] = result;
    if (err != nullptr) err[i] = D.status;
    D.reset();
  }

  void reject(R_xlen_t i) const {
    res[i] = FALSE;
    if (err != nullptr) err[i] = 3;
  }

  void texts(SEXP x) {
    R_xlen_t n = XLENGTH(x);
    for (R_xlen_t i = 0; i < n; ++i) {
      SEXP s = STRING_ELT(x, i);
      if (s == NA_STRING) {
        reject(i);
      } else {
        bool letters;
        D.count = charxp2arrayint(s, D.digits, &letters);
        judge(i, letters);
      }
      check_interrupt(i);
    }
  }

  // A factor is judged through its levels, each once; the elements then take
  // their level's outcome. A missing or impossible code is a missing value.
  void factor(SEXP x) {
    R_xlen_t n = XLENGTH(x);
    SEXP levels = Rf_getAttrib(x, R_LevelsSymbol);
    if (TYPEOF(x) != INTSXP || TYPEOF(levels) != STRSXP) {
      for (R_xlen_t i = 0; i < n; ++i) reject(i);
      return;
    }
    R_xlen_t nlevels = XLENGTH(levels);
    std::vector<int> level_res(nlevels);
    std::vector<int> level_err(nlevels);
    Validator(D, level_res.data(), level_err.data()).texts(levels);
    const int* codes = INTEGER(x);
    for (R_xlen_t i = 0; i < n; ++i) {
      int code = codes[i];
      if (code == NA_INTEGER || code < 1 || code > nlevels) {
        reject(i);
      } else {
        res[i] = level_res[code - 1];
        if (err != nullptr) err[i] = level_err[code - 1];
      }
      check_interrupt(i);
    }
  }

  void integer64s(SEXP x) {
    R_xlen_t n = XLENGTH(x);
    const int32_t k = D.sizeRaValidate();
    const int32_t length = int32_t(D.size);
    for (R_xlen_t i = 0; i < n; ++i) {
      int64_t v = read_integer64(x, i);
      if (fits_integer64(v, length)) {
        D.count = bit642arrayint(v, D.digits, k);
        judge(i, false);
      } else {
        reject(i);
      }
      check_interrupt(i);
    }
  }

  void doubles(SEXP x) {
    R_xlen_t n = XLENGTH(x);
    const int32_t k = D.sizeRaValidate();
    const int32_t length = int32_t(D.size);
    const double* values = REAL(x);
    for (R_xlen_t i = 0; i < n; ++i) {
      if (fits_double(values[i], length)) {
        D.count = double2arrayint(values[i], D.digits, k);
        judge(i, false);
      } else {
        reject(i);
      }
      check_interrupt(i);
    }
  }

 private:
  Ra& D;
  const bool letters_allowed;
  int* res;
  int* err;
};

}  // namespace

// [[Rcpp::export]]
SEXP valida_ra(SEXP x, SEXP tipo, SEXP retorna_df) {
  R_xlen_t n = Rf_xlength(x);
  const char* kind = kind_name(tipo);
  bool as_data_frame = first_flag(retorna_df);
  // The status codes are a column of the data frame only: the logical result
  // alone costs no more than its own vector.
  Rcpp::Shield<SEXP> resultado(Rf_allocVector(LGLSXP, n));
  Rcpp::Shield<SEXP> erros(as_data_frame ? Rf_allocVector(INTSXP, n) : R_NilValue);
  std::unique_ptr<Ra> D = factoryRa(kind);
  int* res = LOGICAL(resultado);
  int* err = as_data_frame ? INTEGER(erros) : nullptr;
  Validator validator(*D, res, err);

  if (is_factor(x)) {
    validator.factor(x);
  } else if (TYPEOF(x) == STRSXP) {
    validator.texts(x);
  } else if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    validator.integer64s(x);
  } else if (TYPEOF(x) == REALSXP) {
    validator.doubles(x);
  } else {
    // Not a form of document values: every element is rejected unread.
    for (R_xlen_t i = 0; i < n; ++i) validator.reject(i);
  }

  if (!as_data_frame) return resultado;
  // The data frame is made by R code, which would evaluate a call or a
  // symbol given as `x` rather than store it.
  if (is_language(x)) Rcpp::stop("`x` must be a vector to be returned in a data frame.");
  return Rcpp::DataFrame::create(Rcpp::Named("dado") = x,
                                 Rcpp::Named("resultado") = SEXP(resultado),
                                 Rcpp::Named("erros") = SEXP(erros),
                                 Rcpp::Named("stringsAsFactors") = false);
}

namespace {

int64_t rebuild_number(const Ra& D) {
  int64_t s = 0;
  for (uint32_t j = 0; j < D.count; ++j) s = s * 10 + D.digits[j];
  return s;
}

// Completes elements one by one with one document object. A base is read in
// exactly the kind's base length: a shorter one with leading zeros, a longer
// one cut to it, so that old check digits are computed again. Every
// completed element therefore has exactly the kind's size.
class Completer {
 public:
  explicit Completer(Ra& document)
      : D(document),
        k(document.sizeRaGenerateLastDigit()),
        base_length(uint32_t(k) + 1),
        letters_allowed(document.acceptsLetters()) {
    // Converted once per call: converting every position of every element
    // cost as much as R's own making of the strings.
    for (int32_t v = 0; v <= 9; ++v) digit_characters[v] = boost::lexical_cast<char>(v);
  }

  // 0 to 9 become their digit; a letter of an alphanumeric CNPJ base is
  // written back as its upper-case letter.
  char value_character(int32_t v) const {
    if (v >= 0 && v <= 9) return digit_characters[v];
    return static_cast<char>(v + '0');
  }

  // Runs the rule on the base held in D; false when the kind cannot make a
  // document of it.
  bool complete() {
    return D.generate_last_digit() >= 0 && D.count == D.size;
  }

  void texts(SEXP x) {
    char text[digit_capacity + 1];
    R_xlen_t n = XLENGTH(x);
    for (R_xlen_t i = 0; i < n; ++i) {
      SEXP s = STRING_ELT(x, i);
      if (s == NA_STRING) continue;
      bool letters;
      D.count = charxp2arrayint(s, D.digits, &letters);
      bool completed = false;
      if (D.count > 0 && (letters_allowed || !letters)) {
        if (D.count < base_length) widen(D, base_length);
        D.count = base_length;
        completed = complete();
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

  void integer64s(SEXP x) {
    R_xlen_t n = XLENGTH(x);
    for (R_xlen_t i = 0; i < n; ++i) {
      int64_t v = read_integer64(x, i);
      if (v == na_integer64) continue;
      int64_t out = na_integer64;
      if (fits_integer64(v, int32_t(base_length))) {
        D.count = bit642arrayint(v, D.digits, k);
        if (complete()) out = rebuild_number(D);
        D.reset();
      }
      write_integer64(x, i, out);
      check_interrupt(i);
    }
  }

  void doubles(SEXP x) {
    R_xlen_t n = XLENGTH(x);
    double* values = REAL(x);
    for (R_xlen_t i = 0; i < n; ++i) {
      double v = values[i];
      if (std::isnan(v)) continue;
      double out = NA_REAL;
      if (fits_double(v, int32_t(base_length))) {
        D.count = double2arrayint(v, D.digits, k);
        // At most 15 digits: below 2^53, so the number is exact as a double.
        if (complete()) out = double(rebuild_number(D));
        D.reset();
      }
      values[i] = out;
      check_interrupt(i);
    }
  }

 private:
  Ra& D;
  const int32_t k;
  const uint32_t base_length;
  const bool letters_allowed;
  char digit_characters[10];
};

}  // namespace

// [[Rcpp::export]]
void generate_digit(Rcpp::RObject x, SEXP tipo) {
  std::unique_ptr<Ra> D = factoryRa(kind_name(tipo));
  Completer completer(*D);
  if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    completer.integer64s(x);
  } else if (TYPEOF(x) == REALSXP) {
    completer.doubles(x);
  } else if (TYPEOF(x) == STRSXP) {
    completer.texts(x);
  }
}
