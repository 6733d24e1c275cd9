#include "writer.h"

#include <Rcpp.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "arrow.h"
#include "decoders.h"
#include "judge.h"
#include "loops.h"
#include "numbers.h"
#include "pix.h"
#include "r_input.h"
#include "states.h"
#include "threads.h"

namespace {

// The answers while they are written: a slot of `width` bytes for every
// element and the length written there, -1 for no answer. Workers write
// their elements' slots; the block is made of them at the end.
struct Slots {
  uint32_t width = 0;
  std::vector<char> bytes;
  std::vector<int32_t> lengths;
  // With "status": each element's status code, rejected until judged.
  bool with_status = false;
  std::vector<int32_t> status;
  void grow(size_t n) {
    bytes.resize(n * width);
    lengths.resize(n, -1);
    if (with_status) status.resize(n, rejected);
  }
  char* at(size_t i) { return bytes.data() + i * width; }
  // Element i takes the answer of element k of `from`; k = -1 is none.
  void take(size_t i, const Slots& from, int64_t k) {
    if (with_status) status[i] = k < 0 ? int32_t(rejected) : from.status[size_t(k)];
    if (k < 0) {
      lengths[i] = -1;
      return;
    }
    lengths[i] = from.lengths[size_t(k)];
    if (lengths[i] > 0)
      std::memcpy(at(i), from.bytes.data() + size_t(k) * width, size_t(lengths[i]));
  }
};

// A value as its character: a digit, or the upper-case letter of a value
// from 17 up.
inline char value_character(int32_t v) { return static_cast<char>(v + '0'); }

inline bool mask_value(char c) { return c == '0' || c == '*' || (c >= 'A' && c <= 'Z'); }

// The masks of "a|b" added to `masks`; one with more values than the
// longest kind is left out.
void add_masks(const char* m, std::vector<std::string>& masks) {
  for (;;) {
    const char* bar = std::strchr(m, '|');
    std::string mask = bar == nullptr ? std::string(m) : std::string(m, size_t(bar - m));
    if (!mask.empty() &&
        std::count_if(mask.begin(), mask.end(), mask_value) < std::ptrdiff_t(digit_capacity))
      masks.push_back(mask);
    if (bar == nullptr) break;
    m = bar + 1;
  }
}

// The masks that the native kind table holds for a kind name, in any case:
// an Inscrição Estadual state's; none (an empty text) for any other kind.
const char* native_masks(const char* kind) {
  for (const IeState& state : ie_states) {
    size_t j = 0;
    while (state.name[j] != 0 && std::tolower(static_cast<unsigned char>(kind[j])) == state.name[j])
      ++j;
    if (state.name[j] == 0 && kind[j] == 0) return state.masks;
  }
  return "";
}

class Writer {
 public:
  // By a state column (`codes`), each element is answered by the writer of
  // its state, made here for every state with the same options.
  Writer(const char* kind, const WriteOptions& options, int setting,
         const StateCodes* codes = nullptr)
      : o_(options),
        setting_(setting),
        docs_(kind, setting),
        pix_docs_(options.pix ? setting : 0),
        judges_(kind, options.status ? setting : 0),
        utf8_(session_is_utf8()),
        codes_(codes) {
    if (o_.own_masks) add_masks(native_masks(kind), o_.masks);
    Ra& D = docs_[0];
    size_ = o_.width > 0 ? o_.width : D.size;
    k_ = D.sizeRaGenerateLastDigit();
    base_length_ = uint32_t(k_) + 1;
    slot_ = o_.base ? D.size : size_;
    if (o_.values) slot_ = std::max(slot_, digit_capacity + 1);
    for (const std::string& m : o_.masks) {
      slot_ = std::max(slot_, uint32_t(m.size()));
      mask_values_.push_back(uint32_t(std::count_if(m.begin(), m.end(), mask_value)));
    }
    if (o_.formatted) slot_ = std::max(slot_, D.formatted_width());
    if (codes_ == nullptr) return;
    for (const IeState& state : ie_states) {
      states_.emplace_back(new Writer(state.name, options, setting));
      slot_ = std::max(slot_, states_.back()->slot());
    }
  }

  uint32_t slot() const { return slot_; }

