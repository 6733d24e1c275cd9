#ifndef QUINTAREL_DECODERS_H
#define QUINTAREL_DECODERS_H

#include <cstddef>
#include <cstdint>

#include "sizes.h"
#include "text.h"

// The decoders write one element's values into `digits`, a zero-filled array
// of `digit_capacity` slots that the caller owns, most significant first, and
// return how many values the element has. A text's count takes in every
// value, but only the first `digit_capacity` are stored: no kind is that
// long, so a longer text is never a document. Numbers are split by the
// functions of numbers.h, into the same arrays.

// Collects a text's values into a digit array.
struct DigitSink {
  int32_t* digits;
  uint64_t count = 0;
  void value(int32_t v) {
    if (count < digit_capacity) digits[count] = v;
    ++count;
  }
  uint32_t clamped() const { return count > UINT32_MAX ? UINT32_MAX : uint32_t(count); }
};

// One text of n bytes at p in a known encoding, such as one element of an
// Arrow string array (its bytes between two offsets, always UTF-8), or the
// bytes of an R string.
uint32_t bytes2arrayint(const char* p, size_t n, TextEncoding encoding, int32_t* digits,
                        TextFacts* facts);

#endif  // QUINTAREL_DECODERS_H
