#include "completion.h"

#include <Rcpp.h>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "decoders.h"
#include "judge.h"
#include "loops.h"
#include "numbers.h"
#include "r_input.h"
#include "states.h"
#include "threads.h"

namespace {

// Completes elements one by one. A base is read in exactly the kind's base
// length: a shorter one with leading zeros, a longer one (up to the kind's
// size, a document with old check digits) cut to it, so that its check
// digits are computed again. Every completed element therefore has exactly
// the kind's size. By a state column each element is completed by its own
// state's rule, with the objects of its state made here for every state.
class Completion {
 public:
  Completion(const char* kind, int setting, const StateCodes* codes = nullptr)
      : setting_(setting), docs_(kind, setting_), utf8_(session_is_utf8()), codes_(codes) {
    Ra& D = docs_[0];
    k_ = D.sizeRaGenerateLastDigit();
    base_length_ = uint32_t(k_) + 1;
    letters_allowed_ = D.acceptsLetters();
    slot_ = D.size;
    // Converted once per call: converting every position of every element
    // cost as much as R's own making of the strings.
    for (int32_t v = 0; v <= 9; ++v) digit_characters_[v] = boost::lexical_cast<char>(v);
    if (codes_ == nullptr) return;
    for (const IeState& state : ie_states) {
      states_.emplace_back(new Completion(state.name, setting));
      slot_ = std::max(slot_, states_.back()->slot_);
    }
  }

  // The completion of element i: this one, or by a state column its
  // state's; none for an element of no state, which is no base.
  Completion* of(R_xlen_t i) {
    if (codes_ == nullptr) return this;
    size_t k = codes_->state(i);
    return k == state_count ? nullptr : states_[k].get();
  }

  // 0 to 9 become their digit; a letter of an alphanumeric CNPJ base is
  // written back as its upper-case letter.
  char value_character(int32_t v) const {
    if (v >= 0 && v <= 9) return digit_characters_[v];
    return static_cast<char>(v + '0');
  }

