#include "validation.h"

#include <Rcpp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "arrow.h"
#include "decoders.h"
#include "judge.h"
#include "loops.h"
#include "numbers.h"
#include "r_input.h"
#include "states.h"
#include "threads.h"

namespace {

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

// An element of an Arrow column; without a document object (an element
// of no known state) it is rejected unread.
struct ArrowJudge {
  Ra* D;
  const Verdicts& out;
  R_xlen_t i;
  bool strict;
  void missing() { out.reject(i); }
  void too_large() { out.reject(i); }
  void text(const char* p, size_t n) {
    if (D == nullptr) return out.reject(i);
    TextFacts facts;
    D->count = bytes2arrayint(p, n, TextEncoding::utf8, D->digits, &facts);
    out.put(i, judge_decoded(*D, facts, strict), *D);
  }
  void integer(int64_t v) {
    if (D == nullptr) return out.reject(i);
    out.put(i, judge_number(*D, v), *D);
  }
  void number(double v) {
    if (D == nullptr) return out.reject(i);
    out.put(i, judge_number(*D, v), *D);
  }
};

// Judges the elements of one input, each by the kind's rule or, with state
// codes, by its own state's: every state's document objects are made once
// per thread, so that a state column is read in one pass, in its order.
class Validation {
 public:
  Validation(const char* kind, bool strict, int setting, bool by_state)
      : setting_(setting), docs_(kind, setting_), utf8_(session_is_utf8()), strict_(strict) {
    if (!by_state) return;
    for (int t = 0; t < docs_.threads(); ++t)
      for (const IeState& state : ie_states) states_.emplace_back(new Ie(state));
  }

  // The document object that judges element i on thread t; none for an
  // element of no known state.
  Ra* judge(const StateCodes* codes, R_xlen_t i, int t) {
    if (codes == nullptr) return &docs_[t];
    size_t k = codes->state(i);
    return k == state_count ? nullptr : states_[size_t(t) * state_count + k].get();
  }

  void texts(SEXP x, R_xlen_t n, const Verdicts& out, const StateCodes* codes = nullptr) {
    struct Texts {
      Validation& v;
      const Verdicts& out;
      const StateCodes* codes;
      void missing(R_xlen_t i) { out.reject(i); }
      bool ascii(R_xlen_t i, const unsigned char* bytes, int t) {
        Ra* judge = v.judge(codes, i, t);
        if (judge == nullptr) {
          out.reject(i);
          return true;
        }
        Ra& D = *judge;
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
        Ra& D = *v.judge(codes, i, 0);
        TextFacts facts;
        D.count = charxp2arrayint(element, D.digits, &facts, v.utf8_);
        out.put(i, judge_decoded(D, facts, v.strict_), D);
      }
    };
    for_texts(x, n, setting_, Texts{*this, out, codes});
  }

  // A factor is judged through its levels, each once; the elements then take
  // their level's outcome. A missing or impossible code is a missing value.
  // By a state column a level's outcome depends on the element's state: the
  // elements are read as the texts of their levels (a vector of the levels'
  // strings, none made anew).
  void factor(SEXP x, R_xlen_t n, const Verdicts& out, const StateCodes* codes = nullptr) {
    SEXP levels = Rf_getAttrib(x, R_LevelsSymbol);
    if (TYPEOF(x) != INTSXP || TYPEOF(levels) != STRSXP) {
      for (R_xlen_t i = 0; i < n; ++i) out.reject(i);
      return;
    }
    R_xlen_t nlevels = XLENGTH(levels);
    FactorCodes level(x, nlevels);
    if (codes != nullptr) {
      Rcpp::Shield<SEXP> labels(factor_labels(x, levels, n));
      texts(labels, n, out, codes);
      return;
    }
    ValueVerdicts values(nlevels);
    Verdicts of_levels = values.verdicts();
    texts(levels, nlevels, of_levels);
    through_values(n, setting_, level, [&](R_xlen_t i, int64_t k) { out.take(i, of_levels, k); });
  }