  // The writer of element i: this one, or by a state column its state's;
  // none for an element of no state, which has no answer.
  Writer* of(R_xlen_t i) {
    if (codes_ == nullptr) return this;
    size_t k = codes_->state(i);
    return k == state_count ? nullptr : states_[k].get();
  }
  // The width of the answers when there are none to tell it.
  uint32_t nominal_width() const {
    if (o_.pix) return 1;
    if (o_.base) return slot_;
    return o_.masks.empty() ? size_ : uint32_t(o_.masks[0].size());
  }

  // The answer for the text decoded into D, written at `out`: its length,
  // or -1 for none.
  int32_t text(Ra& D, const TextFacts& facts, char* out) const {
    if (o_.values) return put_values(D, facts, out);
    if (o_.base) return text_base(D, facts, out);
    if (o_.only_valid) return judge_decoded(D, facts, o_.strict) ? put(D, out) : -1;
    if (facts.refused() || D.count == 0 || D.count > size_ ||
        (facts.letters && !D.acceptsLetters()) ||
        (o_.strict && D.count < std::min(size_, D.shortest())))
      return -1;
    D.written = D.count;
    if (D.count < size_) widen(D, size_);
    return fits(D) ? checked(D, out) : -1;
  }

  // The answer for a number (an integer64 or a double).
  template <class T>
  int32_t number(Ra& D, T v, char* out) const {
    if (o_.pix || o_.values) return -1;
    if (o_.base) {
      if (!D.numbers_allowed() || !fits_document(v, int32_t(base_length_))) return -1;
      D.count = number2arrayint(v, D.digits, k_);
      if (!completes_exactly(D, v)) return -1;
      return put_base(D, out);
    }
    if (o_.only_valid) return judge_number(D, v) ? put(D, out) : -1;
    if (!split(D, v)) return -1;
    D.written = 0;
    return fits(D) ? checked(D, out) : -1;
  }

  // A text written exactly in the published mask (the first), with or
  // without its separators, NUL bytes aside (punctuation to the reading,
  // and an R string ends at one): the mask with the values in view of the
  // text. -1 for any other text.
  template <class End>
  int32_t published_text(const unsigned char* p, End end, char* out) const {
    const std::string& m = o_.masks[0];
    char kept[digit_capacity + 1];
    for (int separators = 1; separators >= 0; --separators) {
      const unsigned char* q = p;
      uint32_t k = 0;
      bool fit = true;
      for (char c : m) {
        if (!separators && c != '0' && c != '*') continue;
        while (!end.at(q) && *q == 0) ++q;
        if (end.at(q)) {
          fit = false;
          break;
        }
        unsigned char b = *q++;
        if (c == '0') {
          if (b < '0' || b > '9' || k >= digit_capacity) {
            fit = false;
            break;
          }
          kept[k++] = char(b);
        } else if (b != static_cast<unsigned char>(c)) {
          fit = false;
          break;
        }
      }
      while (fit && !end.at(q) && *q == 0) ++q;
      if (!fit || !end.at(q)) continue;
      k = 0;
      for (size_t j = 0; j < m.size(); ++j) out[j] = m[j] == '0' ? kept[k++] : m[j];
      return int32_t(m.size());
    }
    return -1;
  }

  // The type of the Pix key at p as its code, one character; -1 for none.
  template <class End>
  int32_t pix(const unsigned char* p, End end, int t, char* out) {
    PixKey k = pix_key(p, end, pix_docs_, t);
    if (k == PixKey::none) return -1;
    out[0] = char('0' + int32_t(k));
    return 1;
  }

  // With "status", the judge of thread t, else none: the status codes are
  // judged on objects of their own, so that the answer's object keeps the
  // values it decoded.
  Ra* judge(int t) { return o_.status ? &judges_[t] : nullptr; }

  // The status code of the text decoded into D, judged on a copy of its
  // values as the validation judges a text: one reading gives both answers.
  void judge_text(Ra* J, const Ra& D, const TextFacts& facts, Slots& s, size_t i) const {
    if (J == nullptr) return;
    uint32_t held = std::min<uint32_t>(D.count, digit_capacity);
    std::memcpy(J->digits, D.digits, held * sizeof(int32_t));
    J->count = D.count;
    judge_decoded(*J, facts, o_.strict);
    s.status[i] = J->status;
    J->reset();
  }
  template <class T>
  void judge_value(Ra* J, T v, Slots& s, size_t i) const {
    if (J == nullptr) return;
    judge_number(*J, v);
    s.status[i] = J->status;
    J->reset();
  }

