#ifndef QUINTAREL_WRITER_H
#define QUINTAREL_WRITER_H

#include <Rinternals.h>

#include <cstdint>
#include <string>
#include <vector>

// The text answers (canonical text, masks, bases to complete), written by
// the routines in one pass over any input form they read, so that one value
// gets one answer whatever holds it.

// What to write, from the reading options after the kind name in `tipo`.
struct WriteOptions {
  // "canonical": the canonical text of every value that can be the kind.
  bool canonical = false;
  // "base": the base of every value that can be completed, in a slot of
  // the kind's size, for the completion routine to complete in place.
  bool base = false;
  // "valid": valid documents only.
  bool only_valid = false;
  // "strict": a text shorter than the kind is no document.
  bool strict = false;
  // "published": a text written exactly in the first mask (its hidden
  // values as asterisks), with or without its separators, is answered with
  // that mask and its values in view.
  bool published = false;
  // "width=N": a part of N positions, read as a document of that size
  // whose letters may stand anywhere the kind allows them.
  uint32_t width = 0;
  // "mask=a|b": the masks to write the canonical values in, the first whose
  // count of values is theirs. In a mask a 0 writes the next value, an
  // asterisk hides it, a letter stands for a value that must be that
  // letter; any other character is written as it is.
  std::vector<std::string> masks;
  // "formatted": the kind's own formatted text where it has one (the
  // boleto's line), else the masks.
  bool formatted = false;

  bool any() const { return canonical || base || published || width > 0 || !masks.empty(); }
};

// The options of `tipo` (a character vector: the kind name, then options).
WriteOptions write_options(SEXP tipo);

// The answers for every element of x as a block, a list of
//   valid  one logical per element, FALSE where there is no answer;
//   bytes  the answers' bytes, one after the other, valid elements only
//          (with "base", one slot of `width` bytes for every element);
//   width  the one width of every answer, with `bytes` a raw matrix of one
//          column per answer; NA when the widths differ;
//   ends   NULL with one width, else the offsets of the answers in `bytes`
//          (n + 1 of them, doubles when they do not fit an integer).
SEXP write_texts(SEXP x, const char* kind, const WriteOptions& options, int setting);

#endif  // QUINTAREL_WRITER_H
