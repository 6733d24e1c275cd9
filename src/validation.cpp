#include "validation.h"

#include <Rcpp.h>

#include <cstdint>
#include <vector>

#include "arrow.h"
#include "decoders.h"
#include "loops.h"
#include "threads.h"

namespace {

// A result slot held for a text outside ASCII, which the main thread reads
// again, whole, in its encoding.
const int deferred = 2;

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
// also turns a clerk's short typo into another person's number.
inline int32_t judge_decoded(Ra& D, const TextFacts& facts, bool strict) {
  if (facts.refused() || D.count > D.size || D.count < 2 ||
      (facts.letters && !D.acceptsLetters()) || (strict && D.count < D.size) ||
      all_equal(D.digits, D.count)) {
    D.status = rejected;
    return 0;
  }
  if (D.count < D.size) widen(D, D.size);
  if (!D.admissible()) {
    D.status = rejected;
    return 0;
  }
  return D.validate();
}

inline int32_t judge_integer64(Ra& D, int64_t v) {
  if (!fits_integer64(v, int32_t(D.size))) {
    D.status = rejected;
    return 0;
  }
  D.count = bit642arrayint(v, D.digits, D.sizeRaValidate());
  return judge_decoded(D, TextFacts(), false);
}

inline int32_t judge_double(Ra& D, double v) {
  if (!fits_double(v, int32_t(D.size))) {
    D.status = rejected;
    return 0;
  }
  D.count = double2arrayint(v, D.digits, D.sizeRaValidate());
  return judge_decoded(D, TextFacts(), false);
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
  void integer(int64_t v) { out.put(i, judge_integer64(D, v), D); }
  void number(double v) { out.put(i, judge_double(D, v), D); }
};

class Validation {
 public:
  Validation(const char* kind, bool strict, int setting)
      : setting_(setting),
        docs_(kind, setting_),
        utf8_(session_is_utf8()),
        strict_(strict) {}

  void texts(SEXP x, R_xlen_t n, const Verdicts& out) {
    RStrings strings(x);
    int threads = strings.threadable() ? threads_for(n, setting_) : 1;
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      strings.prepare(begin, end);
      R_xlen_t held = parallel_count(begin, end, threads, [&](R_xlen_t i, int t) {
        if (strings.missing(i)) {
          out.reject(i);
          return false;
        }
        Ra& D = docs_[t];
        DigitSink sink{D.digits};
        TextFacts facts;
        if (!read_ascii(strings.bytes(i), NulEnd{}, sink, facts)) {
          out.res[i] = deferred;
          D.count = sink.clamped();
          D.reset();
          return true;
        }
        D.count = sink.clamped();
        out.put(i, judge_decoded(D, facts, strict_), D);
        return false;
      });
      if (held == 0) return;
      Ra& D = docs_[0];
      for (R_xlen_t i = begin; i < end; ++i) {
        if (out.res[i] != deferred) continue;
        TextFacts facts;
        D.count = charxp2arrayint(strings.element(i), D.digits, &facts, utf8_);
        out.put(i, judge_decoded(D, facts, strict_), D);
      }
    });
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
    std::vector<int> level_res(static_cast<size_t>(nlevels));
    std::vector<int> level_err(static_cast<size_t>(nlevels));
    texts(levels, nlevels, Verdicts{level_res.data(), level_err.data()});
    RCells<int> codes(x);
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      codes.prepare(begin, end);
      parallel_for(begin, end, threads, [&](R_xlen_t i, int) {
        int code = codes.at(i);
        if (code == NA_INTEGER || code < 1 || code > nlevels) return out.reject(i);
        out.res[i] = level_res[size_t(code - 1)];
        if (out.err != nullptr) out.err[i] = level_err[size_t(code - 1)];
      });
    });
  }

  template <class T, class Judge>
  void numbers(SEXP x, R_xlen_t n, const Verdicts& out, Judge judge) {
    RCells<T> cells(x);
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      cells.prepare(begin, end);
      parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
        Ra& D = docs_[t];
        out.put(i, judge(D, cells.at(i)), D);
      });
    });
  }

  // A column of an Arrow array; a dictionary is judged through its values,
  // each once, like a factor.
  void column(const ArrowColumn& c, const Verdicts& out) {
    if (c.length == 0) return;
    int threads = threads_for(R_xlen_t(c.length), setting_);
    if (c.form == ArrowForm::dictionary) {
      const ArrowColumn& values = c.dictionary[0];
      std::vector<int> value_res(static_cast<size_t>(values.length));
      std::vector<int> value_err(static_cast<size_t>(values.length));
      column(values, Verdicts{value_res.data(), value_err.data()});
      for_chunks(R_xlen_t(c.length), [&](R_xlen_t begin, R_xlen_t end) {
        parallel_for(begin, end, threads, [&](R_xlen_t i, int) {
          int64_t k = c.valid(i) ? c.index(i) : -1;
          if (k < 0) return out.reject(i);
          out.res[i] = value_res[size_t(k)];
          if (out.err != nullptr) out.err[i] = value_err[size_t(k)];
        });
      });
      return;
    }
    for_chunks(R_xlen_t(c.length), [&](R_xlen_t begin, R_xlen_t end) {
      visit_elements(c, begin, end, threads,
                     [&](R_xlen_t i, int t) { return ArrowJudge{docs_[t], out, i, strict_}; });
    });
  }

 private:
  int setting_;
  Documents docs_;
  bool utf8_;
  bool strict_;
};

}  // namespace

SEXP validate_vector(SEXP x, const char* kind, bool with_status, bool strict, int setting) {
  Validation validation(kind, strict, setting);
  bool arrow = is_arrow_array(x) || is_arrow_vctr(x) || is_arrow_stream(x);
  if (arrow && arrow_input_length(x) < 0) {
    // A stream: its length is known at its end, so the verdicts are kept in
    // a byte each until then, and R allocates the results once.
    std::vector<uint8_t> res, err;
    std::vector<int> batch_res, batch_err;
    for_arrow_columns(x, setting, [&](const ArrowColumn& c, int64_t) {
      batch_res.assign(size_t(c.length), 0);
      batch_err.assign(with_status ? size_t(c.length) : 0, 0);
      validation.column(c, Verdicts{batch_res.data(), with_status ? batch_err.data() : nullptr});
      res.insert(res.end(), batch_res.begin(), batch_res.end());
      err.insert(err.end(), batch_err.begin(), batch_err.end());
    });
    R_xlen_t n = R_xlen_t(res.size());
    Rcpp::Shield<SEXP> resultado(Rf_allocVector(LGLSXP, n));
    Rcpp::Shield<SEXP> erros(with_status ? Rf_allocVector(INTSXP, n) : R_NilValue);
    std::copy(res.begin(), res.end(), LOGICAL(resultado));
    if (with_status) std::copy(err.begin(), err.end(), INTEGER(erros));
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
    validation.numbers<int64_t>(x, n, out, judge_integer64);
  } else if (TYPEOF(x) == REALSXP) {
    validation.numbers<double>(x, n, out, judge_double);
  } else if (arrow) {
    for_arrow_columns(x, setting, [&](const ArrowColumn& c, int64_t start) {
      validation.column(c, Verdicts{out.res + start, out.err == nullptr ? nullptr : out.err + start});
    });
  } else {
    // Not a form of document values: every element is rejected unread.
    for (R_xlen_t i = 0; i < n; ++i) out.reject(i);
  }
  return Rcpp::List::create(SEXP(resultado), SEXP(erros));
}
