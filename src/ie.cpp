#include "ie.h"

#include <cstddef>
#include <cstring>

namespace {

const int32_t down_9[] = {9, 8, 7, 6, 5, 4, 3, 2};
const int32_t down_10[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t down_8[] = {8, 7, 6, 5, 4, 3, 2};
const int32_t ac_first[] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t ac_second[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t mt_weights[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t mg_second[] = {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t pr_first[] = {3, 2, 7, 6, 5, 4, 3, 2};
const int32_t pr_second[] = {4, 3, 2, 7, 6, 5, 4, 3, 2};
const int32_t rj_weights[] = {2, 7, 6, 5, 4, 3, 2};
const int32_t rs_weights[] = {2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t ro_weights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t ro_old_weights[] = {6, 5, 4, 3, 2};
const int32_t rr_weights[] = {1, 2, 3, 4, 5, 6, 7, 8};
const int32_t sp_first[] = {1, 3, 4, 5, 6, 7, 8, 10};
const int32_t sp_second[] = {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t ba_second[] = {9, 8, 7, 6, 5, 4, 3};
const int32_t to_tail[] = {7, 6, 5, 4, 3, 2};

// Weighted sum of the values from `start` on; the values are digits and
// the sums stay far below 32 bits.
template <std::size_t N>
int32_t sum_at(const int32_t* d, uint32_t start, const int32_t (&w)[N]) {
  int32_t s = 0;
  for (std::size_t i = 0; i < N; ++i) s += d[start + i] * w[i];
  return s;
}

// 11 minus the remainder, remainders 0 and 1 giving 0.
int32_t std11(int32_t s) {
  int32_t r = s % 11;
  return r < 2 ? 0 : 11 - r;
}

int32_t number_of(const int32_t* d, uint32_t n) {
  int32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v = v * 10 + d[i];
  return v;
}

// TO's eleven digits carry the kind of holder in positions 3 and 4.
bool to_long_form(const int32_t* d) {
  int32_t t = d[2] * 10 + d[3];
  return t == 1 || t == 2 || t == 3 || t == 99;
}

int32_t ro_digit(int32_t s) {
  int32_t v = 11 - s % 11;
  return v >= 10 ? v - 10 : v;
}

}  // namespace

// The states' rows, from their table (tools/ie-states.tsv).
#define QUINTAREL_IE_STATE(name, uf, size, first, second, masks) \
  {name, Uf::uf, size, first, second, masks},
const IeState ie_states[] = {QUINTAREL_IE_STATE_ROWS(QUINTAREL_IE_STATE)};
#undef QUINTAREL_IE_STATE

// The short forms have 9 values, written after the zeros of the long form's
// other positions; a 9-digit TO text has no holder type.
const uint32_t short_length = 9;

bool Ie::short_form(bool completing) const {
  switch (state_.uf) {
    case Uf::RO: return written == short_length || (completing && written == short_length - 1);
    case Uf::TO: return written > 0 ? written <= short_length : digits[0] == 0 && digits[1] == 0;
    default: return false;
  }
}

bool Ie::admissible() const {
  const int32_t* d = digits;
  switch (state_.uf) {
    case Uf::AC: return d[0] == 0 && d[1] == 1;
    case Uf::DF: return d[0] == 0 && (d[1] == 7 || d[1] == 8);
    case Uf::AL: return d[0] == 2 && d[1] == 4;
    case Uf::AP: return d[0] == 0 && d[1] == 3;
    case Uf::GO: return (d[0] == 1 && (d[1] == 0 || d[1] == 1 || d[1] == 5)) || d[0] == 2;
    case Uf::MA: return d[0] == 1 && d[1] == 2;
    case Uf::PA: return d[0] == 1 && d[1] == 5;
    case Uf::MS: return d[0] == 2 && d[1] == 8;
    case Uf::RR: return d[0] == 2 && d[1] == 4;
    case Uf::RN: return (d[0] == 2 && d[1] == 0) || (d[0] == 0 && d[1] == 2 && d[2] == 0);
    case Uf::TO: return short_form(false) || to_long_form(d);
    case Uf::SP:
      // Thirteen values are a produtor rural number, and only with its P.
      if (d[0] != letter_p && (d[0] != 0 || written == size)) return false;
      for (uint32_t i = 1; i < size; ++i)
        if (d[i] > 9) return false;
      return true;
    default: return true;
  }
}

bool Ie::fill(bool short_form) {
  int32_t* d = digits;
  switch (state_.uf) {
    case Uf::AC:
    case Uf::DF:
      d[11] = std11(sum_at(d, 0, ac_first));
      d[12] = std11(sum_at(d, 0, ac_second));
      return true;
    case Uf::AL: d[8] = mod11_times_ten(sum_at(d, 0, down_9), 11); return true;
    case Uf::RN: d[9] = mod11_times_ten(sum_at(d, 0, down_10), 11); return true;
    case Uf::AP: {
      int32_t n = number_of(d, 8);
      int32_t p = 0, dd = 0;
      if (n >= 3000001 && n <= 3017000) {
        p = 5;
      } else if (n >= 3017001 && n <= 3019022) {
        p = 9;
        dd = 1;
      }
      int32_t v = 11 - (p + sum_at(d, 0, down_9)) % 11;
      d[8] = v == 10 ? 0 : v == 11 ? dd : v;
      return true;
    }
    case Uf::AM: {
      int32_t s = sum_at(d, 0, down_9);
      if (s == 0) return false;
      d[8] = s < 11 ? 11 - s : std11(s);
      return true;
    }
    case Uf::BA: {
      // The test digit chooses the modulus; the last digit comes first.
      int32_t t = d[1];
      bool mod10 = t <= 5 || t == 8;
      int32_t s = sum_at(d, 0, down_8);
      d[8] = mod10 ? (10 - s % 10) % 10 : std11(s);
      s = sum_at(d, 0, ba_second) + 2 * d[8];
      d[7] = mod10 ? (10 - s % 10) % 10 : std11(s);
      return true;
    }
    case Uf::GO: {
      int32_t r = sum_at(d, 0, down_9) % 11;
      int32_t n = number_of(d, 8);
      d[8] = r == 0 ? 0 : r == 1 ? (n >= 10103105 && n <= 10119997 ? 1 : 0) : 11 - r;
      return true;
    }
    case Uf::MT: d[10] = std11(sum_at(d, 0, mt_weights)); return true;
    case Uf::MG: {
      // The municipality's 3 digits, a 0, then the other 8, weighted 1, 2,
      // 1, 2...: the digits of the products are added.
      int32_t work[12] = {d[0], d[1], d[2], 0, d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10]};
      int32_t s = 0;
      for (int i = 0; i < 12; ++i) {
        int32_t p = work[i] * (i % 2 == 0 ? 1 : 2);
        s += p / 10 + p % 10;
      }
      d[11] = (10 - s % 10) % 10;
      d[12] = std11(sum_at(d, 0, mg_second));
      return true;
    }
    case Uf::PR:
      d[8] = std11(sum_at(d, 0, pr_first));
      d[9] = std11(sum_at(d, 0, pr_second));
      return true;
    case Uf::PE:
      d[7] = std11(sum_at(d, 0, down_8));
      d[8] = std11(sum_at(d, 0, down_9));
      return true;
    case Uf::RJ: d[7] = std11(sum_at(d, 0, rj_weights)); return true;
    case Uf::RS: d[9] = std11(sum_at(d, 0, rs_weights)); return true;
    case Uf::RO:
      // The old form checks only the 5 digits of the company.
      d[13] = ro_digit(short_form ? sum_at(d, 8, ro_old_weights) : sum_at(d, 0, ro_weights));
      return true;
    case Uf::RR: d[8] = sum_at(d, 0, rr_weights) % 9; return true;
    case Uf::SP:
      // The rightmost digit of the remainder; a produtor rural number has
      // only the first check digit, and its last three digits are free.
      d[9] = sum_at(d, 1, sp_first) % 11 % 10;
      if (d[0] == 0) d[12] = sum_at(d, 1, sp_second) % 11 % 10;
      return true;
    case Uf::TO: {
      int32_t s = short_form ? sum_at(d, 2, down_9) : d[0] * 9 + d[1] * 8 + sum_at(d, 4, to_tail);
      d[10] = std11(s);
      return true;
    }
    default:  // CE, ES, MA, MS, PA, PB, PI, SC, SE
      d[8] = std11(sum_at(d, 0, down_9));
      return true;
  }
}

int32_t Ie::validate() {
  int32_t first = digits[state_.first];
  int32_t second = state_.second >= 0 ? digits[state_.second] : 0;
  bool two = state_.second >= 0 && !(state_.uf == Uf::SP && digits[0] == letter_p);
  if (!fill(short_form(false)) || digits[state_.first] != first) {
    status = first_check;
    return 0;
  }
  status = two && digits[state_.second] != second ? second_check : valid;
  return status == valid ? 1 : 0;
}

void Ie::cut_to_base(uint32_t base_length) {
  if (written == short_length && short_form(true)) {
    // A whole short form, widened as a base: its check digit, last, goes
    // (the short forms' states have one check digit, the last position).
    std::memmove(digits + 1, digits, (base_length - 1) * sizeof(int32_t));
    digits[0] = 0;
  } else if (count > base_length) {
    uint32_t shift = size - count;
    std::memmove(digits + shift, digits, count * sizeof(int32_t));
    std::memset(digits, 0, shift * sizeof(int32_t));
    uint32_t k = 0;
    for (uint32_t j = 0; j < size; ++j)
      if (int32_t(j) != state_.first && int32_t(j) != state_.second) digits[k++] = digits[j];
    for (; k < size; ++k) digits[k] = 0;
  }
  count = base_length;
}

int32_t Ie::generate_last_digit() {
  // The base fills the positions that are not check digits, in order.
  int32_t k = int32_t(count) - 1;
  for (int32_t j = int32_t(size) - 1; j >= 0; --j) {
    if (j == state_.first || j == state_.second) continue;
    digits[j] = k >= 0 ? digits[k] : 0;
    --k;
  }
  digits[state_.first] = 0;
  if (state_.second >= 0) digits[state_.second] = 0;
  if ((state_.uf == Uf::SP && digits[0] != 0) || !admissible() || !fill(short_form(true)))
    return -1;
  count = size;
  return digits[size - 1];
}
