#ifndef QUINTAREL_FISCAL_H
#define QUINTAREL_FISCAL_H

#include <cstdint>

#include "ra.h"

// The keys of fiscal and payment registers: the DF-e access key, the NUP of
// the federal administration, the IBGE municipality code and the boleto.
// (The CNO, the CEI's successor, keeps the CEI's rule and number.)

// The IBGE code of a state (11 RO ... 53 DF): the first two digits of an
// access key and of a municipality code.
bool ibge_state_code(int32_t code);

// DF-e access key (NF-e, NFC-e, CT-e, CT-e OS, MDF-e, BP-e, NF3e, NFCom,
// GTV-e): 44 values, the state, year and month, the emitter (a CNPJ, or 000
// and a CPF), the model, series, number, emission type, numeric code and
// one check digit, 11 minus the remainder of the weighted sum (2 to 9 from
// the right) by 11, a remainder of 0 or 1 giving 0. From July 2026 the
// emitter's CNPJ may be alphanumeric: positions 7 to 18 may then be letters,
// which enter the sum with their code minus 48, as in the CNPJ itself.
class ChaveAcesso : public Ra {
 public:
  ChaveAcesso() : ChaveAcesso(true) {}
  int32_t generate_last_digit() override;
  int32_t validate() override;
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 2; }
  bool acceptsLetters() const override { return true; }
  // A key's fields must be what they can be: a state, a month, a model and
  // an emission type of that model, an emitter whose own check digits hold,
  // and letters only in the CNPJ's root and order.
  bool admissible() const override { return fields_hold() && digits[43] <= 9; }

 protected:
  // `emitter_checked`: whether the emitter's own check digits are among the
  // fields that must hold.
  explicit ChaveAcesso(bool emitter_checked) : Ra(44), emitter_checked_(emitter_checked) {}

 private:
  bool fields_hold() const;
  const bool emitter_checked_;
};

// The access key read for its fields ("chave_acesso_campos", a name the
// package's own reading of the fields uses, no kind users give): every
// field but the emitter's check digits must hold, so that a key whose
// emitter fails them is still split, and said to be one with a bad emitter.
class ChaveAcessoCampos : public ChaveAcesso {
 public:
  ChaveAcessoCampos() : ChaveAcesso(false) {}
};

// NUP (Número Único de Protocolo), 17 digits: the unit, a sequence, the
// year and two check digits, each 11 minus the remainder of its sum by 11
// with 10 and 11 taken down by 10 (so a remainder of 0 gives 1).
class Nup : public Ra {
 public:
  Nup() : Ra(17) {}
  int32_t generate_last_digit() override;
  int32_t validate() override;
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
};

// IBGE municipality code, 7 digits: the state's code, four digits and a
// check digit (weights 1 and 2 from the left, the digits of each product
// added, mod 10). Nine municipalities were given codes that break the rule
// and keep them; they are valid as they are.
class Municipio : public Ra {
 public:
  Municipio() : Ra(7) {}
  int32_t generate_last_digit() override;
  int32_t validate() override;
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 2; }
  bool admissible() const override { return ibge_state_code(digits[0] * 10 + digits[1]); }
};

// Boleto: the 44-digit barcode, or the line typed from it, 47 digits for a
// bank boleto and 48 for an arrecadação one (first digit 8). The three
// fields of a bank line, and the four blocks of an arrecadação line, each
// carry a check digit of their own (status 1 when one fails); the barcode
// carries the general check digit (status 2). A line is read as its
// barcode: after validate() the values held are the 44 barcode digits,
// whatever form was written, as a barcode widened to the kind's size would
// hold them, so that every form has one canonical text, the barcode.
class Boleto : public Ra {
 public:
  Boleto() : Ra(48) {}
  // A boleto is issued whole by its bank or collector: it has no base.
  int32_t generate_last_digit() override { return -1; }
  int32_t validate() override;
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return barcode_length - 2; }
  uint32_t shortest() const override { return barcode_length; }
  uint32_t canonical_from(bool) const override { return size - barcode_length; }
  bool form_written() const override { return admissible(); }
  // Formatted, a boleto is its line: a bank line's three fields and an
  // arrecadação line's four blocks with their check digits computed.
  uint32_t formatted_width() const override { return 55; }
  int32_t write_formatted(char* out) const override;
  // Only texts of the three lengths are boletos: the length names the
  // form, so a boleto cannot be widened, and no number holds one.
  bool admissible() const override;

  static const int32_t barcode_length = 44;

 private:
  // The values as written, past the zeros of the widening.
  const int32_t* written_values() const { return digits + (size - written); }
};

// A boleto's barcode completed with its general check digit
// ("boleto_barras", a name only the package's drawing of boletos uses: a
// boleto has no base for users). The base is the barcode's 43 other
// digits, and the general digit is inserted where the barcode has it, the
// fifth of a bank boleto and the fourth of an arrecadação one.
class BoletoBarras : public Ra {
 public:
  BoletoBarras() : Ra(Boleto::barcode_length) {}
  int32_t generate_last_digit() override;
  int32_t validate() override;
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 2; }
  bool admissible() const override;
};

#endif  // QUINTAREL_FISCAL_H
