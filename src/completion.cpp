#include "completion.h"

#include <Rcpp.h>

#include <boost/lexical_cast.hpp>

#include <cstring>

#include "decoders.h"
#include "judge.h"
#include "loops.h"
#include "numbers.h"
#include "r_input.h"
#include "threads.h"

namespace {

// Completes elements one by one. A base is read in exactly the kind's base
// length: a shorter one with leading zeros, a longer one (up to the kind's
// size, a document with old check digits) cut to it, so that its check
// digits are computed again. Every completed element therefore has exactly
// the kind's size.
class Completion {
 public:
  Completion(const char* kind, int setting)
      : setting_(setting), docs_(kind, setting_), utf8_(session_is_utf8()) {
    Ra& D = docs_[0];
    k_ = D.sizeRaGenerateLastDigit();
    base_length_ = uint32_t(k_) + 1;
    letters_allowed_ = D.acceptsLetters();
    // Converted once per call: converting every position of every element
    // cost as much as R's own making of the strings.
    for (int32_t v = 0; v <= 9; ++v) digit_characters_[v] = boost::lexical_cast<char>(v);
  }

  // 0 to 9 become their digit; a letter of an alphanumeric CNPJ base is
  // written back as its upper-case letter.
  char value_character(int32_t v) const {
    if (v >= 0 && v <= 9) return digit_characters_[v];
    return static_cast<char>(v + '0');
  }

  // Text makes R strings, so it stays on the main thread.
  void texts(SEXP x) {
    Ra& D = docs_[0];
    char text[digit_capacity + 1];
    R_xlen_t n = XLENGTH(x);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      for (R_xlen_t i = begin; i < end; ++i) {
        SEXP s = STRING_ELT(x, i);
        if (s == NA_STRING) continue;
        TextFacts facts;
        D.count = charxp2arrayint(s, D.digits, &facts, utf8_);
        bool completed = false;
        if (D.count > 0 && D.count <= D.size && !facts.refused() &&
            (letters_allowed_ || !facts.letters)) {
          D.written = D.count;
          if (D.count < base_length_) widen(D, base_length_);
          D.cut_to_base(base_length_);
          completed = complete(D);
        }
        if (completed) {
          // The canonical text: an IE short form keeps its own values.
          uint32_t from = D.canonical_from(true);
          for (uint32_t j = from; j < D.count; ++j) text[j - from] = value_character(D.digits[j]);
          SET_STRING_ELT(x, i, Rf_mkCharLenCE(text, int(D.count - from), CE_NATIVE));
        } else {
          SET_STRING_ELT(x, i, NA_STRING);
        }
        D.reset();
      }
    });
  }

  // A block of bases (see writer.h, option "base"): a slot of the kind's
  // size for every element, the base in its first positions. Each base is
  // completed in its slot; one the kind cannot complete loses its answer.
  // The block's vectors are the caller's own, made for this.
  void block(SEXP x) {
    SEXP valid = VECTOR_ELT(x, 0);
    SEXP bytes = VECTOR_ELT(x, 1);
    SEXP width = VECTOR_ELT(x, 2);
    Ra& first = docs_[0];
    if (TYPEOF(valid) != LGLSXP || TYPEOF(bytes) != RAWSXP || TYPEOF(width) != INTSXP ||
        XLENGTH(width) != 1 || INTEGER(width)[0] != int(first.size) ||
        XLENGTH(bytes) != XLENGTH(valid) * R_xlen_t(first.size))
      return;
    R_xlen_t n = XLENGTH(valid);
    int* ok = LOGICAL(valid);
    unsigned char* slots = RAW(bytes);
    size_t size = first.size;
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
        if (ok[i] != TRUE) return;
        unsigned char* slot = slots + size_t(i) * size;
        Ra& D = docs_[t];
        for (uint32_t j = 0; j < base_length_; ++j) D.digits[j] = int32_t(slot[j]) - '0';
        D.count = base_length_;
        if (complete(D)) {
          for (uint32_t j = 0; j < D.count; ++j) slot[j] = value_character(D.digits[j]);
        } else {
          ok[i] = FALSE;
        }
        D.reset();
      });
    });
  }

  // The cells of a double (T = double) or integer64 (T = int64_t) vector,
  // in place. A missing value, any NaN among the doubles, comes back as the
  // vector's NA. A completed integer64 is exact, and so is a completed
  // double, or it is missing where it reaches 2^53 (a NUP's 17 digits may).
  template <class T>
  void numbers(SEXP x) {
    R_xlen_t n = XLENGTH(x);
    double* cells = REAL(x);
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
        T v;
        std::memcpy(&v, &cells[i], sizeof v);
        T out = na_cell<T>();
        if (!is_na_cell(v)) {
          Ra& D = docs_[t];
          if (D.numbers_allowed() && fits_document(v, int32_t(base_length_))) {
            D.count = number2arrayint(v, D.digits, k_);
            if (complete(D) && exact_number(v, D)) out = T(rebuild_number(D));
            D.reset();
          }
        }
        std::memcpy(&cells[i], &out, sizeof out);
      });
    });
  }

 private:
  int setting_;
  Documents docs_;
  bool utf8_;
  int32_t k_ = 0;
  uint32_t base_length_ = 0;
  bool letters_allowed_ = false;
  char digit_characters_[10];
};

}  // namespace

void complete_vector(SEXP x, const char* kind, int setting) {
  Completion completion(kind, setting);
  if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    completion.numbers<int64_t>(x);
  } else if (TYPEOF(x) == REALSXP) {
    completion.numbers<double>(x);
  } else if (TYPEOF(x) == STRSXP) {
    completion.texts(x);
  } else if (TYPEOF(x) == VECSXP && XLENGTH(x) >= 3) {
    completion.block(x);
  }
}
