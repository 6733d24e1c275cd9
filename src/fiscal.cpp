#include "fiscal.h"

#include <cstring>

namespace {

// Weights 2 to 9 from the right over 43 values: the access key's sum, and
// the general check digit's over the boleto barcode without it.
const int32_t right_2_to_9[] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7,
                                6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t nup_first_weights[] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t nup_second_weights[] = {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};

// The access key's model codes and the emission types each model's manual
// defines (bit k set: type k).
struct KeyModel {
  int32_t code;
  uint32_t emission_types;
};

constexpr uint32_t types(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0, uint32_t e = 0,
                         uint32_t f = 0, uint32_t g = 0, uint32_t h = 0) {
  return (1u << a) | (b ? 1u << b : 0) | (c ? 1u << c : 0) | (d ? 1u << d : 0) | (e ? 1u << e : 0) |
         (f ? 1u << f : 0) | (g ? 1u << g : 0) | (h ? 1u << h : 0);
}

const KeyModel key_models[] = {
    {55, types(1, 2, 3, 4, 5, 6, 7, 9)},  // NF-e
    {65, types(1, 2, 3, 4, 5, 6, 7, 9)},  // NFC-e
    {57, types(1, 3, 4, 5, 7, 8)},        // CT-e
    {67, types(1, 5, 7, 8)},              // CT-e OS
    {64, types(1, 2, 7, 8)},              // GTV-e
    {58, types(1, 2, 3)},                 // MDF-e
    {63, types(1, 2)},                    // BP-e
    {66, types(1, 2)},                    // NF3e
    {62, types(1, 2)},                    // NFCom
};

// 11 minus the remainder, remainders 0 and 1 giving 0.
int32_t std11(int32_t sum) {
  int32_t r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

// The NUP's digits: 11 minus the remainder, 10 and 11 taken down by 10.
int32_t nup_digit(int32_t sum) {
  int32_t x = 11 - sum % 11;
  return x >= 10 ? x - 10 : x;
}

// The digit sum of twice a digit: the doubled positions of modulo 10.
const int32_t doubled_digit_sum[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};

// Modulo 10 with weights 2, 1, 2, 1... from the right, the digits of each
// product added: the boleto's fields. The values are digits: a boleto reads
// no letters.
int32_t mod10(const int32_t* v, uint32_t n) {
  int32_t s = 0;
  uint32_t i = n;
  while (i >= 2) {
    s += doubled_digit_sum[v[i - 1]] + v[i - 2];
    i -= 2;
  }
  if (i == 1) s += doubled_digit_sum[v[0]];
  return (10 - s % 10) % 10;
}

int32_t two_digits(const int32_t* v) { return v[0] * 10 + v[1]; }

// The municipality code's check digit by its sum, weights 1 and 2 from the
// left over its six digits, the doubled ones by their digit sums: the sum
// lies between 0 and 54, and the digit is read from a table of them.
const int32_t municipio_digit_of_sum[] = {
    0, 9, 8, 7, 6, 5, 4, 3, 2, 1,  // 0 to 9
    0, 9, 8, 7, 6, 5, 4, 3, 2, 1,  // 10 to 19
    0, 9, 8, 7, 6, 5, 4, 3, 2, 1,  // 20 to 29
    0, 9, 8, 7, 6, 5, 4, 3, 2, 1,  // 30 to 39
    0, 9, 8, 7, 6, 5, 4, 3, 2, 1,  // 40 to 49
    0, 9, 8, 7, 6,                 // 50 to 54
};

int32_t municipio_digit(const int32_t* d) {
  return municipio_digit_of_sum[d[0] + doubled_digit_sum[d[1]] + d[2] + doubled_digit_sum[d[3]] +
                                d[4] + doubled_digit_sum[d[5]]];
}

// The codes IBGE gave before the rule held, kept by their municipalities
// (PI, PE, MG, RS, GO), as the NF-e tables list them: their first six
// digits and the check digit each was given. Only a code whose digit
// breaks the rule is looked up.
struct MunicipioException {
  int32_t base;
  int32_t digit;
};
const MunicipioException municipio_exceptions[] = {
    {220191, 9}, {220198, 8}, {220225, 1}, {261153, 3}, {311783, 6},
    {315213, 1}, {430587, 1}, {520393, 9}, {520396, 2},
};

bool municipio_exception(const int32_t* d) {
  int32_t base = ((((d[0] * 10 + d[1]) * 10 + d[2]) * 10 + d[3]) * 10 + d[4]) * 10 + d[5];
  for (const MunicipioException& e : municipio_exceptions)
    if (e.base == base) return e.digit == d[6];
  return false;
}

bool cnpj_holds(const int32_t* v) {
  return v[12] == cnpj_digit(weighted_sum(v, cnpj_first_weights, 12)) &&
         v[13] == cnpj_digit(weighted_sum(v, cnpj_second_weights, 13));
}

// A CPF has no letters.
bool cpf_holds(const int32_t* v) {
  for (uint32_t i = 0; i < 9; ++i)
    if (v[i] > 9) return false;
  return v[9] == mod11_times_ten(weighted_sum(v, cpf_first_weights, 9), 11) &&
         v[10] == mod11_times_ten(weighted_sum(v, cpf_second_weights, 10), 11);
}

// The barcode's 43 digits without the general one, at `dv`, weighed 2 to 9
// from the right.
int32_t barcode_sum(const int32_t* b, int32_t dv) {
  int32_t s = 0;
  for (int32_t i = 0, k = 0; i < Boleto::barcode_length; ++i) {
    if (i == dv) continue;
    s += b[i] * right_2_to_9[k++];
  }
  return s;
}

// An arrecadação boleto's third digit says how its digits are made: 6 and 7
// modulo 10, 8 and 9 modulo 11.
bool collection_mod10(const int32_t* b) { return b[2] == 6 || b[2] == 7; }

// Whether a barcode is one: a first digit 8 marks an arrecadação boleto,
// whose third digit must say how its digits are made.
bool barcode_form(const int32_t* b) { return b[0] != 8 || (b[2] >= 6 && b[2] <= 9); }

// Where a barcode has its general check digit.
int32_t general_digit_at(const int32_t* b) { return b[0] == 8 ? 3 : 4; }

// The general check digit of a barcode. A bank's is 11 minus the remainder,
// and 0, 10 and 11 become 1; an arrecadação's follows its third digit.
int32_t general_digit(const int32_t* b) {
  if (b[0] != 8) {
    int32_t r = barcode_sum(b, 4) % 11;
    return r < 2 ? 1 : 11 - r;
  }
  if (!collection_mod10(b)) return std11(barcode_sum(b, 3));
  int32_t v[43];
  std::memcpy(v, b, 3 * sizeof(int32_t));
  std::memcpy(v + 3, b + 4, 40 * sizeof(int32_t));
  return mod10(v, 43);
}

// The check digit of a block of an arrecadação line.
int32_t block_digit(const int32_t* block, bool by_mod10) {
  if (by_mod10) return mod10(block, 11);
  int32_t s = 0;
  for (uint32_t i = 0; i < 11; ++i) s += block[i] * right_2_to_9[32 + i];
  return std11(s);
}

}  // namespace

// The states' codes as the bits of one word (every code is below 64), so
// that a column of codes of mixed states costs no branch.
constexpr uint64_t bits(uint32_t first, uint32_t last) {
  return first > last ? 0 : (uint64_t(1) << first) | bits(first + 1, last);
}
constexpr uint64_t state_code_bits =
    bits(11, 17) | bits(21, 29) | bits(31, 33) | bits(35, 35) | bits(41, 43) | bits(50, 53);

bool ibge_state_code(int32_t c) {
  return uint32_t(c) < 64u && ((state_code_bits >> uint32_t(c)) & 1u) != 0;
}

bool ChaveAcesso::fields_hold() const {
  const int32_t* d = digits;
  for (uint32_t i = 0; i < 43; ++i)
    if (d[i] > 9 && (i < 6 || i > 17)) return false;
  int32_t month = two_digits(d + 4);
  if (!ibge_state_code(two_digits(d)) || month < 1 || month > 12) return false;
  int32_t model = two_digits(d + 20);
  int32_t emission = d[34];
  bool known = false;
  for (const KeyModel& m : key_models)
    if (m.code == model) known = emission >= 1 && ((m.emission_types >> emission) & 1u) != 0;
  if (!known) return false;
  if (!emitter_checked_) return true;
  // The emitter: a CNPJ, or a CPF after three zeros.
  const int32_t* emitter = d + 6;
  return cnpj_holds(emitter) ||
         (emitter[0] == 0 && emitter[1] == 0 && emitter[2] == 0 && cpf_holds(emitter + 3));
}

int32_t ChaveAcesso::generate_last_digit() {
  if (!fields_hold()) return -1;
  digits[43] = std11(weighted_sum(digits, right_2_to_9, table_length(right_2_to_9)));
  count = size;
  return digits[43];
}

int32_t ChaveAcesso::validate() {
  int32_t dv = std11(weighted_sum(digits, right_2_to_9, table_length(right_2_to_9)));
  status = digits[43] == dv ? valid : first_check;
  return status == valid ? 1 : 0;
}

int32_t Nup::generate_last_digit() {
  digits[15] = nup_digit(weighted_sum(digits, nup_first_weights, 15));
  digits[16] = nup_digit(weighted_sum(digits, nup_second_weights, 16));
  count = size;
  return digits[16];
}

int32_t Nup::validate() {
  if (digits[15] != nup_digit(weighted_sum(digits, nup_first_weights, 15))) {
    status = first_check;
    return 0;
  }
  status =
      digits[16] == nup_digit(weighted_sum(digits, nup_second_weights, 16)) ? valid : second_check;
  return status == valid ? 1 : 0;
}

int32_t Municipio::generate_last_digit() {
  if (!admissible()) return -1;
  digits[6] = municipio_digit(digits);
  count = size;
  return digits[6];
}

int32_t Municipio::validate() {
  bool ok = digits[6] == municipio_digit(digits) || municipio_exception(digits);
  status = ok ? valid : first_check;
  return ok ? 1 : 0;
}

bool Boleto::admissible() const {
  if (written != 44 && written != 47 && written != 48) return false;
  const int32_t* v = written_values();
  // The first digit 8 marks an arrecadação boleto, of 48 digits as a line,
  // whose third digit must say how its digits are made; no bank's code
  // opens with it.
  if (written == 47) return v[0] != 8;
  if (written == 48 && v[0] != 8) return false;
  return barcode_form(v);
}

int32_t Boleto::validate() {
  const int32_t* v = written_values();
  int32_t b[barcode_length];
  status = valid;
  if (written == 47) {
    if (v[9] != mod10(v, 9) || v[20] != mod10(v + 10, 10) || v[31] != mod10(v + 21, 10))
      status = first_check;
    // Bank, currency, general digit, due-date factor and amount, then the
    // free field of the three fields.
    std::memcpy(b, v, 4 * sizeof(int32_t));
    b[4] = v[32];
    std::memcpy(b + 5, v + 33, 14 * sizeof(int32_t));
    std::memcpy(b + 19, v + 4, 5 * sizeof(int32_t));
    std::memcpy(b + 24, v + 10, 10 * sizeof(int32_t));
    std::memcpy(b + 34, v + 21, 10 * sizeof(int32_t));
  } else if (written == 48) {
    bool by_mod10 = collection_mod10(v);
    for (uint32_t k = 0; k < 4; ++k) {
      const int32_t* block = v + 12 * k;
      if (block[11] != block_digit(block, by_mod10)) status = first_check;
      std::memcpy(b + 11 * k, block, 11 * sizeof(int32_t));
    }
  } else {
    std::memcpy(b, v, barcode_length * sizeof(int32_t));
  }
  std::memset(digits, 0, size * sizeof(int32_t));
  std::memcpy(digits + (size - barcode_length), b, barcode_length * sizeof(int32_t));
  count = size;
  written = barcode_length;
  if (status == valid && b[general_digit_at(b)] != general_digit(b)) status = second_check;
  return status == valid ? 1 : 0;
}

// The line of the barcode held: a bank line's fields 00000.0000D 00000.00000D
// 00000.00000D, the general digit and the factor and amount; an arrecadação
// line's blocks 00000000000-D, apart by spaces.
int32_t Boleto::write_formatted(char* out) const {
  const int32_t* b = digits + (size - barcode_length);
  char* o = out;
  auto put = [&o](const int32_t* v, uint32_t n) {
    for (uint32_t j = 0; j < n; ++j) *o++ = char('0' + v[j]);
  };
  auto digit = [&o](int32_t v) { *o++ = char('0' + v); };
  if (b[0] == 8) {
    bool by_mod10 = collection_mod10(b);
    for (uint32_t k = 0; k < 4; ++k) {
      const int32_t* block = b + 11 * k;
      if (k > 0) *o++ = ' ';
      put(block, 11);
      *o++ = '-';
      digit(block_digit(block, by_mod10));
    }
    return int32_t(o - out);
  }
  // The first field: the bank, the currency and the free field's first five.
  int32_t first[9];
  std::memcpy(first, b, 4 * sizeof(int32_t));
  std::memcpy(first + 4, b + 19, 5 * sizeof(int32_t));
  const int32_t* fields[3] = {first, b + 24, b + 34};
  const uint32_t lengths[3] = {9, 10, 10};
  for (uint32_t k = 0; k < 3; ++k) {
    put(fields[k], 5);
    *o++ = '.';
    put(fields[k] + 5, lengths[k] - 5);
    digit(mod10(fields[k], lengths[k]));
    *o++ = ' ';
  }
  digit(b[4]);
  *o++ = ' ';
  put(b + 5, 14);
  return int32_t(o - out);
}

bool BoletoBarras::admissible() const { return barcode_form(digits); }

// The base's digits from the general digit's place on move one to the
// right: the sum that makes the digit skips its place.
int32_t BoletoBarras::generate_last_digit() {
  if (!admissible()) return -1;
  int32_t at = general_digit_at(digits);
  std::memmove(digits + at + 1, digits + at, (size - 1 - uint32_t(at)) * sizeof(int32_t));
  digits[at] = general_digit(digits);
  count = size;
  return digits[at];
}

int32_t BoletoBarras::validate() {
  status = digits[general_digit_at(digits)] == general_digit(digits) ? valid : first_check;
  return status == valid ? 1 : 0;
}