  void texts(SEXP x, R_xlen_t n, Slots& s) {
    struct Texts {
      Writer& w;
      Slots& s;
      void missing(R_xlen_t i) { s.lengths[size_t(i)] = -1; }
      bool ascii(R_xlen_t i, const unsigned char* bytes, int t) {
        char* out = s.at(size_t(i));
        Writer* e = w.of(i);
        if (e == nullptr) {
          s.lengths[size_t(i)] = -1;
          return true;
        }
        if (e->o_.pix) {
          // A byte from 0x80 up makes a text no key, whatever its encoding.
          s.lengths[size_t(i)] = e->pix(bytes, NulEnd{}, t, out);
          return true;
        }
        if (e->o_.published) {
          int32_t length = e->published_text(bytes, NulEnd{}, out);
          if (length >= 0) {
            s.lengths[size_t(i)] = length;
            return true;
          }
        }
        Ra& D = e->docs_[t];
        DigitSink sink{D.digits};
        TextFacts facts;
        bool whole = read_ascii(bytes, NulEnd{}, sink, facts);
        D.count = sink.clamped();
        if (whole) e->judge_text(e->judge(t), D, facts, s, size_t(i));
        if (whole) s.lengths[size_t(i)] = e->text(D, facts, out);
        D.reset();
        return whole;
      }
      void encoded(R_xlen_t i, SEXP element) {
        Writer* e = w.of(i);
        Ra& D = e->docs_[0];
        TextFacts facts;
        D.count = charxp2arrayint(element, D.digits, &facts, w.utf8_);
        e->judge_text(e->judge(0), D, facts, s, size_t(i));
        s.lengths[size_t(i)] = e->text(D, facts, s.at(size_t(i)));
        D.reset();
      }
    };
    for_texts(x, n, setting_, Texts{*this, s});
  }

  // A factor through its levels, each answered once. By a state column a
  // level's answer depends on the element's state: the elements are read as
  // the texts of their levels (a vector of the levels' strings, none made
  // anew).
  void factor(SEXP x, R_xlen_t n, Slots& s) {
    SEXP levels = Rf_getAttrib(x, R_LevelsSymbol);
    if (TYPEOF(x) != INTSXP || TYPEOF(levels) != STRSXP) return;
    R_xlen_t nlevels = XLENGTH(levels);
    if (codes_ != nullptr) {
      Rcpp::Shield<SEXP> labels(factor_labels(x, levels, n));
      texts(labels, n, s);
      return;
    }
    Slots values;
    values.width = s.width;
    values.with_status = s.with_status;
    values.grow(size_t(nlevels));
    texts(levels, nlevels, values);
    FactorCodes codes(x, nlevels);
    through_values(n, setting_, codes,
                   [&](R_xlen_t i, int64_t k) { s.take(size_t(i), values, k); });
  }

