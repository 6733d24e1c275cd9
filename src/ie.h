#ifndef QUINTAREL_IE_H
#define QUINTAREL_IE_H

#include <cstdint>

#include "kind_table.h"
#include "ra.h"

// Inscrição Estadual: one rule per state. A state's numbers are read at the
// size of its longest form; a shorter form is the longer one with leading
// zeros wherever the rules make them the same number (BA's 8 digits, RN's 9,
// MT's short numbers). Where they do not (TO's 9 digits, RO's old 9), the
// text's own length names the form, so that a base never has two check
// digits; a number, which has lost its zeros, is read in RO's current form
// and in TO's form of its count of digits. São Paulo is read at 13 values: a
// leading 0 before its 12 digits, or the P of a produtor rural; a text of 13
// digits is neither.
enum class Uf {
  AC,
  AL,
  AP,
  AM,
  BA,
  CE,
  DF,
  ES,
  GO,
  MA,
  MT,
  MS,
  MG,
  PA,
  PB,
  PR,
  PE,
  PI,
  RJ,
  RN,
  RS,
  RO,
  RR,
  SC,
  SP,
  SE,
  TO
};

struct IeState {
  const char* name;  // the kind name of the routines, "ie_" and the state
  Uf uf;
  uint32_t size;
  int32_t first;   // index of the check digit computed first
  int32_t second;  // index of the one computed second, or -1
  const char* masks;
};

// One row per state, from the state table (tools/ie-states.tsv).
extern const IeState ie_states[QUINTAREL_IE_STATE_COUNT];

// The value of the letter P, which opens a produtor rural number of SP.
const int32_t letter_p = 'P' - '0';

class Ie : public Ra {
 public:
  explicit Ie(const IeState& state) : Ra(state.size), state_(state) {}
  int32_t generate_last_digit() override;
  int32_t validate() override;
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override {
    return int32_t(size) - (state_.second >= 0 ? 2 : 1) - 1;
  }
  bool acceptsLetters() const override { return state_.uf == Uf::SP; }
  bool admissible() const override;
  // A complete number (read at the state's size) loses its check digits
  // wherever they are.
  void cut_to_base(uint32_t base_length) override;

 private:
  // Whether the value held is in the state's short form of another rule
  // (RO's old 9 digits, TO's 9): a text of that length (when completing,
  // also the base of one, RO's 8 values) or, in TO, a number of up to 9
  // digits.
  bool short_form(bool completing) const;
  // Writes the check digits of the value held into their positions; false
  // when the rule gives none (a form the state does not issue).
  bool fill(bool short_form);
  const IeState& state_;
};

#endif  // QUINTAREL_IE_H
