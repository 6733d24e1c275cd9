#include "pix.h"

#include <cstring>

namespace {

inline bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool lower_alnum(unsigned char c) { return digit(c) || (c >= 'a' && c <= 'z'); }
inline bool hex(unsigned char c) { return digit(c) || (c >= 'a' && c <= 'f'); }

bool all_digits(const unsigned char* p, size_t n) {
  for (size_t j = 0; j < n; ++j)
    if (!digit(p[j])) return false;
  return true;
}

// "+55", the area code (two digits from 1 to 9), 9 and 8 digits: a
// Brazilian mobile number.
bool phone(const PixText& t) {
  const unsigned char* b = t.bytes;
  return t.n == 14 && b[0] == '+' && b[1] == '5' && b[2] == '5' && b[3] >= '1' && b[3] <= '9' &&
         b[4] >= '1' && b[4] <= '9' && b[5] == '9' && all_digits(b + 6, 8);
}

// A CNPJ's 14 positions: 12 digits or upper-case letters, 2 digits.
bool cnpj(const PixText& t) {
  if (t.n != 14 || !all_digits(t.bytes + 12, 2)) return false;
  for (size_t j = 0; j < 12; ++j) {
    unsigned char c = t.bytes[j];
    if (!digit(c) && !(c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

// A UUID in lower case with its hyphens, of any version.
bool random_key(const PixText& t) {
  if (t.n != 36) return false;
  for (size_t j = 0; j < 36; ++j) {
    bool hyphen = j == 8 || j == 13 || j == 18 || j == 23;
    if (hyphen ? t.bytes[j] != '-' : !hex(t.bytes[j])) return false;
  }
  return true;
}

// Lower case: a local part of letters, digits and the symbols the
// directory allows, an "@", and a domain of labels of letters, digits and
// hyphens, none empty, none starting or ending with a hyphen.
bool email(const PixText& t) {
  static const char symbols[] = ".!#$&'*+/=?^_`{|}~-";
  size_t j = 0;
  for (; j < t.n && t.bytes[j] != '@'; ++j) {
    unsigned char c = t.bytes[j];
    if (!lower_alnum(c) && std::strchr(symbols, c) == nullptr) return false;
  }
  if (j == 0 || j == t.n) return false;
  size_t label = 0;  // the length of the label so far
  for (++j; j < t.n; ++j) {
    unsigned char c = t.bytes[j];
    if (c == '.') {
      if (label == 0 || t.bytes[j - 1] == '-') return false;
      label = 0;
    } else if (lower_alnum(c) || (c == '-' && label > 0)) {
      ++label;
    } else {
      return false;
    }
  }
  return label > 0 && t.bytes[t.n - 1] != '-';
}

}  // namespace

PixKey pix_format(const PixText& t) {
  if (t.n == 11 && all_digits(t.bytes, 11)) return PixKey::cpf;
  if (cnpj(t)) return PixKey::cnpj;
  if (phone(t)) return PixKey::phone;
  if (random_key(t)) return PixKey::random;
  if (email(t)) return PixKey::email;
  return PixKey::none;
}

bool pix_document(const PixText& t, Ra& D) {
  TextFacts facts;
  for (size_t j = 0; j < t.n; ++j) {
    int32_t v = ascii_value(t.bytes[j]);
    if (v > 9) facts.letters = true;
    D.digits[j] = v;
  }
  D.count = uint32_t(t.n);
  bool valid = judge_decoded(D, facts, true) != 0;
  D.reset();
  return valid;
}
