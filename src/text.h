#ifndef QUINTAREL_TEXT_H
#define QUINTAREL_TEXT_H

#include <cstddef>
#include <cstdint>

// How a text reads its values. Validation, completion and conversion all
// read a text through this header, whatever holds its bytes (an R string or
// an Arrow buffer), so that one value gets one answer.
//
// The values are the ASCII digits (0 to 9) and the ASCII letters, folded to
// upper case and worth their code minus 48 (A is 17, Z is 42). Every other
// ASCII byte but the mask characters (below) is a separator and is skipped:
// punctuation, spaces and control bytes. Outside ASCII the separators are a
// short list, the table of src/unicode_table.h: the spaces (Unicode category
// Zs: the no-break space, the thin space, the ideographic space...), the
// dashes (Pd: the en and em dashes...), the minus sign U+2212 (category Sm,
// but it is what typesetting makes of a hyphen) and the full-width full
// stop, solidus, hyphen-minus and comma. Any other character outside ASCII
// makes the text no document: a letter or a number (é, full-width digits)
// since no kind writes one, and any other symbol since it may stand for
// hidden digits (a small asterisk, a multiplication sign, a middle dot): a
// list of mask characters can never be complete, a list of separators can.
//
// A text in a known encoding (UTF-8, or latin1) is read by characters. A
// text whose encoding is unknown ("bytes", or unmarked in a session that is
// not UTF-8) or that is not valid in its encoding cannot say which
// character a byte from 0x80 up belongs to, so no such byte can be known to
// be a separator: one makes the text no document.
//
// A mask character is no separator: publications hide a document's digits
// behind it, as in ***.444.777-**, and the digits left in view, read as a
// short document, could pass for another one. A text that holds one is no
// document, whatever else it holds.

enum class TextEncoding { utf8, latin1, bytes };

// The ASCII characters that stand for hidden digits: the asterisk and the
// number sign. Outside ASCII no list is needed: every character that is no
// separator already makes a text no document.
constexpr uint32_t mask_characters[] = {0x2A, 0x23};

constexpr size_t mask_character_count = sizeof mask_characters / sizeof mask_characters[0];

// The ASCII entries of the table as a bitmap of the 128 ASCII bytes, made
// from the table when compiling: the fast path tests a punctuation byte with
// one shift instead of a scan of the table.
constexpr uint64_t ascii_mask_bits(uint32_t word, size_t k = 0) {
  return k == mask_character_count
             ? 0
             : ((mask_characters[k] >> 6) == word ? uint64_t(1) << (mask_characters[k] & 63) : 0) |
                   ascii_mask_bits(word, k + 1);
}
constexpr uint64_t ascii_mask_low = ascii_mask_bits(0);
constexpr uint64_t ascii_mask_high = ascii_mask_bits(1);

// True for a byte below 0x80 of the table above.
inline bool is_ascii_mask_character(unsigned char c) {
  return (((c < 64 ? ascii_mask_low : ascii_mask_high) >> (c & 63)) & 1u) != 0;
}

// What a reading found besides the values it handed on.
struct TextFacts {
  bool letters = false;  // an ASCII letter among the values
  bool foreign = false;  // outside ASCII, no separator: no document
  bool masked = false;   // a mask character: no document
  // Whether what was found makes the text no document of any kind.
  bool refused() const { return foreign || masked; }
};

// True for a code point outside ASCII that is a separator (the table of
// src/unicode_table.h).
bool is_separator(uint32_t code_point);

// True when the n bytes at p are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool valid_utf8(const unsigned char* p, size_t n);

// Whether unmarked R strings are UTF-8 in this session.
bool session_is_utf8();

// The value of an ASCII byte: 0 to 9 for a digit, 17 to 42 for a letter,
// -1 for anything else.
inline int32_t ascii_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  unsigned char upper = c & 0xDF;  // ASCII upper case, whatever the locale
  if (upper >= 'A' && upper <= 'Z') return upper - '0';
  return -1;
}

// Hands the values of an ASCII text to `sink` (sink.value(v)) and reports
// letters in `facts`. Stops at the end (`End` says where: a NUL byte for an
// R string, a length for an Arrow one) and returns true, or stops at the
// first byte from 0x80 up and returns false: such a text is read again,
// whole, by read_text(). The fast path costs a text of plain ASCII nothing
// more than the bytes it has.
template <class End, class Sink>
inline bool read_ascii(const unsigned char* p, End end, Sink& sink, TextFacts& facts) {
  for (; !end.at(p); ++p) {
    unsigned char c = *p;
    if (c >= 0x80) return false;
    int32_t v = ascii_value(c);
    if (v < 0) {
      if (is_ascii_mask_character(c)) facts.masked = true;
      continue;
    }
    if (v > 9) facts.letters = true;
    sink.value(v);
  }
  return true;
}

struct NulEnd {
  bool at(const unsigned char* p) const { return *p == 0; }
};

struct LengthEnd {
  const unsigned char* end;
  bool at(const unsigned char* p) const { return p == end; }
};

// Length in bytes of the UTF-8 sequence that starts with `lead`, for a text
// already known to be valid.
inline size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Reads a whole text of n bytes in its encoding. Stops as soon as it meets
// a character outside ASCII that is no separator, or a byte from 0x80 up in
// a text read byte by byte (facts.foreign): the text is then no document,
// and what the sink holds does not matter.
template <class Sink>
void read_text(const unsigned char* p, size_t n, TextEncoding encoding, Sink& sink,
               TextFacts& facts) {
  if (encoding == TextEncoding::utf8 && !valid_utf8(p, n)) encoding = TextEncoding::bytes;
  const unsigned char* end = p + n;
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      int32_t v = ascii_value(c);
      if (v >= 0) {
        if (v > 9) facts.letters = true;
        sink.value(v);
      } else if (is_ascii_mask_character(c)) {
        facts.masked = true;
      }
      ++p;
      continue;
    }
    uint32_t code_point;
    size_t length = 1;
    if (encoding == TextEncoding::bytes) {
      facts.foreign = true;  // a byte that cannot be known to be a separator
      return;
    } else if (encoding == TextEncoding::latin1) {
      code_point = c;  // latin1 bytes are the code points U+0080 to U+00FF
    } else {
      length = utf8_sequence_length(c);
      code_point = c & (0x7Fu >> length);
      for (size_t k = 1; k < length; ++k) code_point = (code_point << 6) | (p[k] & 0x3Fu);
    }
    if (!is_separator(code_point)) {
      facts.foreign = true;
      return;
    }
    p += length;
  }
}

#endif  // QUINTAREL_TEXT_H
