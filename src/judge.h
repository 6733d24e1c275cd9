#ifndef QUINTAREL_JUDGE_H
#define QUINTAREL_JUDGE_H

#include <cstdint>

#include "loops.h"
#include "numbers.h"
#include "ra.h"
#include "text.h"

// The verdict on a value decoded into a document object, shared by the
// validation and by the writer of the text answers, so that the values a
// writer calls valid are the ones the validation calls valid.

inline bool all_equal(const int32_t* values, uint32_t n) {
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

// Runs the rule on the base held in D; false when the kind cannot make a
// document of it.
inline bool complete(Ra& D) { return D.generate_last_digit() >= 0 && D.count == D.size; }

// Whether the document held in D can be written back into a number of the
// type of `like` without losing a digit: an integer64 always, a double
// only below 2^53 (a NUP's 17 digits may reach it).
inline bool exact_number(int64_t, const Ra&) { return true; }
inline bool exact_number(double, const Ra& D) {
  const int64_t limit = int64_t(largest_exact_double);
  int64_t s = 0;
  for (uint32_t j = 0; j < D.count; ++j) {
    s = s * 10 + D.digits[j];
    if (s >= limit) return false;
  }
  return true;
}

// The number of a document held in D; exact_number() says it fits.
inline int64_t rebuild_number(const Ra& D) {
  int64_t s = 0;
  for (uint32_t j = 0; j < D.count; ++j) s = s * 10 + D.digits[j];
  return s;
}

#endif  // QUINTAREL_JUDGE_H
