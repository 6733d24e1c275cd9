#include "numbers.h"

#include <cmath>

const int64_t powers_of_ten[19] = {1LL,
                                   10LL,
                                   100LL,
                                   1000LL,
                                   10000LL,
                                   100000LL,
                                   1000000LL,
                                   10000000LL,
                                   100000000LL,
                                   1000000000LL,
                                   10000000000LL,
                                   100000000000LL,
                                   1000000000000LL,
                                   10000000000000LL,
                                   100000000000000LL,
                                   1000000000000000LL,
                                   10000000000000000LL,
                                   100000000000000000LL,
                                   1000000000000000000LL};

namespace {

// A split gives k + 1 values of a kind that numbers can hold.
const int32_t largest_split_power = int32_t(largest_number_size) - 1;

}  // namespace

uint32_t bit642arrayint(int64_t value, int32_t* digits, int32_t k) {
  if (k < 0 || k > largest_split_power) return 0;
  // From the units up: division by the constant 10 truncates toward zero, so
  // every digit carries the sign of the value, and what is left at the top
  // is the value divided by 10^k.
  int64_t v = value;
  for (int32_t j = k; j > 0; --j) {
    digits[j] = int32_t(v % 10);
    v /= 10;
  }
  digits[0] = int32_t(uint32_t(uint64_t(v)));
  return uint32_t(k) + 1;
}

uint32_t double2arrayint(double value, int32_t* digits, int32_t k) {
  if (k < 0 || k > largest_split_power) return 0;
  // A whole number below 2^53 is exact as a 64-bit integer and splits the
  // same way in both forms.
  if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
    return bit642arrayint(int64_t(value), digits, k);
  double x = value;
  for (int32_t j = k; j >= 0; --j) {
    double p = double(powers_of_ten[j]);
    double d = std::trunc(x / p);
    int32_t stored = (d >= -2147483648.0 && d <= 2147483647.0) ? int32_t(d) : INT32_MIN;
    digits[k - j] = stored;
    double taken = p * double(stored);
    x = x - taken;
  }
  return uint32_t(k) + 1;
}
