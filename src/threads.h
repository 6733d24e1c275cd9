#ifndef QUINTAREL_THREADS_H
#define QUINTAREL_THREADS_H

#include <Rcpp.h>

#include <algorithm>

#include "progress.h"

#ifdef _OPENMP
#include <omp.h>
#endif

// Long loops run in chunks of this many elements: the main thread prepares
// each chunk (takes the pointers workers read, fetches ALTREP regions),
// workers judge it, the main thread finishes it and looks for a user
// interrupt before the next one.
const R_xlen_t chunk_length = R_xlen_t(1) << 20;

// Below this many elements threads cost more than they give.
const R_xlen_t parallel_threshold = 10000;

// The setting of doc_threads(), read from the package's state on the main
// thread; 1 without OpenMP.
int thread_setting();

// The threads a loop over n elements uses.
inline int threads_for(R_xlen_t n, int setting) { return n < parallel_threshold ? 1 : setting; }

// Runs body(i, thread) for every i in [begin, end), spread over `threads`
// threads. The body must not call R's API, allocate R objects or throw: it
// runs on worker threads.
template <class Body>
void parallel_for(R_xlen_t begin, R_xlen_t end, int threads, Body&& body) {
#ifdef _OPENMP
  if (threads > 1) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 4096)
    for (R_xlen_t i = begin; i < end; ++i) body(i, omp_get_thread_num());
    return;
  }
#endif
  for (R_xlen_t i = begin; i < end; ++i) body(i, 0);
}

// Runs body(i, thread) for every i in [begin, end) like parallel_for(), and
// counts the elements for which it returns true.
template <class Body>
R_xlen_t parallel_count(R_xlen_t begin, R_xlen_t end, int threads, Body&& body) {
  R_xlen_t n = 0;
#ifdef _OPENMP
  if (threads > 1) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 4096) reduction(+ : n)
    for (R_xlen_t i = begin; i < end; ++i) n += body(i, omp_get_thread_num()) ? 1 : 0;
    return n;
  }
#endif
  for (R_xlen_t i = begin; i < end; ++i) n += body(i, 0) ? 1 : 0;
  return n;
}

// Calls chunk(begin, end) on the main thread for consecutive chunks of
// [0, n), looking for a user interrupt after each: an interrupt throws here,
// between chunks, never inside the parallel part. A long loop moves a
// progress bar there too.
template <class Chunk>
void for_chunks(R_xlen_t n, Chunk&& chunk) {
  with_progress(double(n), [&](Progress& progress) {
    for (R_xlen_t begin = 0; begin < n; begin += chunk_length) {
      R_xlen_t end = std::min(n, begin + chunk_length);
      chunk(begin, end);
      if (end == begin + chunk_length) {
        progress.set(double(end));
        Rcpp::checkUserInterrupt();
      }
    }
  });
}

#endif  // QUINTAREL_THREADS_H