  // Doubles (T = double), integer64 (int64_t) or integers (int).
  template <class T, class Cell = T>
  void numbers(SEXP x, R_xlen_t n, Slots& s) {
    RCells<Cell> cells(x);
    int threads = threads_for(n, setting_);
    for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
      cells.prepare(begin, end);
      parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
        Cell v = cells.at(i);
        if (std::is_same<Cell, int>::value && v == Cell(NA_INTEGER)) return;
        Writer* e = of(i);
        if (e == nullptr) return;
        Ra& D = e->docs_[t];
        e->judge_value(e->judge(t), T(v), s, size_t(i));
        s.lengths[size_t(i)] = e->number(D, T(v), s.at(size_t(i)));
        D.reset();
      });
    });
  }

  // A column of an Arrow array, its elements from `start` of the slots; a
  // dictionary through its values, each answered once (by a state column,
  // each element through the value it points at).
  void column(const ArrowColumn& c, Slots& s, size_t start) {
    if (c.length == 0) return;
    int threads = threads_for(R_xlen_t(c.length), setting_);
    auto element = [&](R_xlen_t i, int t) {
      Writer* e = of(R_xlen_t(start) + i);
      return Element{e,
                     e == nullptr ? nullptr : &e->docs_[t],
                     e == nullptr ? nullptr : e->judge(t),
                     s,
                     start + size_t(i),
                     t};
    };
    if (c.form == ArrowForm::dictionary && codes_ != nullptr) {
      const ArrowColumn& values = c.dictionary[0];
      for_chunks(R_xlen_t(c.length), [&](R_xlen_t begin, R_xlen_t end) {
        parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
          Element e = element(i, t);
          int64_t k = c.valid(i) ? c.index(i) : -1;
          if (k < 0) return e.missing();
          visit_element(values, k, e);
        });
      });
      return;
    }
    if (c.form == ArrowForm::dictionary) {
      Slots values;
      values.width = s.width;
      values.with_status = s.with_status;
      values.grow(size_t(c.dictionary[0].length));
      column(c.dictionary[0], values, 0);
      DictionaryIndices indices{c};
      through_values(R_xlen_t(c.length), setting_, indices,
                     [&](R_xlen_t i, int64_t k) { s.take(start + size_t(i), values, k); });
      return;
    }
    for_chunks(R_xlen_t(c.length), [&](R_xlen_t begin, R_xlen_t end) {
      visit_elements(c, begin, end, threads, element);
    });
  }

 private:
  // An element of an Arrow column, answered by its writer `w` into slot i;
  // without a writer (an element of no state) it has no answer.
  struct Element {
    Writer* w;
    Ra* D;
    Ra* J;
    Slots& s;
    size_t i;
    int t;
    void missing() { s.lengths[i] = -1; }
    void too_large() { s.lengths[i] = -1; }
    void text(const char* p, size_t n) {
      if (w == nullptr) return missing();
      char* out = s.at(i);
      const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
      if (w->o_.pix) {
        s.lengths[i] = w->pix(u, LengthEnd{u + n}, t, out);
        return;
      }
      if (w->o_.published) {
        int32_t length = w->published_text(u, LengthEnd{u + n}, out);
        if (length >= 0) {
          s.lengths[i] = length;
          return;
        }
      }
      TextFacts facts;
      D->count = bytes2arrayint(p, n, TextEncoding::utf8, D->digits, &facts);
      w->judge_text(J, *D, facts, s, i);
      s.lengths[i] = w->text(*D, facts, out);
      D->reset();
    }
    void integer(int64_t v) {
      if (w == nullptr) return missing();
      w->judge_value(J, v, s, i);
      s.lengths[i] = w->number(*D, v, s.at(i));
      D->reset();
    }
    void number(double v) {
      if (w == nullptr) return missing();
      w->judge_value(J, v, s, i);
      s.lengths[i] = w->number(*D, v, s.at(i));
      D->reset();
    }
  };

  bool fits(const Ra& D) const { return o_.width > 0 || (D.letters_fit() && D.form_written()); }

  int32_t text_base(Ra& D, const TextFacts& facts, char* out) const {
    if (D.count == 0 || D.count > D.size || facts.refused() ||
        (facts.letters && !D.acceptsLetters()))
      return -1;
    D.written = D.count;
    if (D.count < base_length_) widen(D, base_length_);
    D.cut_to_base(base_length_);
    return put_base(D, out);
  }

  // Whether the base of a number, held in D, completes to a number of its
  // type: a double's completion reaching 2^53 (a NUP's 17 digits may) is
  // missing in a vector of doubles, and so it has no completed text either,
  // whatever the input form. A kind of up to 15 digits always does. D holds
  // the base again on return.
  bool completes_exactly(Ra&, int64_t) const { return true; }
  bool completes_exactly(Ra& D, double v) const {
    if (D.size <= 15) return true;
    bool exact = complete(D) && exact_number(v, D);
    D.reset();
    D.count = number2arrayint(v, D.digits, k_);
    return exact;
  }

  // The values of a text, as option "values" writes them (writer.h).
  int32_t put_values(const Ra& D, const TextFacts& facts, char* out) const {
    if (facts.refused()) {
      out[0] = '*';
      return 1;
    }
    uint32_t n = std::min(D.count, digit_capacity);
    for (uint32_t j = 0; j < n; ++j) out[j] = value_character(D.digits[j]);
    if (D.count > n) out[n++] = '0';
    return int32_t(n);
  }

  // A base in a slot of the kind's size, zeros where the check digits go
  // but the first, which keeps the count of values written (see writer.h).
  int32_t put_base(const Ra& D, char* out) const {
    for (uint32_t j = 0; j < base_length_; ++j) out[j] = value_character(D.digits[j]);
    for (uint32_t j = base_length_; j < D.size; ++j) out[j] = '0';
    out[base_length_] = value_character(int32_t(D.written));
    return int32_t(D.size);
  }

  // A number's `size_` digits, with its leading zeros; false for a number
  // that has no canonical text (negative, fractional, not finite, longer
  // than the kind). A kind longer than a number's exact digits still gets
  // the digits the number has, as a double or an integer64 writes them.
  bool split(Ra& D, int64_t v) const {
    if (size_ <= largest_number_size) {
      if (!fits_document(v, int32_t(size_))) return false;
      D.count = number2arrayint(v, D.digits, int32_t(size_) - 1);
      return true;
    }
    if (v < 0) return false;
    for (uint32_t j = size_; j-- > 0;) {
      D.digits[j] = int32_t(v % 10);
      v /= 10;
    }
    D.count = size_;
    return true;
  }
  bool split(Ra& D, double v) const {
    if (size_ <= largest_number_size) {
      if (!fits_document(v, int32_t(size_))) return false;
      D.count = number2arrayint(v, D.digits, int32_t(size_) - 1);
      return true;
    }
    // From 2^53 up a double may have lost the last digits of a long kind.
    if (!(v >= 0) || v != std::floor(v) || v >= std::pow(10.0, double(size_)) ||
        v >= largest_exact_double)
      return false;
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.0f", v);
    if (n <= 0 || uint32_t(n) > size_) return false;
    uint32_t shift = size_ - uint32_t(n);
    for (uint32_t j = 0; j < shift; ++j) D.digits[j] = 0;
    for (int j = 0; j < n; ++j) D.digits[shift + uint32_t(j)] = text[j] - '0';
    D.count = size_;
    return true;
  }

  // The canonical text of a value whatever its check digits: the rule's
  // values after its check, in their order, so that a rule that reads its
  // values in another order than they are written gets its canonical
  // order. A part of a document has no check.
  int32_t checked(Ra& D, char* out) const {
    if (o_.width == 0) D.validate();
    return put(D, out);
  }

  // The canonical values of D (widened to its size), in the kind's own
  // formatted text when asked and it has one, else in the first mask that
  // has as many values, or bare.
  int32_t put(const Ra& D, char* out) const {
    if (o_.formatted && o_.width == 0) {
      int32_t length = D.write_formatted(out);
      if (length >= 0) return length;
    }
    uint32_t from = o_.width > 0 ? 0 : D.canonical_from(false);
    const int32_t* v = D.digits + from;
    uint32_t n = size_ - from;
    for (size_t m = 0; m < o_.masks.size(); ++m) {
      if (mask_values_[m] != n) continue;
      int32_t length = through_mask(o_.masks[m], v, out);
      if (length >= 0) return length;
    }
    for (uint32_t j = 0; j < n; ++j) out[j] = value_character(v[j]);
    return int32_t(n);
  }

  static int32_t through_mask(const std::string& m, const int32_t* v, char* out) {
    uint32_t k = 0;
    for (size_t j = 0; j < m.size(); ++j) {
      char c = m[j];
      if (c == '0') {
        out[j] = value_character(v[k++]);
      } else if (c == '*') {
        out[j] = '*';
        ++k;
      } else if (c >= 'A' && c <= 'Z') {
        if (v[k++] != c - '0') return -1;
        out[j] = c;
      } else {
        out[j] = c;
      }
    }
    return int32_t(m.size());
  }

  WriteOptions o_;
  int setting_;
  Documents docs_;
  PixDocuments pix_docs_;
  Documents judges_;
  bool utf8_;
  const StateCodes* codes_;
  // By a state column: every state's writer, in the order of ie_states.
  std::vector<std::unique_ptr<Writer>> states_;
  uint32_t size_ = 0;
  int32_t k_ = 0;
  uint32_t base_length_ = 0;
  uint32_t slot_ = 0;
  std::vector<uint32_t> mask_values_;
};

