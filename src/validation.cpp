#include "validation.h"

#include <Rcpp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "arrow.h"
#include "decoders.h"
#include "loops.h"
#include "numbers.h"
#include "r_input.h"
#include "threads.h"

namespace {

bool all_equal(const int32_t* values, uint32_t n) {
  for (uint32_t i = 1; i < n; ++i)
    if (values[i] != values[i - 1]) return false;
  return true;
}

// The verdict on the values decoded into D: `rejected` before any check
// when they cannot be a document of the kind, else checked.
// Text is decoded to as many values as it holds, so it alone can be longer
// than the kind, carry letters or mask characters, or need widening; numbers
// always give exactly `size` values. Equal values are judged before
// widening, as decoded. Read strictly, a text shorter than the kind is no
// document: widening serves registers whose values lost their zeros, and
// also turns a clerk's short typo into another person's number. A text's
// own length is kept for the rules whose forms it tells apart.
inline int32_t judge_decoded(Ra& D, const TextFacts& facts, bool strict, bool text = true) {
  if (facts.refused() || D.count > D.size || D.count < 2 ||
      (facts.letters && !D.acceptsLetters()) || (strict && D.count < D.shortest()) ||
      all_equal(D.digits, D.count)) {
    D.status = rejected;
    return 0;
  }
  D.written = text ? D.count : 0;
  if (D.count < D.size) widen(D, D.size);
  if (!D.admissible()) {
    D.status = rejected;
    return 0;
  }
  return D.validate();
}

// A number of either form, split into exactly `size` values when it can be
// a document at all.
template <class T>
inline int32_t judge_number(Ra& D, T v) {
  if (!fits_document(v, int32_t(D.size))) {
    D.status = rejected;
    return 0;
  }
  D.count = number2arrayint(v, D.digits, D.sizeRaValidate());
  return judge_decoded(D, TextFacts(), false, false);
}

// Where the verdicts go: the results and, when kept, the status codes.
struct Verdicts {
  int* res;
  int* err;
  void put(R_xlen_t i, int32_t result, Ra& D) const {
    res[i] = result;
    if (err != nullptr) err[i] = D.status;
    D.reset();
  }
  void reject(R_xlen_t i) const {
    res[i] = FALSE;
    if (err != nullptr) err[i] = rejected;
  }
  // Element i takes the verdict of value k of `values`; k = -1 is a missing
  // value.
  void take(R_xlen_t i, const Verdicts& values, int64_t k) const {
    if (k < 0) return reject(i);
    res[i] = values.res[size_t(k)];
    if (err != nullptr) err[i] = values.err[size_t(k)];
  }
};

// The verdicts of the values of a factor or a dictionary, each judged once.
struct ValueVerdicts {
  std::vector<int> res;
  std::vector<int> err;
  explicit ValueVerdicts(R_xlen_t n) : res(size_t(n)), err(size_t(n)) {}
  Verdicts verdicts() { return Verdicts{res.data(), err.data()}; }
};

struct ArrowJudge {
  Ra& D;
  const Verdicts& out;
  R_xlen_t i;
  bool strict;
  void missing() { out.reject(i); }
  void too_large() { out.reject(i); }
  void text(const char* p, size_t n) {
    TextFacts facts;
    D.count = bytes2arrayint(p, n, TextEncoding::utf8, D.digits, &facts);
    out.put(i, judge_decoded(D, facts, strict), D);
  }
  void integer(int64_t v) { out.put(i, judge_number(D, v), D); }
  void number(double v) { out.put(i, judge_number(D, v), D); }
};

class Validation {
 public:
  Validation(const char* kind, bool strict, int setting)
      : setting_(setting), docs_(kind, setting_), utf8_(session_is_utf8()), strict_(strict) {}

  void texts(SEXP x, R_xlen_t n, const Verdicts& out) {
    struct Texts {
      Validation& v;
      const Verdicts& out;
      void missing(R_xlen_t i) { out.reject(i); }
      bool ascii(R_xlen_t i, const unsigned char* bytes, int t) {
        Ra& D = v.docs_[t];
        DigitSink sink{D.digits};
        TextFacts facts;
        bool whole = read_ascii(bytes, NulEnd{}, sink, facts);
        D.count = sink.clamped();
        if (!whole) {
          D.reset();
          return false;
        }
        out.put(i, judge_decoded(D, facts, v.strict_), D);
        return true;
      }
      void encoded(R_xlen_t i, SEXP element) {
        Ra& D = v.docs_[0];
        TextFacts facts;
        D.count = charxp2arrayint(element, D.digits, &facts, v.utf8_);
        out.put(i, judge_decoded(D, facts, v.strict_), D);
      }
    };
    for_texts(x, n, setting_, Texts{*this, out});
  }

  // A factor is judged through its levels, each once; the elements then take
  // their level's outcome. A missing or impossible code is a missing value.
  void factor(SEXP x, R_xlen_t n, const Verdicts& out) {
    SEXP levels = Rf_getAttrib(x, R_LevelsSymbol);
    if (TYPEOF(x) != INTSXP || TYPEOF(levels) != STRSXP) {
      for (R_xlen_t i = 0; i < n; ++i) out.reject(i);
      return;
    }
    R_xlen_t nlevels = XLENGTH(levels);
    ValueVerdicts values(nlevels);
    Verdicts of_levels = values.verdicts();
    texts(levels, nlevels, of_levels);
    FactorCodes codes(x, nlevels);
    through_values(n, setting_, codes, [&](R_xlen_t i, int64_t k) { out.take(i, of_levels, k); });
  }

