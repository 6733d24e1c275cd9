#ifndef QUINTAREL_LOOPS_H
#define QUINTAREL_LOOPS_H

#include <Rcpp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ra.h"
#include "threads.h"

// What the element loops share: reading the elements of an R vector on
// worker threads without R's API, one document object per thread.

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

 private:
  SEXP x_;
  const SEXP* direct_;
  SEXP na_;
  size_t offset_ = 0;
  bool via_api_ = false;
  R_xlen_t begin_ = 0;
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

// Moves the `count` values held to the end of the first `length` slots and
// fills the slots before them with zeros: a short value is read as if it
// were written with its leading zeros.
inline void widen(Ra& D, uint32_t length) {
  uint32_t shift = length - D.count;
  std::memmove(D.digits + shift, D.digits, D.count * sizeof(int32_t));
  std::memset(D.digits, 0, shift * sizeof(int32_t));
  D.count = length;
}

// One document object per thread, all of one kind.
class Documents {
 public:
  Documents(const char* kind, int threads) {
    for (int t = 0; t < threads; ++t) docs_.push_back(factoryRa(kind));
  }
  Ra& operator[](int thread) { return *docs_[size_t(thread)]; }
  int threads() const { return int(docs_.size()); }

 private:
  std::vector<std::unique_ptr<Ra>> docs_;
};

#endif  // QUINTAREL_LOOPS_H