// The block of the answers in the slots (see writer.h). `full` keeps a slot
// for every element, valid or not.
SEXP block_of(const Slots& s, size_t n, bool full, uint32_t nominal) {
  Rcpp::Shield<SEXP> valid(Rf_allocVector(LGLSXP, R_xlen_t(n)));
  int* v = LOGICAL(valid);
  size_t answers = 0, total = 0;
  int64_t width = -1;
  bool one_width = true;
  for (size_t i = 0; i < n; ++i) {
    int32_t length = s.lengths[i];
    v[i] = length >= 0;
    if (length < 0) continue;
    ++answers;
    total += size_t(length);
    if (width < 0) width = length;
    one_width = one_width && width == length;
  }
  if (width < 0) width = nominal;
  if (full) {
    width = s.width;
    one_width = true;
  }
  Rcpp::Shield<SEXP> bytes(Rf_allocVector(RAWSXP, R_xlen_t(full ? n * s.width : total)));
  char* b = reinterpret_cast<char*>(RAW(bytes));
  Rcpp::Shield<SEXP> ends(one_width                  ? R_NilValue
                          : total <= size_t(INT_MAX) ? Rf_allocVector(INTSXP, R_xlen_t(n + 1))
                                                     : Rf_allocVector(REALSXP, R_xlen_t(n + 1)));
  if (full) {
    if (n > 0) std::memcpy(b, s.bytes.data(), n * s.width);
  } else {
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
      if (ends != R_NilValue) {
        if (TYPEOF(ends) == INTSXP) {
          INTEGER(ends)[i] = int(at);
        } else {
          REAL(ends)[i] = double(at);
        }
      }
      int32_t length = s.lengths[i];
      if (length <= 0) continue;
      std::memcpy(b + at, s.bytes.data() + i * s.width, size_t(length));
      at += size_t(length);
    }
    if (ends != R_NilValue) {
      if (TYPEOF(ends) == INTSXP) {
        INTEGER(ends)[n] = int(at);
      } else {
        REAL(ends)[n] = double(at);
      }
    }
  }
  size_t columns = full ? n : answers;
  if (one_width && columns <= size_t(INT_MAX)) {
    Rcpp::Shield<SEXP> dim(Rf_allocVector(INTSXP, 2));
    INTEGER(dim)[0] = int(width);
    INTEGER(dim)[1] = int(columns);
    Rf_setAttrib(bytes, R_DimSymbol, dim);
  }
  Rcpp::Shield<SEXP> out(Rf_allocVector(VECSXP, 4));
  SET_VECTOR_ELT(out, 0, valid);
  SET_VECTOR_ELT(out, 1, bytes);
  SET_VECTOR_ELT(out, 2, Rf_ScalarInteger(one_width ? int(width) : NA_INTEGER));
  SET_VECTOR_ELT(out, 3, ends);
  Rcpp::Shield<SEXP> names(Rf_allocVector(STRSXP, 4));
  SET_STRING_ELT(names, 0, Rf_mkChar("valid"));
  SET_STRING_ELT(names, 1, Rf_mkChar("bytes"));
  SET_STRING_ELT(names, 2, Rf_mkChar("width"));
  SET_STRING_ELT(names, 3, Rf_mkChar("ends"));
  Rf_setAttrib(out, R_NamesSymbol, names);
  return out;
}

