// The limit the benchmark measures quintarel against: one pass of C++ over
// the R vector or the Arrow array, the digits of each element in a buffer on
// the stack, nothing allocated per element, only the result vector allocated
// once. It makes the same decisions as the package where they cost next to
// nothing (missing values, letters, length, leading zeros, all values equal),
// so that the ratio shows the cost of the design, not of the rules.
//
// One loop also runs on threads: not a limit for the package's one-thread
// figures, but what a plain parallel loop gets from this machine, beside
// which the package's scaling is read.
// [[Rcpp::depends(nanoarrow)]]
// [[Rcpp::plugins(openmp)]]
#include <Rcpp.h>
#include <nanoarrow/r.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const int64_t na_integer64 = INT64_MIN;

const int64_t powers_of_ten[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL,
                                 1000000LL, 10000000LL, 100000000LL,
                                 1000000000LL, 10000000000LL, 100000000000LL,
                                 1000000000000LL, 10000000000000LL,
                                 100000000000000LL, 1000000000000000LL};

struct Cpf {
  static const int size = 11;
  static const int base = 9;
  static const bool letters = false;
  // Both check digits of the base held in d[0..8].
  static void digits(const int* d, int* d1, int* d2) {
    uint32_t s1 = 0, s2 = 0;
    for (int i = 0; i < 9; ++i) {
      s1 += uint32_t(d[i]) * uint32_t(10 - i);
      s2 += uint32_t(d[i]) * uint32_t(11 - i);
    }
    uint32_t r1 = (s1 * 10u) % 11u;
    *d1 = r1 == 10u ? 0 : int(r1);
    uint32_t r2 = ((s2 + uint32_t(*d1) * 2u) * 10u) % 11u;
    *d2 = r2 == 10u ? 0 : int(r2);
  }
};

struct Cnpj {
  static const int size = 14;
  static const int base = 12;
  static const bool letters = true;
  static void digits(const int* d, int* d1, int* d2) {
    static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 12; ++i) {
      s1 += d[i] * w1[i];
      s2 += d[i] * w2[i];
    }
    int r1 = s1 % 11;
    *d1 = r1 < 2 ? 0 : 11 - r1;
    int r2 = (s2 + *d1 * 2) % 11;
    *d2 = r2 < 2 ? 0 : 11 - r2;
  }
};

template <class K>
inline bool check(const int* d) {
  bool same = true;
  for (int i = 1; i < K::size; ++i) same = same && d[i] == d[0];
  if (same) return false;
  int d1, d2;
  K::digits(d, &d1, &d2);
  return d[K::base] == d1 && d[K::base + 1] == d2;
}

// Where a text ends: at its NUL byte (an R string), or after its length (an
// Arrow string, whose bytes sit between two offsets with no terminator).
struct NulEnd {
  bool at(const unsigned char* p) const { return *p == 0; }
};
struct LengthEnd {
  const unsigned char* end;
  bool at(const unsigned char* p) const { return p == end; }
};

template <class K, class End>
inline bool bytes_valid(const unsigned char* p, End end) {
  int d[K::size];
  int n = 0;
  for (; !end.at(p); ++p) {
    unsigned c = *p;
    int v;
    if (c - '0' < 10u) {
      v = int(c) - '0';
    } else if ((c | 0x20u) - 'a' < 26u) {
      if (!K::letters) return false;
      v = int(c & ~0x20u) - '0';
    } else {
      continue;
    }
    if (n == K::size) return false;
    d[n++] = v;
  }
  if (n < 2) return false;
  if (n < K::size) {
    int shift = K::size - n;
    std::memmove(d + shift, d, sizeof(int) * n);
    for (int i = 0; i < shift; ++i) d[i] = 0;
  }
  return check<K>(d);
}

template <class K>
inline bool text_valid(SEXP s) {
  if (s == NA_STRING) return false;
  return bytes_valid<K>(reinterpret_cast<const unsigned char*>(R_CHAR(s)), NulEnd{});
}

// The digits of a whole number below 10^K::size, leading zeros included.
template <class K>
inline bool number_valid(uint64_t u) {
  int d[K::size];
  for (int j = K::size - 1; j >= 0; --j) {
    d[j] = int(u % 10u);
    u /= 10u;
  }
  return check<K>(d);
}

