#ifndef QUINTAREL_RA_H
#define QUINTAREL_RA_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Weight tables, position 0 (the leftmost value) first. A position past the
// end of a table weighs 0.
const int32_t cpf_first_weights[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cpf_second_weights[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t pis_weights[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cnpj_first_weights[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cnpj_second_weights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t cei_weights[] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
const int32_t cns_weights[] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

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

// Slots of a digit array: room for the longest kind (15 values) and the zero
// slot that follows the values of a number split for a kind.
const uint32_t digit_capacity = 16;

// A document being checked or completed. The object owns the digit array
// and reuses it for every element of a call: a decoder fills `digits`,
// the routine and the rule work on it, and reset() clears it again, so
// nothing is allocated per element and nothing can leak.
class Ra {
 public:
  int32_t block[digit_capacity] = {};
  int32_t* const digits = block;
  int32_t status = -1;
  uint32_t count = 0;
  const uint32_t size;

  explicit Ra(uint32_t kind_size) : size(kind_size) {}
  Ra(const Ra&) = delete;
  Ra& operator=(const Ra&) = delete;
  virtual ~Ra() = default;

  // Writes the kind's check digits after its base and updates `count`;
  // returns the last digit written, or -1 when the base cannot be completed
  // (then `count` is left as it was).
  virtual int32_t generate_last_digit() = 0;
  // 1 when every check digit is right, else 0; sets `status` to 0, 1 or 2.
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

  void reset() {
    status = -1;
    std::memset(block, 0, sizeof block);
    count = 0;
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
        weighted_sum(digits, cpf_first_weights,
                     min_u32(count, table_length(cpf_first_weights))), size);
    int32_t d2 = mod11_times_ten(
        weighted_sum(digits, cpf_second_weights,
                     min_u32(count, table_length(cpf_second_weights))), size);
    if (digits[9] != d1) {
      status = 1;
      return 0;
    }
    status = 0;
    if (digits[10] != d2) {
      status = 2;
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
    digits[10] = mod11_times_ten(
        weighted_sum(digits, pis_weights, table_length(pis_weights)), size);
    ++count;
    return digits[10];
  }
  int32_t validate() override {
    int32_t d = mod11_times_ten(
        weighted_sum(digits, pis_weights, min_u32(count, table_length(pis_weights))),
        size);
    status = digits[10] == d ? 0 : 1;
    return status == 0 ? 1 : 0;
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
    digits[12] = cnpj_digit(
        weighted_sum(digits, cnpj_first_weights, table_length(cnpj_first_weights)));
    count = 13;
    digits[13] = cnpj_digit(
        weighted_sum(digits, cnpj_second_weights, table_length(cnpj_second_weights)));
    count = 14;
    return digits[13];
  }
  int32_t validate() override {
    int32_t d1 = cnpj_digit(
        weighted_sum(digits, cnpj_first_weights, table_length(cnpj_first_weights)));
    if (digits[12] != d1) {
      status = 1;
      return 0;
    }
    status = 0;
    int32_t d2 = cnpj_digit(
        weighted_sum(digits, cnpj_second_weights, table_length(cnpj_second_weights)));
    if (digits[13] != d2) {
      status = 2;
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
  bool admissible() const override { return digits[12] <= 9 && digits[13] <= 9; }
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
    status = digits[11] == cei_digit(digits) ? 0 : 1;
    return status == 0 ? 1 : 0;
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
      status = s % 11 == 0 ? 0 : 1;
      return status == 0 ? 1 : 0;
    }
    CnsCheck c = cns_definitive_check(digits);
    bool ok = digits[13] == c.m && digits[12] == 0 && digits[11] == 0 &&
              static_cast<double>(digits[14]) == static_cast<double>(c.d);
    status = ok ? 0 : 2;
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

// A new document object for a kind name ("cpf", "cnpj", "pis", "cei",
// "cns", in any case); any other name gives a CPF.
std::unique_ptr<Ra> factoryRa(const char* name);

#endif  // QUINTAREL_RA_H
