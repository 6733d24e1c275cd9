#ifndef QUINTAREL_STATES_H
#define QUINTAREL_STATES_H

#include <Rinternals.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ie.h"

// An Inscrição Estadual read by a state column: the kind name "ie" (in any
// case) with `x` a list of two, the values, in any form the routines read,
// and each value's state: an integer vector of its row of ie_states counted
// from 1 (NA or any other code: no state), a character vector of the
// states' abbreviations, in any case and with blanks around them (any
// other text or NA: no state), or an Arrow array or vctr of such texts (a
// null: no state). The validation, the writer of the text answers and the
// completion read this one form, each value by its own state's rule.

// Raised for a state column of another length than the values; Rcpp names
// the R condition after the type.
struct quintarel_error_uf : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const size_t state_count = QUINTAREL_IE_STATE_COUNT;

// The values of such a list; R's NULL for any other input.
SEXP state_column_values(SEXP x, const char* kind);

// The state of each element of such a list's state column, as its row of
// ie_states counted from 1 and 0 where it names no state: an integer vector
// of its length, read on the threads of `setting`, which tells R of the
// elements to warn about and is then handed back as the column, read once;
// an empty integer vector for any other input.
SEXP known_states(SEXP x, const char* kind, int setting);

// The states of the elements as the element loops read them: element i's
// state is row state(i) of ie_states, state_count for none.
struct StateCodes {
  const int* codes;
  size_t state(R_xlen_t i) const {
    int code = codes[i];
    return code >= 1 && size_t(code) <= state_count ? size_t(code) - 1 : state_count;
  }
  // The codes of the elements from `start` on.
  StateCodes from(int64_t start) const {
    return StateCodes{codes == nullptr ? nullptr : codes + start};
  }
};

// The state column of such a list, read whole once: texts into codes, on
// the threads; integer codes in place when they have a data pointer.
class StateColumn {
 public:
  StateColumn(SEXP x, int setting);
  const StateCodes* codes() const { return &view_; }
  int64_t length() const { return length_; }
  // Throws quintarel_error_uf unless there are `values` states.
  void check(int64_t values) const;
  // Throws it when a part of the values that ends at `end` (a batch of a
  // stream) runs past the states.
  void check_within(int64_t end) const;

 private:
  const int* codes_ = nullptr;
  int64_t length_ = 0;
  std::vector<int> copy_;
  StateCodes view_{nullptr};
};

// The values of `x` as the routines read them: of a state column (`x` such
// a list) its values, the state column read once into `*states`; any other
// input as it is, `*states` left empty.
SEXP read_state_column(SEXP x, const char* kind, int setting, std::unique_ptr<StateColumn>* states);

#endif  // QUINTAREL_STATES_H