template <class K>
SEXP valid_texts(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(Rf_allocVector(LGLSXP, n));
  int* res = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) res[i] = text_valid<K>(STRING_ELT(x, i));
  UNPROTECT(1);
  return out;
}

template <class K>
SEXP valid_doubles(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(Rf_allocVector(LGLSXP, n));
  int* res = LOGICAL(out);
  const double* v = REAL(x);
  const double top = double(powers_of_ten[K::size]);
  for (R_xlen_t i = 0; i < n; ++i) {
    double a = v[i];
    res[i] = a >= 0 && a < top && a == std::floor(a) && number_valid<K>(uint64_t(a));
  }
  UNPROTECT(1);
  return out;
}

template <class K>
SEXP valid_integer64(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(Rf_allocVector(LGLSXP, n));
  int* res = LOGICAL(out);
  const double* cells = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    int64_t a;
    std::memcpy(&a, &cells[i], sizeof a);
    res[i] = a >= 0 && a < powers_of_ten[K::size] && number_valid<K>(uint64_t(a));
  }
  UNPROTECT(1);
  return out;
}

// The completed number of a base below 10^K::base: its check digits appended.
template <class K>
inline int64_t completed(uint64_t base) {
  int d[K::base];
  uint64_t u = base;
  for (int j = K::base - 1; j >= 0; --j) {
    d[j] = int(u % 10u);
    u /= 10u;
  }
  int d1, d2;
  K::digits(d, &d1, &d2);
  return int64_t(base) * 100 + d1 * 10 + d2;
}

// A new vector, as doc_completar() returns one; missing values stay missing,
// what cannot be a base becomes missing.
template <class K>
SEXP complete_doubles(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
  double* res = REAL(out);
  const double* v = REAL(x);
  const double top = double(powers_of_ten[K::base]);
  for (R_xlen_t i = 0; i < n; ++i) {
    double a = v[i];
    if (std::isnan(a)) {
      res[i] = a;
    } else if (a >= 0 && a < top && a == std::floor(a)) {
      res[i] = double(completed<K>(uint64_t(a)));
    } else {
      res[i] = NA_REAL;
    }
  }
  UNPROTECT(1);
  return out;
}

SEXP integer64_vector(R_xlen_t n) {
  SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
  Rf_setAttrib(out, R_ClassSymbol, Rf_mkString("integer64"));
  UNPROTECT(1);
  return out;
}

template <class K>
SEXP complete_integer64(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(integer64_vector(n));
  double* res = REAL(out);
  const double* cells = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    int64_t a;
    std::memcpy(&a, &cells[i], sizeof a);
    int64_t c = a >= 0 && a < powers_of_ten[K::base] ? completed<K>(uint64_t(a)) : na_integer64;
    std::memcpy(&res[i], &c, sizeof c);
  }
  UNPROTECT(1);
  return out;
}

// A text's ASCII digits as a number; no digit, a letter or more digits than
// 64 bits surely hold give NA, as the package decides.
template <class End>
inline int64_t bytes_number(const unsigned char* p, End end) {
  uint64_t u = 0;
  int digits = 0;
  for (; !end.at(p); ++p) {
    unsigned c = *p;
    if (c - '0' < 10u) {
      u = u * 10u + (c - '0');
      ++digits;
    } else if ((c | 0x20u) - 'a' < 26u) {
      return na_integer64;
    }
  }
  return digits == 0 || digits > 18 ? na_integer64 : int64_t(u);
}

// An Arrow string array with 32-bit offsets, as a loop written for it reads
// it: element i is the bytes from offsets[i] to offsets[i + 1] of the data
// buffer, the array's own offset already applied; the validity bitmap is
// looked at only when the array says it has nulls.
struct ArrowTexts {
  int64_t length;
  int64_t offset;
  const uint8_t* validity;
  const int32_t* offsets;
  const unsigned char* data;
  bool valid(int64_t i) const {
    if (validity == nullptr) return true;
    int64_t b = offset + i;
    return (validity[b >> 3] >> (b & 7)) & 1;
  }
  const unsigned char* begin(int64_t i) const { return data + offsets[i]; }
  LengthEnd end(int64_t i) const { return LengthEnd{data + offsets[i + 1]}; }
};

