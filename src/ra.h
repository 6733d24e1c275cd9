#ifndef QUINTAREL_RA_H
#define QUINTAREL_RA_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// The digit array's capacity and the largest number form: the rules work on
// what the decoders and the number splits below them fill.
#include "sizes.h"

// Weight tables, position 0 (the leftmost value) first. A position past the
// end of a table weighs 0.
const int32_t cpf_first_weights[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cpf_second_weights[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t pis_weights[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cnpj_first_weights[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cnpj_second_weights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cei_weights[] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
const int32_t cns_weights[] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
const int32_t titulo_first_weights[] = {2, 3, 4, 5, 6, 7, 8, 9};
const int32_t titulo_second_weights[] = {0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9};
const int32_t cnh_first_weights[] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
const int32_t cnh_second_weights[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

template <std::size_t N>
constexpr uint32_t table_length(const int32_t (&)[N]) {
  return static_cast<uint32_t>(N);
}

// The rules define their sums to wrap at 32 bits; signed overflow is undefined
// in C++, so accumulate unsigned and convert once.
inline int32_t weighted_sum(const int32_t* v, const int32_t* w, uint32_t n) {
  uint32_t s = 0;
  for (uint32_t i = 0; i < n; ++i) s += uint32_t(v[i]) * uint32_t(w[i]);
  return int32_t(s);
}

inline uint32_t min_u32(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Check digit of CPF and PIS: the remainder of ten times the sum, read
// unsigned, so a negative sum still gives a digit from 0 to 9.
inline int32_t mod11_times_ten(int32_t sum, uint32_t modulus) {
  uint32_t r = (uint32_t(sum) * 10u) % modulus;
  return r == 10u ? 0 : int32_t(r);
}

// The status code of a verdict, as R reports it in `erros`: the value is
// one of the kind (`valid`), its first or its only check fails
// (`first_check`), or its second check fails (`second_check`); or it is no
// document of the kind at all, rejected before any check (`rejected`: a
// missing value, a text of another form, a number that cannot be one).
enum Status : int32_t { valid = 0, first_check = 1, second_check = 2, rejected = 3 };

// A document being checked or completed. The object owns the digit array
// and reuses it for every element of a call: a decoder fills `digits`,
// the routine and the rule work on it, and reset() clears it again, so
// nothing is allocated per element and nothing can leak.
class Ra {
 public:
  int32_t block[digit_capacity] = {};
  int32_t* const digits = block;
  // A Status once validate() has run; -1 before.
  int32_t status = -1;
  uint32_t count = 0;
  // The values a text held as written, before it was widened; 0 for a
  // number, which keeps no leading zeros. Only a rule whose forms differ in
  // length and not only in leading zeros reads it (IE of RO and TO, and SP,
  // whose 13 values are the produtor rural's).
  uint32_t written = 0;
  const uint32_t size;

  explicit Ra(uint32_t kind_size) : size(kind_size) {}
  Ra(const Ra&) = delete;
  Ra& operator=(const Ra&) = delete;
  virtual ~Ra() = default;

  // Writes the kind's check digits after its base and updates `count`;
  // returns the last digit written, or -1 when the base cannot be completed
  // (then `count` is left as it was).
  virtual int32_t generate_last_digit() = 0;
  // 1 when every check digit is right, else 0; sets `status` to valid,
  // first_check or second_check.
  virtual int32_t validate() = 0;
  // Highest power of ten with which a number is split for validation.
  virtual int32_t sizeRaValidate() const = 0;
  // Highest power of ten with which a number is split into its base.
  virtual int32_t sizeRaGenerateLastDigit() const = 0;
  // Whether a position may hold a letter (values 17 to 42) at all.
  virtual bool acceptsLetters() const { return false; }
  // Whether the value held, `size` values long, can be one of this kind's
  // documents at all; one that cannot is rejected before any check.
  virtual bool admissible() const { return true; }
  // Whether the letters of the value held, `size` values long, stand where
  // the kind has them: a value with a letter elsewhere is no document of
  // the kind, and has no canonical text either, whatever its checks.
  virtual bool letters_fit() const { return true; }
  // The first of the values held that the canonical text writes: a form
  // shorter than the kind's size is written without the zeros it was
  // widened with where the rule tells the forms apart (IE's short forms);
  // `completing` when the values are a base just completed.
  virtual uint32_t canonical_from(bool completing) const {
    (void)completing;
    return 0;
  }
  // The fewest values a text read strictly may hold: the kind's size, or,
  // for a kind written in forms of several lengths (the boleto's barcode
  // and lines), its shortest form.
  virtual uint32_t shortest() const { return size; }
  // Whether the values as written, `written` of them, make one of the
  // kind's forms: a kind written in forms of fixed lengths (the boleto)
  // has no canonical text for a value of any other length or shape.
  virtual bool form_written() const { return true; }
  // The kind's own formatted text of the values held after validate(), for
  // a kind whose formatted form no mask writes (the boleto's line, whose
  // field digits the barcode does not hold): written at `out`, at most
  // formatted_width() bytes; its length, or -1 for a kind written in its
  // mask.
  virtual uint32_t formatted_width() const { return 0; }
  virtual int32_t write_formatted(char* out) const {
    (void)out;
    return -1;
  }
  // Leaves the base of the value held (`count` values, between the base's
  // length and the kind's size) in the first `base_length` slots: a
  // complete document loses its check digits.
  virtual void cut_to_base(uint32_t base_length) { count = base_length; }
  // Whether numbers (doubles, 64-bit integers) can hold this kind exactly.
  bool numbers_allowed() const { return size <= largest_number_size; }

  // Clears the slots written since the last reset: a decoder writes at most
  // `count` of them (never past the capacity), a split `size`, and the rules
  // read no further than `size`.
  void reset() {
    status = -1;
    uint32_t used = count > size ? count : size;
    if (used > digit_capacity) used = digit_capacity;
    std::memset(block, 0, used * sizeof(int32_t));
    count = 0;
    written = 0;
  }

 private:
  // Each thread has an object of its own, and writes it for every element:
  // the padding keeps the next object, another thread's, off the cache line
  // of this one's fields.
  char padding_[64] = {};
};

class Cpf : public Ra {
 public:
  Cpf() : Ra(11) {}
  int32_t generate_last_digit() override {
    digits[9] = mod11_times_ten(
        weighted_sum(digits, cpf_first_weights, table_length(cpf_first_weights)), size);
    ++count;
    digits[10] = mod11_times_ten(
        weighted_sum(digits, cpf_second_weights, table_length(cpf_second_weights)), size);
    ++count;
    return digits[10];
  }
  int32_t validate() override {
    int32_t d1 = mod11_times_ten(
        weighted_sum(digits, cpf_first_weights, min_u32(count, table_length(cpf_first_weights))),
        size);
    int32_t d2 = mod11_times_ten(
        weighted_sum(digits, cpf_second_weights, min_u32(count, table_length(cpf_second_weights))),
        size);
    if (digits[9] != d1) {
      status = first_check;
      return 0;
    }
    status = valid;
    if (digits[10] != d2) {
      status = second_check;
      return 0;
    }
    return 1;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
};

class Pis : public Ra {
 public:
  Pis() : Ra(11) {}
  int32_t generate_last_digit() override {
    digits[10] =
        mod11_times_ten(weighted_sum(digits, pis_weights, table_length(pis_weights)), size);
    ++count;
    return digits[10];
  }
  int32_t validate() override {
    int32_t d = mod11_times_ten(
        weighted_sum(digits, pis_weights, min_u32(count, table_length(pis_weights))), size);
    status = digits[10] == d ? valid : first_check;
    return status == valid ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 2; }
};

// CNPJ takes the signed remainder of the sum itself: a negative sum gives 0.
inline int32_t cnpj_digit(int32_t sum) {
  int32_t r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

class Cnpj : public Ra {
 public:
  Cnpj() : Ra(14) {}
  int32_t generate_last_digit() override {
    digits[12] =
        cnpj_digit(weighted_sum(digits, cnpj_first_weights, table_length(cnpj_first_weights)));
    count = 13;
    digits[13] =
        cnpj_digit(weighted_sum(digits, cnpj_second_weights, table_length(cnpj_second_weights)));
    count = 14;
    return digits[13];
  }
  int32_t validate() override {
    int32_t d1 =
        cnpj_digit(weighted_sum(digits, cnpj_first_weights, table_length(cnpj_first_weights)));
    if (digits[12] != d1) {
      status = first_check;
      return 0;
    }
    status = valid;
    int32_t d2 =
        cnpj_digit(weighted_sum(digits, cnpj_second_weights, table_length(cnpj_second_weights)));
    if (digits[13] != d2) {
      status = second_check;
      return 0;
    }
    return 1;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
  // The alphanumeric CNPJ puts letters in the base; they enter the sums with
  // their code minus 48.
  bool acceptsLetters() const override { return true; }
  // Its check digits are digits in both forms: a letter where they stand
  // (the text "NULL" of an exported register, widened) is no CNPJ.
  bool admissible() const override { return letters_fit(); }
  bool letters_fit() const override { return digits[12] <= 9 && digits[13] <= 9; }
};

// CEI: the units and tens digits of the sum, with remainders that keep the
// sign of the sum; `a` lies between 1 and 19, so the last step is plain.
inline int32_t cei_digit(const int32_t* digits) {
  int32_t s = weighted_sum(digits, cei_weights, table_length(cei_weights));
  int32_t u = s % 10;
  int32_t t = (s % 100) / 10;
  int32_t a = 10 - ((u + t) % 10);
  return a % 10;
}

class Cei : public Ra {
 public:
  Cei() : Ra(12) {}
  int32_t generate_last_digit() override {
    digits[11] = cei_digit(digits);
    ++count;
    return digits[11];
  }
  int32_t validate() override {
    status = digits[11] == cei_digit(digits) ? valid : first_check;
    return status == valid ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 2; }
};

// Definitive CNS: positions 0 to 10 are the base; the check digit `d` and
// the marker `m` of position 13 follow from the base's weighted sum.
struct CnsCheck {
  int32_t d;
  int32_t m;
};

inline CnsCheck cns_definitive_check(const int32_t* digits) {
  const uint32_t base_length = 11;
  int32_t s = weighted_sum(digits, cns_weights, base_length);
  CnsCheck c = {11 - (s % 11), 0};
  if (c.d == 11) {
    c.d = 0;
  } else if (c.d == 10) {
    c.d = 11 - (int32_t(uint32_t(s) + 2u) % 11);
    c.m = 1;
  }
  return c;
}

class CNS : public Ra {
 public:
  CNS() : Ra(15) {}
  // Only definitive numbers (first digit 1 or 2) are made from a base:
  // provisional numbers are issued whole, not computed from a base.
  int32_t generate_last_digit() override {
    if (digits[0] != 1 && digits[0] != 2) return -1;
    CnsCheck c = cns_definitive_check(digits);
    digits[11] = 0;
    digits[12] = 0;
    digits[13] = c.m;
    digits[14] = c.d;
    count = size;
    return c.d;
  }
  int32_t validate() override {
    int32_t f = digits[0];
    if (f == 7 || f == 8 || f == 9) {
      int32_t s = weighted_sum(digits, cns_weights, table_length(cns_weights));
      status = s % 11 == 0 ? valid : first_check;
      return status == valid ? 1 : 0;
    }
    CnsCheck c = cns_definitive_check(digits);
    bool ok = digits[13] == c.m && digits[12] == 0 && digits[11] == 0 &&
              static_cast<double>(digits[14]) == static_cast<double>(c.d);
    status = ok ? valid : second_check;
    return ok ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return 10; }
  // Cards are issued with the first digit 1 or 2 (definitive) or 7, 8 or 9
  // (provisional); no other number is a card, whatever its sums.
  bool admissible() const override {
    int32_t f = digits[0];
    return f == 1 || f == 2 || f == 7 || f == 8 || f == 9;
  }
};

// Título de eleitor: an 8-digit sequence, the state code (01 to 28, 28 for
// voters abroad) and two check digits. A check digit is the remainder
// itself, 10 becoming 0; in São Paulo and Minas Gerais (codes 01 and 02) a
// remainder of 0 becomes 1.
inline int32_t titulo_digit(int32_t sum, int32_t state) {
  int32_t r = sum % 11;
  if (r == 10) return 0;
  if (r == 0 && (state == 1 || state == 2)) return 1;
  return r;
}

class Titulo : public Ra {
 public:
  Titulo() : Ra(12) {}
  int32_t state() const { return digits[8] * 10 + digits[9]; }
  int32_t generate_last_digit() override {
    if (!admissible()) return -1;
    digits[10] = titulo_digit(
        weighted_sum(digits, titulo_first_weights, table_length(titulo_first_weights)), state());
    digits[11] = titulo_digit(
        weighted_sum(digits, titulo_second_weights, table_length(titulo_second_weights)), state());
    count = size;
    return digits[11];
  }
  int32_t validate() override {
    int32_t d1 = titulo_digit(
        weighted_sum(digits, titulo_first_weights, table_length(titulo_first_weights)), state());
    if (digits[10] != d1) {
      status = first_check;
      return 0;
    }
    int32_t d2 = titulo_digit(
        weighted_sum(digits, titulo_second_weights, table_length(titulo_second_weights)), state());
    status = digits[11] == d2 ? valid : second_check;
    return status == valid ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
  bool admissible() const override { return state() >= 1 && state() <= 28; }
};

// CNH (número de registro): the second check digit is taken down by 2 when
// the first one's remainder was 10 or more (the "dsc" of the DENATRAN
// routine).
struct CnhCheck {
  int32_t d1;
  int32_t d2;
};

inline CnhCheck cnh_check(const int32_t* digits) {
  int32_t r1 = weighted_sum(digits, cnh_first_weights, table_length(cnh_first_weights)) % 11;
  int32_t dsc = r1 >= 10 ? 2 : 0;
  CnhCheck c = {r1 >= 10 ? 0 : r1, 0};
  int32_t x = weighted_sum(digits, cnh_second_weights, table_length(cnh_second_weights)) % 11 - dsc;
  if (x < 0) x += 11;
  c.d2 = x >= 10 ? 0 : x;
  return c;
}

class Cnh : public Ra {
 public:
  Cnh() : Ra(11) {}
  int32_t generate_last_digit() override {
    CnhCheck c = cnh_check(digits);
    digits[9] = c.d1;
    digits[10] = c.d2;
    count = size;
    return c.d2;
  }
  int32_t validate() override {
    CnhCheck c = cnh_check(digits);
    status = digits[9] != c.d1 ? first_check : digits[10] != c.d2 ? second_check : valid;
    return status == valid ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
};

// Certidão (matrícula of the civil registry): two mod-11 digits over 30 and
// 31 positions, weights (i + 1) mod 11 and i mod 11 counting from 1; a
// remainder of 10 gives 1.
inline int32_t certidao_digit(const int32_t* digits, uint32_t n, int32_t shift) {
  int32_t s = 0;
  for (uint32_t i = 0; i < n; ++i) s += digits[i] * ((int32_t(i) + shift) % 11);
  int32_t r = s % 11;
  return r == 10 ? 1 : r;
}

class Certidao : public Ra {
 public:
  Certidao() : Ra(32) {}
  int32_t generate_last_digit() override {
    digits[30] = certidao_digit(digits, 30, 2);
    digits[31] = certidao_digit(digits, 31, 1);
    count = size;
    return digits[31];
  }
  int32_t validate() override {
    if (digits[30] != certidao_digit(digits, 30, 2)) {
      status = first_check;
      return 0;
    }
    status = digits[31] == certidao_digit(digits, 31, 1) ? valid : second_check;
    return status == valid ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
};

// Número único of a court case, NNNNNNN-DD.AAAA.J.TR.OOOO: ISO 7064 MOD
// 97-10 over the number with its check digits moved to the end. The 20
// digits do not fit 64 bits, so the remainder is carried digit by digit.
inline int32_t cnj_check_digits(const int32_t* digits) {
  int32_t r = 0;
  for (uint32_t i = 0; i < 20; ++i) {
    if (i == 7 || i == 8) continue;
    r = (r * 10 + digits[i]) % 97;
  }
  r = (r * 100) % 97;
  return 98 - r;
}

class Cnj : public Ra {
 public:
  Cnj() : Ra(20) {}
  // The base is the number without its check digits (18 values); they are
  // inserted after the sequential number.
  int32_t generate_last_digit() override {
    std::memmove(digits + 9, digits + 7, 11 * sizeof(int32_t));
    int32_t dd = cnj_check_digits(digits);
    digits[7] = dd / 10;
    digits[8] = dd % 10;
    count = size;
    return digits[8];
  }
  // A longer value is a number that may have lost leading zeros: it is read
  // at the full size and its check digits taken out of the middle.
  void cut_to_base(uint32_t base_length) override {
    if (count > base_length) {
      uint32_t shift = size - count;
      std::memmove(digits + shift, digits, count * sizeof(int32_t));
      std::memset(digits, 0, shift * sizeof(int32_t));
      std::memmove(digits + 7, digits + 9, 11 * sizeof(int32_t));
      digits[18] = 0;
      digits[19] = 0;
    }
    count = base_length;
  }
  // Compared whole rather than as a remainder of 1: 00, 01 and 99 leave the
  // same remainders as 97, 98 and 02, and are never issued.
  int32_t validate() override {
    int32_t dd = cnj_check_digits(digits);
    status = digits[7] * 10 + digits[8] == dd ? valid : first_check;
    return status == valid ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
};

// CAEPF: the two CNPJ check digits of its 12 first digits, d1 and d2, give
// the check number (10 d1 + d2 + 12) mod 100, written in two digits: one
// check, of two digits.
inline int32_t caepf_check(int32_t* digits) {
  int32_t d1 = cnpj_digit(weighted_sum(digits, cnpj_first_weights, 12));
  int32_t saved = digits[12];
  digits[12] = d1;
  int32_t d2 = cnpj_digit(weighted_sum(digits, cnpj_second_weights, 13));
  digits[12] = saved;
  return (10 * d1 + d2 + 12) % 100;
}

class Caepf : public Ra {
 public:
  Caepf() : Ra(14) {}
  int32_t generate_last_digit() override {
    int32_t dd = caepf_check(digits);
    digits[12] = dd / 10;
    digits[13] = dd % 10;
    count = size;
    return digits[13];
  }
  int32_t validate() override {
    status = digits[12] * 10 + digits[13] == caepf_check(digits) ? valid : first_check;
    return status == valid ? 1 : 0;
  }
  int32_t sizeRaValidate() const override { return int32_t(size) - 1; }
  int32_t sizeRaGenerateLastDigit() const override { return int32_t(size) - 3; }
};

#endif  // QUINTAREL_RA_H
