#include "states.h"

#include <Rcpp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "arrow.h"
#include "messages.h"
#include "r_input.h"
#include "text.h"
#include "threads.h"

namespace {

// The row of ie_states, counted from 1, of every pair of upper-case
// letters (0 for a pair that names no state), made once: a state column
// repeats a few names millions of times, and one look-up is cheaper than
// comparing each text with the 27 names.
using StateRows = std::array<uint8_t, 26 * 26>;

const StateRows& state_rows() {
  static const StateRows rows = [] {
    StateRows r{};
    for (size_t k = 0; k < state_count; ++k) {
      const char* uf = ie_states[k].name + 3;  // "ie_" and the state
      r[size_t((uf[0] & 0xDF) - 'A') * 26 + size_t((uf[1] & 0xDF) - 'A')] = uint8_t(k + 1);
    }
    return r;
  }();
  return rows;
}

// The row of ie_states, counted from 1, of a state written as its two
// letters in any case, with spaces, tabs and line ends around them; 0 for
// any other text. `end` tells where the text ends: at its NUL (an R
// string) or at its length (an Arrow string, in which a NUL is no blank).
template <class End>
int state_code(const unsigned char* p, End end, const StateRows& rows) {
  auto blank = [&](const unsigned char* q) {
    return !end.at(q) && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r');
  };
  while (blank(p)) ++p;
  char name[2];
  for (char& c : name) {
    if (end.at(p)) return 0;
    unsigned char upper = *p & 0xDF;  // ASCII upper case, whatever the locale
    if (upper < 'A' || upper > 'Z') return 0;
    c = char(upper);
    ++p;
  }
  while (blank(p)) ++p;
  if (!end.at(p)) return 0;
  return rows[size_t(name[0] - 'A') * 26 + size_t(name[1] - 'A')];
}

// The codes of a state column of R texts, read on the threads; R's
// missing string is no state.
void codes_of_texts(SEXP states, int setting, int* codes) {
  R_xlen_t n = XLENGTH(states);
  RStrings strings(states);
  int threads = strings.threadable() ? threads_for(n, setting) : 1;
  const StateRows& rows = state_rows();
  for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
    strings.prepare(begin, end);
    parallel_for(begin, end, threads, [&](R_xlen_t i, int) {
      codes[i] = strings.missing(i) ? 0 : state_code(strings.bytes(i), NulEnd{}, rows);
    });
  });
}

// One element of an Arrow column of states: its code, 0 for a null or a
// value that is no text.
struct StateElement {
  int& code;
  const StateRows& rows;
  void missing() { code = 0; }
  void too_large() { code = 0; }
  void integer(int64_t) { code = 0; }
  void number(double) { code = 0; }
  void text(const char* p, size_t n) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    code = state_code(u, LengthEnd{u + n}, rows);
  }
};

// The codes of an Arrow array or vctr of states, read from its buffers; a
// dictionary through its values, each read once.
std::vector<int> codes_of_arrow(SEXP states, int setting) {
  std::vector<int> codes;
  const StateRows& rows = state_rows();
  for_arrow_columns(states, setting, [&](const ArrowColumn& c, int64_t start) {
    codes.resize(size_t(start + c.length));
    int* out = codes.data() + start;
    if (c.form == ArrowForm::dictionary) {
      const ArrowColumn& values = c.dictionary[0];
      std::vector<int> of_values(size_t(values.length));
      for (int64_t k = 0; k < values.length; ++k) {
        StateElement element{of_values[size_t(k)], rows};
        visit_element(values, k, element);
      }
      for (int64_t i = 0; i < c.length; ++i) {
        int64_t k = c.valid(i) ? c.index(i) : -1;
        out[i] = k < 0 ? 0 : of_values[size_t(k)];
      }
      return;
    }
    for (int64_t i = 0; i < c.length; ++i) {
      StateElement element{out[i], rows};
      visit_element(c, i, element);
    }
  });
  return codes;
}

bool is_arrow_states(SEXP states) { return is_arrow_array(states) || is_arrow_vctr(states); }

bool is_state_column(SEXP x, const char* kind) {
  if (TYPEOF(x) != VECSXP || OBJECT(x) || XLENGTH(x) != 2) return false;
  SEXP states = VECTOR_ELT(x, 1);
  int type = TYPEOF(states);
  // A vctr is an integer vector underneath: it is read as the texts it holds.
  if (!is_arrow_states(states) && type != INTSXP && type != STRSXP) return false;
  std::string name(kind);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "ie";
}

[[noreturn]] void codes_mismatch(int64_t values, int64_t codes) {
  throw quintarel_error_uf(tfm::format(
      _("`x` holds %s values and %s state codes: it must hold one state code for each value."),
      values, codes));
}

}  // namespace

SEXP state_column_values(SEXP x, const char* kind) {
  return is_state_column(x, kind) ? VECTOR_ELT(x, 0) : R_NilValue;
}

StateColumn::StateColumn(SEXP x, int setting) {
  SEXP states = VECTOR_ELT(x, 1);
  if (is_arrow_states(states)) {
    copy_ = codes_of_arrow(states, setting);
  } else if (TYPEOF(states) == STRSXP) {
    copy_.resize(size_t(XLENGTH(states)));
    codes_of_texts(states, setting, copy_.data());
  } else {
    // A compact sequence has no data pointer to read in place.
    codes_ = static_cast<const int*>(DATAPTR_OR_NULL(states));
    length_ = XLENGTH(states);
    if (codes_ == nullptr) {
      copy_.resize(size_t(length_));
      INTEGER_GET_REGION(states, 0, R_xlen_t(length_), copy_.data());
    }
  }
  if (codes_ == nullptr) {
    codes_ = copy_.data();
    length_ = int64_t(copy_.size());
  }
  view_.codes = codes_;
}

SEXP read_state_column(SEXP x, const char* kind, int setting,
                       std::unique_ptr<StateColumn>* states) {
  SEXP values = state_column_values(x, kind);
  if (values == R_NilValue) return x;
  states->reset(new StateColumn(x, setting));
  return values;
}

void StateColumn::check(int64_t values) const {
  if (values != length_) codes_mismatch(values, length_);
}

void StateColumn::check_within(int64_t end) const {
  if (end > length_) codes_mismatch(end, length_);
}

SEXP known_states(SEXP x, const char* kind, int setting) {
  if (!is_state_column(x, kind)) return Rf_allocVector(INTSXP, 0);
  SEXP states = VECTOR_ELT(x, 1);
  if (TYPEOF(states) == STRSXP) {
    // Texts are read straight into the answer, on the threads: their codes
    // are already 0 to 27, and a copy of a column of tens of millions would
    // cost as much again as reading it.
    Rcpp::Shield<SEXP> out(Rf_allocVector(INTSXP, XLENGTH(states)));
    codes_of_texts(states, setting, INTEGER(out));
    return out;
  }
  StateColumn column(x, setting);
  R_xlen_t n = R_xlen_t(column.length());
  Rcpp::Shield<SEXP> out(Rf_allocVector(INTSXP, n));
  int* known = INTEGER(out);
  const StateCodes* codes = column.codes();
  for (R_xlen_t i = 0; i < n; ++i) {
    size_t k = codes->state(i);
    known[i] = k == state_count ? 0 : int(k) + 1;
  }
  return out;
}
