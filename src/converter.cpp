#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "arrow.h"
#include "loops.h"
#include "numbers.h"
#include "r_input.h"
#include "text.h"
#include "threads.h"

namespace {

// The ASCII digits of a text as a signed 64-bit number. bit64 would read
// the cleaned text "" as 0, silently drop letters and saturate on overflow;
// each of those is a value that is not a number, so it is missing instead.
struct NumberSink {
  uint64_t v = 0;
  // Significant digits, counted from the first non-zero one: up to 18 always
  // fit, so the loop needs no overflow test of its own.
  uint32_t significant = 0;
  bool any_digit = false;
  void value(int32_t d) {
    if (d > 9) return;
    v = v * 10 + uint64_t(d);
    if (significant < 20) significant += (significant != 0) | (d != 0);
    any_digit = true;
  }
  int64_t number(const TextFacts& facts) const {
    if (facts.letters || facts.refused() || !any_digit || significant > 19 ||
        (significant == 19 && v > uint64_t(INT64_MAX)))
      return na_integer64;
    return int64_t(v);
  }
};

// A text with a byte from 0x80 up, read whole in its encoding; kept out of
// line so that the ASCII loop of text_number() stays small.
__attribute__((noinline)) int64_t encoded_text_number(const unsigned char* u, size_t n,
                                                      TextEncoding encoding) {
  NumberSink sink;
  TextFacts facts;
  read_text(u, n, encoding, sink, facts);
  return sink.number(facts);
}

inline int64_t text_number(const char* p, size_t n, TextEncoding encoding) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  NumberSink sink;
  TextFacts facts;
  if (read_ascii(u, LengthEnd{u + n}, sink, facts)) return sink.number(facts);
  return encoded_text_number(u, n, encoding);
}

// A number as a document number: whole, not negative, and within 64 bits.
int64_t double_number(double v) {
  if (!(v >= 0) || v >= 9223372036854775808.0 || v != std::floor(v)) return na_integer64;
  return int64_t(v);
}

struct ArrowNumber {
  int64_t& out;
  void missing() { out = na_integer64; }
  void too_large() { out = na_integer64; }
  void text(const char* p, size_t n) { out = text_number(p, n, TextEncoding::utf8); }
  void integer(int64_t v) { out = v >= 0 ? v : na_integer64; }
  void number(double v) { out = double_number(v); }
};

class Conversion {
 public:
  explicit Conversion(int setting) : setting_(setting), utf8_(session_is_utf8()) {}

  // Makes the integer64 cells straight from the digits of each text: handing
  // bit64 a vector of cleaned texts would cost one new R string per element,
  // far more than the conversion itself.
  void texts(SEXP x, int64_t* cells) {
    struct Texts {
      int64_t* cells;
      bool utf8;
      void missing(R_xlen_t i) { cells[i] = na_integer64; }
      bool ascii(R_xlen_t i, const unsigned char* bytes, int) {
        NumberSink sink;
        TextFacts facts;
        if (!read_ascii(bytes, NulEnd{}, sink, facts)) return false;
        cells[i] = sink.number(facts);
        return true;
      }
      void encoded(R_xlen_t i, SEXP s) {
        cells[i] = text_number(R_CHAR(s), size_t(LENGTH(s)), r_encoding(s, utf8));
      }
    };
    for_texts(x, XLENGTH(x), setting_, Texts{cells, utf8_});
  }

  // A column of an Arrow array; a dictionary is converted through its
  // values, each once.
  void column(const ArrowColumn& c, int64_t* cells) {
    if (c.length == 0) return;
    int threads = threads_for(R_xlen_t(c.length), setting_);
    if (c.form == ArrowForm::dictionary) {
      std::vector<int64_t> converted(static_cast<size_t>(c.dictionary[0].length));
      column(c.dictionary[0], converted.data());
      DictionaryIndices indices{c};
      through_values(R_xlen_t(c.length), setting_, indices, [&](R_xlen_t i, int64_t k) {
        cells[i] = k < 0 ? na_integer64 : converted[size_t(k)];
      });
      return;
    }
    for_chunks(R_xlen_t(c.length), [&](R_xlen_t begin, R_xlen_t end) {
      visit_elements(c, begin, end, threads,
                     [&](R_xlen_t i, int) { return ArrowNumber{cells[i]}; });
    });
  }

 private:
  int setting_;
  bool utf8_;
};

SEXP integer64_vector(R_xlen_t n) {
  SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
  Rf_setAttrib(out, R_ClassSymbol, Rf_mkString("integer64"));
  UNPROTECT(1);
  return out;
}

int64_t* cells_of(SEXP x) { return reinterpret_cast<int64_t*>(REAL(x)); }

SEXP arrow_to_integer64(SEXP x, int setting) {
  Conversion conversion(setting);
  int64_t n = arrow_input_length(x);
  if (n >= 0) {
    Rcpp::Shield<SEXP> out(integer64_vector(R_xlen_t(n)));
    int64_t* cells = cells_of(out);
    for_arrow_columns(x, setting, [&](const ArrowColumn& c, int64_t start) {
      conversion.column(c, cells + start);
    });
    return out;
  }
  // A stream: each batch is converted into a block of its own, and the
  // blocks are copied into the result.
  R_xlen_t length;
  std::vector<std::vector<int64_t>> blocks = stream_blocks<std::vector<int64_t>>(
      x, setting, &length, [&](const ArrowColumn& c, std::vector<int64_t>& block) {
        block.resize(size_t(c.length));
        conversion.column(c, block.data());
      });
  Rcpp::Shield<SEXP> out(integer64_vector(length));
  int64_t* cells = cells_of(out);
  for (std::vector<int64_t>& block : blocks) {
    cells = std::copy(block.begin(), block.end(), cells);
    std::vector<int64_t>().swap(block);
  }
  return out;
}

}  // namespace

// [[Rcpp::export]]
SEXP converter_ra_(Rcpp::RObject x) {
  // Looked up on every call, so that a missing bit64 fails every call.
  Rcpp::Environment bit64 = Rcpp::Environment::namespace_env("bit64");
  Rcpp::Function as_integer64 = bit64.find("as.integer64");
  // The setting of doc_threads(), read once for the whole call.
  int setting = thread_setting();
  if (TYPEOF(x) == STRSXP) {
    Rcpp::Shield<SEXP> out(integer64_vector(XLENGTH(x)));
    Conversion(setting).texts(x, cells_of(out));
    return out;
  }
  if (is_arrow_array(x) || is_arrow_vctr(x) || is_arrow_stream(x))
    return arrow_to_integer64(x, setting);
  // A call or a symbol is handed on quoted, so that as.integer64() receives
  // it as a value instead of running it.
  if (is_language(x)) {
    Rcpp::Shield<SEXP> quoted(Rf_lang2(Rf_install("quote"), x));
    return as_integer64(Rcpp::Named("x") = SEXP(quoted));
  }
  return as_integer64(Rcpp::Named("x") = x);
}