ArrowTexts arrow_texts(SEXP x) {
  const ArrowArray* array = nanoarrow_array_from_xptr(x);
  const ArrowSchema* schema = nanoarrow_schema_from_xptr(R_ExternalPtrTag(x));
  if (std::strcmp(schema->format, "u") != 0 || array->n_buffers != 3)
    Rcpp::stop("the limit reads only Arrow string arrays with 32-bit offsets.");
  ArrowTexts t;
  t.length = array->length;
  t.offset = array->offset;
  t.validity = array->null_count == 0 ? nullptr : static_cast<const uint8_t*>(array->buffers[0]);
  t.offsets = static_cast<const int32_t*>(array->buffers[1]) + array->offset;
  t.data = static_cast<const unsigned char*>(array->buffers[2]);
  return t;
}

template <class K>
SEXP valid_arrow(SEXP x, int threads) {
  ArrowTexts t = arrow_texts(x);
  SEXP out = PROTECT(Rf_allocVector(LGLSXP, R_xlen_t(t.length)));
  int* res = LOGICAL(out);
  (void)threads;
#pragma omp parallel for num_threads(threads) schedule(static) if (threads > 1)
  for (int64_t i = 0; i < t.length; ++i)
    res[i] = t.valid(i) && bytes_valid<K>(t.begin(i), t.end(i));
  UNPROTECT(1);
  return out;
}

}  // namespace

// [[Rcpp::export]]
SEXP limit_valid_cpf_text(SEXP x) { return valid_texts<Cpf>(x); }
// [[Rcpp::export]]
SEXP limit_valid_cnpj_text(SEXP x) { return valid_texts<Cnpj>(x); }
// [[Rcpp::export]]
SEXP limit_valid_cpf_double(SEXP x) { return valid_doubles<Cpf>(x); }
// [[Rcpp::export]]
SEXP limit_valid_cnpj_double(SEXP x) { return valid_doubles<Cnpj>(x); }
// [[Rcpp::export]]
SEXP limit_valid_cpf_integer64(SEXP x) { return valid_integer64<Cpf>(x); }
// [[Rcpp::export]]
SEXP limit_valid_cnpj_integer64(SEXP x) { return valid_integer64<Cnpj>(x); }
// [[Rcpp::export]]
SEXP limit_complete_cpf_double(SEXP x) { return complete_doubles<Cpf>(x); }
// [[Rcpp::export]]
SEXP limit_complete_cnpj_double(SEXP x) { return complete_doubles<Cnpj>(x); }
// [[Rcpp::export]]
SEXP limit_complete_cpf_integer64(SEXP x) { return complete_integer64<Cpf>(x); }
// [[Rcpp::export]]
SEXP limit_complete_cnpj_integer64(SEXP x) { return complete_integer64<Cnpj>(x); }

// [[Rcpp::export]]
SEXP limit_valid_cpf_arrow(SEXP x) { return valid_arrow<Cpf>(x, 1); }
// [[Rcpp::export]]
SEXP limit_valid_cnpj_arrow(SEXP x) { return valid_arrow<Cnpj>(x, 1); }
// [[Rcpp::export]]
SEXP limit_valid_cpf_arrow_threads(SEXP x, int threads) { return valid_arrow<Cpf>(x, threads); }

// Texts to integer64 by their ASCII digits.
// [[Rcpp::export]]
SEXP limit_integer64_text(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(integer64_vector(n));
  int64_t* cells = reinterpret_cast<int64_t*>(REAL(out));
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = STRING_ELT(x, i);
    cells[i] = s == NA_STRING
                   ? na_integer64
                   : bytes_number(reinterpret_cast<const unsigned char*>(R_CHAR(s)), NulEnd{});
  }
  UNPROTECT(1);
  return out;
}

// The same over the buffers of an Arrow string array.
// [[Rcpp::export]]
SEXP limit_integer64_arrow(SEXP x) {
  ArrowTexts t = arrow_texts(x);
  SEXP out = PROTECT(integer64_vector(R_xlen_t(t.length)));
  int64_t* cells = reinterpret_cast<int64_t*>(REAL(out));
  for (int64_t i = 0; i < t.length; ++i)
    cells[i] = t.valid(i) ? bytes_number(t.begin(i), t.end(i)) : na_integer64;
  UNPROTECT(1);
  return out;
}
