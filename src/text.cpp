/*
 * Decides which characters outside ASCII a reading may skip, and whether bytes or the session are
 * UTF-8. The functions share no state: read_text() checks a UTF-8 text whole with valid_utf8()
 * before decoding it unchecked and passing each non-ASCII code point to is_separator().
 */
#include "text.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

#include "unicode_table.h"

bool is_separator(uint32_t code_point) {
  // Binary search for the last range that starts at or below the code point.
  size_t lo = 0;
  size_t hi = sizeof unicode_separators / sizeof unicode_separators[0];
  // Needs the ranges sorted and disjoint: those before lo start at or below the code point, those
  // from hi on start above it.
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (unicode_separators[mid][0] <= code_point) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo > 0 && code_point <= unicode_separators[lo - 1][1];
}

bool valid_utf8(const unsigned char* p, size_t n) {
  const unsigned char* end = p + n;
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t length;
    uint32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      min = 0x10000;
    } else {
      return false;  // a continuation byte, an overlong lead, or beyond U+10FFFF
    }
    // Keeps the loop below from reading past the end when a sequence is cut short.
    if (size_t(end - p) < length) return false;
    // Keeps the lead's payload bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    uint32_t code_point = c & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (p[k] & 0x3Fu);
    }
    // Lead bytes alone cannot rule these out: E0 9F BF decodes to 0x7FF, below 0x800, and F4 90 80
    // 80 to 0x110000.
    if (code_point < min || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
      return false;
    p += length;
  }
  return true;
}

bool session_is_utf8() {
#ifdef _WIN32
  return GetACP() == 65001;
#else
  // Follows the current locale, so the answer can change with it.
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
#endif
}
