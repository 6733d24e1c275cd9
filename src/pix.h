#ifndef QUINTAREL_PIX_H
#define QUINTAREL_PIX_H

#include <cstddef>
#include <cstdint>

#include "judge.h"
#include "loops.h"

// The type of a Pix key, read as the Central Bank's directory of keys (the
// DICT) stores it: the text as written, no separator skipped, printable
// ASCII only. A NUL byte of an Arrow text is left aside, as the reading of
// documents leaves it (an R string ends at one, so the R text of the same
// value has none).
enum class PixKey : int32_t { none = 0, cpf = 1, cnpj = 2, phone = 3, email = 4, random = 5 };

// The longest key: an e-mail of 77 bytes.
constexpr size_t pix_longest = 77;

struct PixText {
  unsigned char bytes[pix_longest];
  size_t n = 0;
};

// Gathers the bytes of a key; false for a text that is no key of any type
// (a byte outside printable ASCII, or longer than the longest key).
template <class End>
bool pix_text(const unsigned char* p, End end, PixText& t) {
  for (; !end.at(p); ++p) {
    unsigned char c = *p;
    if (c == 0) continue;
    if (c < 0x20 || c > 0x7E || t.n == pix_longest) return false;
    t.bytes[t.n++] = c;
  }
  return true;
}

// The type a key's format tells; a CPF or a CNPJ still has to validate.
PixKey pix_format(const PixText& t);

// Whether the key, of the format of a CPF or a CNPJ, is a valid document of
// the kind of D, read strictly.
bool pix_document(const PixText& t, Ra& D);

// The CPF and CNPJ rules of the keys, one document object per thread.
struct PixDocuments {
  Documents cpf, cnpj;
  explicit PixDocuments(int threads) : cpf("cpf", threads), cnpj("cnpj", threads) {}
};

// The type of the key at p, read on thread t.
template <class End>
PixKey pix_key(const unsigned char* p, End end, PixDocuments& docs, int t) {
  PixText text;
  if (!pix_text(p, end, text)) return PixKey::none;
  PixKey k = pix_format(text);
  if (k == PixKey::cpf && !pix_document(text, docs.cpf[t])) return PixKey::none;
  if (k == PixKey::cnpj && !pix_document(text, docs.cnpj[t])) return PixKey::none;
  return k;
}

#endif  // QUINTAREL_PIX_H