  template <class T>
  void numbers(SEXP x, R_xlen_t n, const Verdicts& out, const StateCodes* codes = nullptr) {
    RCells<T> cells(x);
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      cells.prepare(begin, end);
      parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
        Ra* D = judge(codes, i, t);
        if (D == nullptr) return out.reject(i);
        out.put(i, judge_number(*D, cells.at(i)), *D);
      });
    });
  }

  // A column of an Arrow array; a dictionary is judged through its values,
  // each once, like a factor (by a state column, each element through the
  // value it points at).
  void column(const ArrowColumn& c, const Verdicts& out, const StateCodes* codes = nullptr) {
    if (c.length == 0) return;
    int threads = threads_for(R_xlen_t(c.length), setting_);
    if (c.form == ArrowForm::dictionary && codes != nullptr) {
      const ArrowColumn& values = c.dictionary[0];
      for_chunks(R_xlen_t(c.length), [&](R_xlen_t begin, R_xlen_t end) {
        parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
          ArrowJudge element{judge(codes, i, t), out, i, strict_};
          int64_t k = c.valid(i) ? c.index(i) : -1;
          if (k < 0) return element.missing();
          visit_element(values, k, element);
        });
      });
      return;
    }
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
        return ArrowJudge{judge(codes, i, t), out, i, strict_};
      });
    });
  }

 private:
  int setting_;
  Documents docs_;
  // By a state column: every state's object for thread 0, then thread 1...
  std::vector<std::unique_ptr<Ra>> states_;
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
  // By a state column: the values, and each one's state code, read whole
  // once here.
  std::unique_ptr<StateColumn> column;
  x = read_state_column(x, kind, setting, &column);
  const StateCodes* codes = column == nullptr ? nullptr : column->codes();
  StateCodes state_codes{codes == nullptr ? nullptr : codes->codes};
  Validation validation(kind, strict, setting, codes != nullptr);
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
    int64_t done = 0;
    std::vector<Block> blocks =
        stream_blocks<Block>(x, setting, &n, [&](const ArrowColumn& c, Block& block) {
          if (codes != nullptr) column->check_within(done + c.length);
          StateCodes batch_codes = state_codes.from(done);
          done += c.length;
          batch_res.assign(size_t(c.length), 0);
          batch_err.assign(with_status ? size_t(c.length) : 0, 0);
          validation.column(c, Verdicts{batch_res.data(), with_status ? batch_err.data() : nullptr},
                            codes != nullptr ? &batch_codes : nullptr);
          block.res.assign(batch_res.begin(), batch_res.end());
          block.err.assign(batch_err.begin(), batch_err.end());
        });
    if (codes != nullptr) column->check(n);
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
  if (codes != nullptr) column->check(n);
  // The status codes are kept only when asked for: the logical result alone
  // costs no more than its own vector.
  Rcpp::Shield<SEXP> resultado(Rf_allocVector(LGLSXP, n));
  Rcpp::Shield<SEXP> erros(with_status ? Rf_allocVector(INTSXP, n) : R_NilValue);
  Verdicts out{LOGICAL(resultado), with_status ? INTEGER(erros) : nullptr};

  if (is_factor(x)) {
    validation.factor(x, n, out, codes);
  } else if (TYPEOF(x) == STRSXP) {
    validation.texts(x, n, out, codes);
  } else if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    validation.numbers<int64_t>(x, n, out, codes);
  } else if (TYPEOF(x) == REALSXP) {
    validation.numbers<double>(x, n, out, codes);
  } else if (arrow) {
    for_arrow_columns(x, setting, [&](const ArrowColumn& c, int64_t start) {
      StateCodes column_codes = state_codes.from(start);
      validation.column(c,
                        Verdicts{out.res + start, out.err == nullptr ? nullptr : out.err + start},
                        codes != nullptr ? &column_codes : nullptr);
    });
  } else {
    // Not a form of document values: every element is rejected unread.
    for (R_xlen_t i = 0; i < n; ++i) out.reject(i);
  }
  return Rcpp::List::create(SEXP(resultado), SEXP(erros));
}
