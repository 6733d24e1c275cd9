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
  // "own-mask": each value in the masks of its own kind as the native kind
  // table holds them (an Inscrição Estadual's, its state's; by a state
  // column, each value's state's), or bare where it holds none.
  bool own_masks = false;
  // "pix": the type of each Pix key, one character, 1 to 5 (see pix.h);
  // no answer for a text that is no key, nor for a number.
  bool pix = false;
  // "values": the values a text reads as, digits and upper-case letters
  // (their first digit_capacity, and a 0 for any more), "*" for a text that
  // is no document of any kind: a text of their own that every kind reads
  // as it reads the text, for the R code that still needs R values.
  bool values = false;
  // "status": with the answers, each element's status code as the
  // validation gives it (read strictly with "strict"), from the same
  // reading of each value.
  bool status = false;
  // "formatted": the kind's own formatted text where it has one (the
  // boleto's line), else the masks.
  bool formatted = false;

  bool any() const {
    return canonical || base || published || width > 0 || !masks.empty() || own_masks || pix ||
           values;
  }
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
//          (n + 1 of them, doubles when they do not fit an integer);
//   erros  with "status" only, the status code of every element; `bytes`
//          is then a plain raw vector whatever the widths.
// With "base", each slot keeps after the base the count of values the text
// held as written (as the character '0' plus the count; '0' for a number),
// which the rules whose forms differ in length read when completing.
// By a state column (states.h) every value is answered by its own state's
// rule; with "base" the slots have the width of the longest state.
SEXP write_texts(SEXP x, const char* kind, const WriteOptions& options, int setting);

#endif  // QUINTAREL_WRITER_H