// The block with the status codes of its elements as a fifth element,
// `erros`, and its bytes as a plain raw vector, without the shape of a
// matrix: the answers read with their status codes are written to files as
// they are (R would copy them to drop the shape).
SEXP with_statuses(SEXP block, const std::vector<int32_t>& status) {
  Rf_setAttrib(VECTOR_ELT(block, 1), R_DimSymbol, R_NilValue);
  R_xlen_t n = R_xlen_t(status.size());
  Rcpp::Shield<SEXP> erros(Rf_allocVector(INTSXP, n));
  if (n > 0) std::memcpy(INTEGER(erros), status.data(), size_t(n) * sizeof(int32_t));
  R_xlen_t k = XLENGTH(block);
  Rcpp::Shield<SEXP> out(Rf_allocVector(VECSXP, k + 1));
  Rcpp::Shield<SEXP> names(Rf_allocVector(STRSXP, k + 1));
  SEXP old = Rf_getAttrib(block, R_NamesSymbol);
  for (R_xlen_t j = 0; j < k; ++j) {
    SET_VECTOR_ELT(out, j, VECTOR_ELT(block, j));
    SET_STRING_ELT(names, j, STRING_ELT(old, j));
  }
  SET_VECTOR_ELT(out, k, erros);
  SET_STRING_ELT(names, k, Rf_mkChar("erros"));
  Rf_setAttrib(out, R_NamesSymbol, names);
  return out;
}

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// The options that are a name alone, each setting one flag.
struct FlagOption {
  const char* name;
  bool WriteOptions::*flag;
};
const FlagOption flag_options[] = {
    {"canonical", &WriteOptions::canonical}, {"base", &WriteOptions::base},
    {"valid", &WriteOptions::only_valid},    {"strict", &WriteOptions::strict},
    {"published", &WriteOptions::published}, {"pix", &WriteOptions::pix},
    {"values", &WriteOptions::values},       {"status", &WriteOptions::status},
    {"formatted", &WriteOptions::formatted}, {"own-mask", &WriteOptions::own_masks},
};

