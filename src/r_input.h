#ifndef QUINTAREL_R_INPUT_H
#define QUINTAREL_R_INPUT_H

#include <Rinternals.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decoders.h"
#include "numbers.h"
#include "text.h"

// What the routines know of the R objects they are handed: the classes that
// select a reading, the encodings of R strings, and cursors that let worker
// threads read the elements of an R vector without R's API.

// Class predicates: true when the first element of x's class attribute is
// exactly "integer64" or "factor" (so an ordered factor is not a factor).
bool is_bit64(SEXP x);
bool is_factor(SEXP x);
// True for objects that R evaluates when they stand as an argument of a call
// (symbols, calls, promises, byte code): as values handed on to R code they
// would run instead of being read.
bool is_language(SEXP x);

// The encoding an R string is read in: as marked, and unmarked text as
// UTF-8 in a UTF-8 session; anything else byte by byte.
TextEncoding r_encoding(SEXP element, bool utf8_session);

// One R string (a CHARSXP), read whole in its encoding. Main thread only.
uint32_t charxp2arrayint(SEXP element, int32_t* digits, TextFacts* facts, bool utf8_session);

// R's missing value in a cell of a double vector (any NaN reads as missing)
// and of an integer64 vector.
inline bool is_na_cell(double v) { return std::isnan(v); }
inline bool is_na_cell(int64_t v) { return v == na_integer64; }
template <class T>
T na_cell();
template <>
inline double na_cell<double>() {
  return NA_REAL;
}
template <>
inline int64_t na_cell<int64_t>() {
  return na_integer64;
}

// The elements of a character vector, a chunk at a time. The main thread
// takes the element pointers of each chunk (straight from the vector, or
// element by element from an ALTREP vector that has no data pointer, which
// keeps the rest of it unexpanded); workers read the bytes behind them.
//
// A string's bytes sit at a fixed distance from its header. Workers compute
// the address from it instead of asking R for every element on the main
// thread: asking R touches each string there, and that miss costs as much
// as all the work on the string. The distance is measured once per call on
// R's own strings; should it ever differ between them, the vector is read
// with R's API on one thread.
class RStrings {
 public:
  explicit RStrings(SEXP x)
      : x_(x), direct_(static_cast<const SEXP*>(DATAPTR_OR_NULL(x))), na_(NA_STRING) {
    const char* blank = R_CHAR(R_BlankString);
    offset_ =
        size_t(reinterpret_cast<uintptr_t>(blank) - reinterpret_cast<uintptr_t>(R_BlankString));
    const char* na = R_CHAR(NA_STRING);
    via_api_ = na != reinterpret_cast<const char*>(NA_STRING) + offset_;
  }

  // Whether workers may read this vector; when not, use one thread.
  bool threadable() const { return !via_api_; }

  // Main thread: makes the elements [begin, end) readable.
  void prepare(R_xlen_t begin, R_xlen_t end) {
    begin_ = begin;
    end_ = end;
    if (direct_ != nullptr) return;
    gathered_.resize(size_t(end - begin));
    for (R_xlen_t i = begin; i < end; ++i) gathered_[size_t(i - begin)] = STRING_ELT(x_, i);
  }

  SEXP element(R_xlen_t i) const {
    return direct_ != nullptr ? direct_[i] : gathered_[size_t(i - begin_)];
  }
  bool missing(R_xlen_t i) const { return element(i) == na_; }
  // The NUL-terminated bytes of a string that is not missing.
  const unsigned char* bytes(R_xlen_t i) const {
    SEXP s = element(i);
    if (via_api_) return reinterpret_cast<const unsigned char*>(R_CHAR(s));
    return reinterpret_cast<const unsigned char*>(s) + offset_;
  }
  // Where the bytes of element i lie, for a loop to ask for them a few
  // elements ahead of their reading; null past the chunk, or when R's API
  // must say.
  const char* ahead(R_xlen_t i) const {
    if (via_api_ || i >= end_) return nullptr;
    return reinterpret_cast<const char*>(element(i)) + offset_;
  }

 private:
  SEXP x_;
  const SEXP* direct_;
  SEXP na_;
  size_t offset_ = 0;
  bool via_api_ = false;
  R_xlen_t begin_ = 0;
  R_xlen_t end_ = 0;
  std::vector<SEXP> gathered_;
};

// The cells of a double, integer64 or integer vector, a chunk at a time:
// straight from the vector, or, for an ALTREP vector without a data pointer
// (a compact sequence), fetched region by region on the main thread, so that
// the caller's vector is never expanded.
template <class T>
class RCells {
 public:
  explicit RCells(SEXP x) : x_(x), direct_(static_cast<const T*>(DATAPTR_OR_NULL(x))) {}

  void prepare(R_xlen_t begin, R_xlen_t end) {
    begin_ = begin;
    if (direct_ != nullptr) return;
    region_.resize(size_t(end - begin));
    R_xlen_t n = end - begin;
    if (TYPEOF(x_) == INTSXP) {
      INTEGER_GET_REGION(x_, begin, n, reinterpret_cast<int*>(region_.data()));
    } else {
      REAL_GET_REGION(x_, begin, n, reinterpret_cast<double*>(region_.data()));
    }
  }

  T at(R_xlen_t i) const {
    T v;
    std::memcpy(&v, direct_ != nullptr ? direct_ + i : &region_[size_t(i - begin_)], sizeof v);
    return v;
  }

 private:
  SEXP x_;
  const T* direct_;
  R_xlen_t begin_ = 0;
  std::vector<T> region_;
};

// The codes of a factor as indices of its levels, -1 for a missing or
// impossible code.
class FactorCodes {
 public:
  FactorCodes(SEXP x, R_xlen_t nlevels) : codes_(x), nlevels_(nlevels) {}
  void prepare(R_xlen_t begin, R_xlen_t end) { codes_.prepare(begin, end); }
  int64_t at(R_xlen_t i) const {
    int code = codes_.at(i);
    if (code == NA_INTEGER || code < 1 || code > nlevels_) return -1;
    return int64_t(code) - 1;
  }

 private:
  RCells<int> codes_;
  R_xlen_t nlevels_;
};

#endif  // QUINTAREL_R_INPUT_H
