#ifndef QUINTAREL_LOOPS_H
#define QUINTAREL_LOOPS_H

#include <Rcpp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "arrow.h"
#include "factory.h"
#include "r_input.h"
#include "ra.h"
#include "threads.h"

// The element loops that validation, completion and conversion share, each
// written once: the jobs give only what they do with one element. Elements
// are read on worker threads without R's API, with one document object per
// thread.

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

// How many elements ahead the loop over a character vector asks for the
// bytes of the strings it will read: R allocates strings wherever it has
// room, and a string fetched from memory only as it is read costs a wait
// per element longer than all the work on its few bytes.
const R_xlen_t prefetch_distance = 16;

// A character vector in one pass: each text is read on the workers as
// ASCII, and the few with a byte from 0x80 up, whose encoding only R can
// tell, are held and read again, whole, on the main thread. The job gives
//   missing(i)                 R's missing string, on a worker;
//   ascii(i, bytes, thread)    the reading on a worker, false for a text it
//                              leaves for the main thread;
//   encoded(i, element)        the main thread's reading of such a text.
// The texts held are marked aside, so that no value of the result has to
// stand for "not done yet".
template <class Job>
void for_texts(SEXP x, R_xlen_t n, int setting, Job&& job) {
  RStrings strings(x);
  int threads = strings.threadable() ? threads_for(n, setting) : 1;
  std::vector<uint8_t> held(size_t(std::min(n, chunk_length)));
  for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
    strings.prepare(begin, end);
    R_xlen_t count = parallel_count(begin, end, threads, [&](R_xlen_t i, int t) {
#if defined(__GNUC__)
      // Asked for here, not in a function of its own: the compiler takes a
      // function that only prefetches for one without effect, and drops
      // its calls.
      const char* next = strings.ahead(i + prefetch_distance);
      if (next != nullptr) __builtin_prefetch(next);
#endif
      if (strings.missing(i)) {
        job.missing(i);
        return false;
      }
      if (job.ascii(i, strings.bytes(i), t)) return false;
      held[size_t(i - begin)] = 1;
      return true;
    });
    if (count == 0) return;
    for (R_xlen_t i = begin; i < end; ++i) {
      if (held[size_t(i - begin)] == 0) continue;
      held[size_t(i - begin)] = 0;
      job.encoded(i, strings.element(i));
    }
  });
}

// Elements that each point at one of a few values (a factor's levels, the
// values of an Arrow dictionary), judged through those values, each judged
// once beforehand: `indices` gives prepare(begin, end), on the main thread,
// and at(i), the value element i points at or -1 for none; take(i, k) gives
// element i the outcome of value k (k = -1: a missing value).
template <class Indices, class Take>
void through_values(R_xlen_t n, int setting, Indices& indices, Take&& take) {
  int threads = threads_for(n, setting);
  for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
    indices.prepare(begin, end);
    parallel_for(begin, end, threads, [&](R_xlen_t i, int) { take(i, indices.at(i)); });
  });
}

// An Arrow stream, whose length is known only at its end: each batch is
// judged by batch(column, block) into a Block of its own, kept until then,
// so that R allocates the results once, of their length. Returns the blocks
// in order and sets `n` to the number of elements.
template <class Block, class Batch>
std::vector<Block> stream_blocks(SEXP x, int setting, R_xlen_t* n, Batch&& batch) {
  std::vector<Block> blocks;
  *n = R_xlen_t(for_arrow_columns(x, setting, [&](const ArrowColumn& c, int64_t) {
    blocks.emplace_back();
    batch(c, blocks.back());
  }));
  return blocks;
}

// The elements of a factor as the strings of its levels, NA for a missing
// or impossible code, none made anew: for a factor read element by element,
// where an element's answer depends on more than its level (its state).
inline SEXP factor_labels(SEXP x, SEXP levels, R_xlen_t n) {
  FactorCodes level(x, XLENGTH(levels));
  Rcpp::Shield<SEXP> labels(Rf_allocVector(STRSXP, n));
  for_chunks(n, [&](R_xlen_t begin, R_xlen_t end) {
    level.prepare(begin, end);
    for (R_xlen_t i = begin; i < end; ++i) {
      int64_t k = level.at(i);
      SET_STRING_ELT(labels, i, k < 0 ? NA_STRING : STRING_ELT(levels, R_xlen_t(k)));
    }
  });
  return labels;
}

#endif  // QUINTAREL_LOOPS_H