WriteOptions write_options(SEXP tipo) {
  WriteOptions o;
  for (R_xlen_t k = 1; k < XLENGTH(tipo); ++k) {
    SEXP element = STRING_ELT(tipo, k);
    if (element == NA_STRING) continue;
    const char* option = R_CHAR(element);
    if (starts_with(option, "width=")) {
      unsigned long w = std::strtoul(option + 6, nullptr, 10);
      // A part is no longer than the longest kind.
      o.width = uint32_t(std::min<unsigned long>(w, digit_capacity - 1));
    } else if (starts_with(option, "mask=")) {
      add_masks(option + 5, o.masks);
    } else {
      for (const FlagOption& f : flag_options) {
        if (std::strcmp(option, f.name) == 0) o.*(f.flag) = true;
      }
    }
  }
  // Only a mask that hides values can be recognised as published.
  if (o.published && (o.masks.empty() || o.masks[0].find('*') == std::string::npos))
    o.published = false;
  return o;
}

SEXP write_texts(SEXP x, const char* kind, const WriteOptions& options, int setting) {
  // By a state column: the values, and each one's state, read whole once
  // here, and checked to be as many as the values before any is written.
  std::unique_ptr<StateColumn> states;
  x = read_state_column(x, kind, setting, &states);
  Writer writer(kind, options, setting, states == nullptr ? nullptr : states->codes());
  Slots s;
  s.width = writer.slot();
  s.with_status = options.status;
  bool arrow = is_arrow_array(x) || is_arrow_vctr(x) || is_arrow_stream(x);
  if (states != nullptr) {
    int64_t known = arrow ? arrow_input_length(x) : int64_t(Rf_xlength(x));
    if (known >= 0) states->check(known);
  }
  size_t n;
  if (is_factor(x)) {
    n = size_t(XLENGTH(x));
    s.grow(n);
    writer.factor(x, R_xlen_t(n), s);
  } else if (TYPEOF(x) == STRSXP) {
    n = size_t(XLENGTH(x));
    s.grow(n);
    writer.texts(x, R_xlen_t(n), s);
  } else if (TYPEOF(x) == REALSXP && is_bit64(x)) {
    n = size_t(XLENGTH(x));
    s.grow(n);
    writer.numbers<int64_t>(x, R_xlen_t(n), s);
  } else if (TYPEOF(x) == REALSXP) {
    n = size_t(XLENGTH(x));
    s.grow(n);
    writer.numbers<double>(x, R_xlen_t(n), s);
  } else if (arrow) {
    int64_t known = arrow_input_length(x);
    if (known > 0) s.grow(size_t(known));
    n = size_t(for_arrow_columns(x, setting, [&](const ArrowColumn& c, int64_t start) {
      if (states != nullptr) states->check_within(start + c.length);
      s.grow(size_t(start + c.length));
      writer.column(c, s, size_t(start));
    }));
    if (states != nullptr) states->check(int64_t(n));
  } else if (TYPEOF(x) == INTSXP) {
    n = size_t(XLENGTH(x));
    s.grow(n);
    writer.numbers<int64_t, int>(x, R_xlen_t(n), s);
  } else {
    // Not a form of document values: no element has an answer.
    n = size_t(Rf_xlength(x));
    s.grow(n);
  }
  Rcpp::Shield<SEXP> block(block_of(s, n, options.base, writer.nominal_width()));
  return s.with_status ? with_statuses(block, s.status) : SEXP(block);
}