  template <class T>
  void numbers(SEXP x, R_xlen_t n, const Verdicts& out) {
    RCells<T> cells(x);
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      cells.prepare(begin, end);
      parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
        Ra& D = docs_[t];
        out.put(i, judge_number(D, cells.at(i)), D);
      });
    });
  }

  // A column of an Arrow array; a dictionary is judged through its values,
  // each once, like a factor.
  void column(const ArrowColumn& c, const Verdicts& out) {
    if (c.length == 0) return;
    int threads = threads_for(R_xlen_t(c.length), setting_);
    if (c.form == ArrowForm::dictionary) {
      ValueVerdicts values(R_xlen_t(c.dictionary[0].length));
      Verdicts of_values = values.verdicts();
      column(c.dictionary[0], of_values);
      DictionaryIndices indices{c};
      through_values(R_xlen_t(c.length), setting_, indices,
                     [&](R_xlen_t i, int64_t k) { out.take(i, of_values, k); });
      return;
    }
    for_chunks(R_xlen_t(c.length), [&](R_xlen_t begin, R_xlen_t end) {
      visit_elements(c, begin, end, threads, [&](R_xlen_t i, int t) {
        return ArrowJudge{docs_[t], out, i, strict_};
      });
    });
  }

 private:
  int setting_;
  Documents docs_;
  bool utf8_;
  bool strict_;
};

}  // namespace

SEXP check_layout(SEXP x, int setting) {
  bool arrow = is_arrow_array(x) || is_arrow_vctr(x) || is_arrow_stream(x);
  // validate_vector() reads an Arrow input through its columns unless the
  // input is also an R vector of values (a vctr is integers underneath).
  if (arrow) {
    int64_t length = arrow_input_length(x);
    bool values = is_factor(x) || TYPEOF(x) == STRSXP || TYPEOF(x) == REALSXP;
    if (length < 0 || !values) for_arrow_columns(x, setting, [](const ArrowColumn&, int64_t) {});
  }
  return Rf_allocVector(LGLSXP, 0);
}

SEXP validate_vector(SEXP x, const char* kind, bool with_status, bool strict, int setting) {
  Validation validation(kind, strict, setting);
  bool arrow = is_arrow_array(x) || is_arrow_vctr(x) || is_arrow_stream(x);
  if (arrow && arrow_input_length(x) < 0) {
    // A stream: each batch's verdicts are kept in a byte each until its end.
    struct Block {
      std::vector<uint8_t> res, err;
      void swap(Block& other) {
        res.swap(other.res);
        err.swap(other.err);
      }
    };
    std::vector<int> batch_res, batch_err;
    R_xlen_t n;
    std::vector<Block> blocks = stream_blocks<
        Block>(x, setting, &n, [&](const ArrowColumn& c, Block& block) {
      batch_res.assign(size_t(c.length), 0);
      batch_err.assign(with_status ? size_t(c.length) : 0, 0);
      validation.column(c, Verdicts{batch_res.data(), with_status ? batch_err.data() : nullptr});
      block.res.assign(batch_res.begin(), batch_res.end());
      block.err.assign(batch_err.begin(), batch_err.end());
    });
    Rcpp::Shield<SEXP> resultado(Rf_allocVector(LGLSXP, n));
    Rcpp::Shield<SEXP> erros(with_status ? Rf_allocVector(INTSXP, n) : R_NilValue);
    int* res = LOGICAL(resultado);
    int* err = with_status ? INTEGER(erros) : nullptr;
    for (Block& block : blocks) {
      res = std::copy(block.res.begin(), block.res.end(), res);
      if (with_status) err = std::copy(block.err.begin(), block.err.end(), err);
      Block().swap(block);
    }
    return Rcpp::List::create(SEXP(resultado), SEXP(erros));
  }

  R_xlen_t n = arrow ? R_xlen_t(arrow_input_length(x)) : Rf_xlength(x);
  // The status codes are kept only when asked for: the logical result alone
  // costs no more than its own vector.
  Rcpp::Shield<SEXP> resultado(Rf_allocVector(LGLSXP, n));
  Rcpp::Shield<SEXP> erros(with_status ? Rf_allocVector(INTSXP, n) : R_NilValue);
  Verdicts out{LOGICAL(resultado), with_status ? INTEGER(erros) : nullptr};

  if (is_factor(x)) {
    validation.factor(x, n, out);
  } else if (TYPEOF(x) == STRSXP) {
    validation.texts(x, n, out);
  } else if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    validation.numbers<int64_t>(x, n, out);
  } else if (TYPEOF(x) == REALSXP) {
    validation.numbers<double>(x, n, out);
  } else if (arrow) {
    for_arrow_columns(x, setting, [&](const ArrowColumn& c, int64_t start) {
      validation.column(c,
                        Verdicts{out.res + start, out.err == nullptr ? nullptr : out.err + start});
    });
  } else {
    // Not a form of document values: every element is rejected unread.
    for (R_xlen_t i = 0; i < n; ++i) out.reject(i);
  }
  return Rcpp::List::create(SEXP(resultado), SEXP(erros));
}