  // Text makes R strings, so it stays on the main thread.
  void texts(SEXP x) {
    char text[digit_capacity + 1];
    R_xlen_t n = XLENGTH(x);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      for (R_xlen_t i = begin; i < end; ++i) {
        SEXP s = STRING_ELT(x, i);
        if (s == NA_STRING) continue;
        Completion* c = of(i);
        if (c == nullptr) {
          SET_STRING_ELT(x, i, NA_STRING);
          continue;
        }
        Ra& D = c->docs_[0];
        TextFacts facts;
        D.count = charxp2arrayint(s, D.digits, &facts, utf8_);
        bool completed = false;
        if (D.count > 0 && D.count <= D.size && !facts.refused() &&
            (c->letters_allowed_ || !facts.letters)) {
          D.written = D.count;
          if (D.count < c->base_length_) widen(D, c->base_length_);
          D.cut_to_base(c->base_length_);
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
  // size (by a state column, the longest state's) for every element, the
  // base in its first positions and then the count of values written. Each
  // base is completed in its slot; one the kind cannot complete loses its
  // answer. Where the canonical texts are not all of the slot's width (an
  // IE short form, SP's 12 digits), the block becomes one of offsets: the
  // texts are moved together and `ends` set. The block's vectors are the
  // caller's own, made for this.
  void block(SEXP x) {
    SEXP valid = VECTOR_ELT(x, 0);
    SEXP bytes = VECTOR_ELT(x, 1);
    SEXP width = VECTOR_ELT(x, 2);
    if (TYPEOF(valid) != LGLSXP || TYPEOF(bytes) != RAWSXP || TYPEOF(width) != INTSXP ||
        XLENGTH(width) != 1 || INTEGER(width)[0] != int(slot_) ||
        XLENGTH(bytes) != XLENGTH(valid) * R_xlen_t(slot_))
      return;
    R_xlen_t n = XLENGTH(valid);
    int* ok = LOGICAL(valid);
    unsigned char* slots = RAW(bytes);
    size_t size = slot_;
    std::vector<uint8_t> lengths(static_cast<size_t>(n), static_cast<uint8_t>(size));
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
        if (ok[i] != TRUE) return;
        Completion* c = of(i);
        if (c == nullptr) {
          ok[i] = FALSE;
          return;
        }
        unsigned char* slot = slots + size_t(i) * size;
        Ra& D = c->docs_[t];
        for (uint32_t j = 0; j < c->base_length_; ++j) D.digits[j] = int32_t(slot[j]) - '0';
        D.count = c->base_length_;
        uint32_t written = uint32_t(slot[c->base_length_] - '0');
        D.written = written <= D.size ? written : 0;
        if (complete(D)) {
          uint32_t from = D.canonical_from(true);
          for (uint32_t j = from; j < D.count; ++j) slot[j - from] = value_character(D.digits[j]);
          lengths[size_t(i)] = uint8_t(D.count - from);
        } else {
          ok[i] = FALSE;
        }
        D.reset();
      });
    });
    if (XLENGTH(x) < 4) return;
    bool one_width = true;
    for (R_xlen_t i = 0; i < n && one_width; ++i)
      one_width = ok[i] != TRUE || lengths[size_t(i)] == size;
    if (!one_width) with_ends(x, n, ok, slots, size, lengths);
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
        Completion* c = of(i);
        if (!is_na_cell(v) && c != nullptr) {
          Ra& D = c->docs_[t];
          if (D.numbers_allowed() && fits_document(v, int32_t(c->base_length_))) {
            D.count = number2arrayint(v, D.digits, c->k_);
            if (complete(D) && exact_number(v, D)) out = T(rebuild_number(D));
            D.reset();
          }
        }
        std::memcpy(&cells[i], &out, sizeof out);
      });
    });
  }

 private:
  // The answers of a block, `lengths` of them at the start of each slot of
  // `size` bytes, moved together in place, and their offsets set as the
  // block's `ends` (doubles when they do not fit an integer), its width NA.
  static void with_ends(SEXP x, R_xlen_t n, const int* ok, unsigned char* slots, size_t size,
                        const std::vector<uint8_t>& lengths) {
    size_t total = 0;
    for (R_xlen_t i = 0; i < n; ++i)
      if (ok[i] == TRUE) total += lengths[size_t(i)];
    bool small = total <= size_t(INT_MAX);
    Rcpp::Shield<SEXP> ends(Rf_allocVector(small ? INTSXP : REALSXP, n + 1));
    size_t at = 0;
    for (R_xlen_t i = 0; i <= n; ++i) {
      if (small) {
        INTEGER(ends)[i] = int(at);
      } else {
        REAL(ends)[i] = double(at);
      }
      if (i == n || ok[i] != TRUE) continue;
      // The answer moves to the left only: `at` never passes its slot.
      std::memmove(slots + at, slots + size_t(i) * size, lengths[size_t(i)]);
      at += lengths[size_t(i)];
    }
    Rf_setAttrib(VECTOR_ELT(x, 1), R_DimSymbol, R_NilValue);
    SET_VECTOR_ELT(x, 2, Rf_ScalarInteger(NA_INTEGER));
    SET_VECTOR_ELT(x, 3, ends);
  }

  int setting_;
  Documents docs_;
  bool utf8_;
  const StateCodes* codes_;
  // By a state column: every state's completion, in the order of ie_states.
  std::vector<std::unique_ptr<Completion>> states_;
  int32_t k_ = 0;
  uint32_t base_length_ = 0;
  uint32_t slot_ = 0;
  bool letters_allowed_ = false;
  char digit_characters_[10];
};

}  // namespace

void complete_vector(SEXP x, const char* kind, int setting) {
  // By a state column: the values, and each one's state, read whole once
  // here, and checked to be as many as the values.
  std::unique_ptr<StateColumn> states;
  x = read_state_column(x, kind, setting, &states);
  if (states != nullptr) {
    bool block = TYPEOF(x) == VECSXP && XLENGTH(x) >= 3;
    states->check(int64_t(block ? Rf_xlength(VECTOR_ELT(x, 0)) : Rf_xlength(x)));
  }
  Completion completion(kind, setting, states == nullptr ? nullptr : states->codes());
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
