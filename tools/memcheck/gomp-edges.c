/* libgomp is not built with ThreadSanitizer, so the runtime cannot see how
   a parallel region starts and ends: its threads wait in a pool on futexes.
   Without that, everything the main thread does after a region (reading the
   results, freeing what the workers used, starting the next chunk) and
   everything a pooled thread does in the next region is reported as a race
   with the region before, in every OpenMP program: the sound reduction of
   canary-omp.c is reported so. This library, preloaded by the
   ThreadSanitizer run of tools/memcheck.sh, wraps libgomp's GOMP_parallel
   and tells the runtime what OpenMP guarantees there: all the main thread
   did before the region happens before each thread's part, and each
   thread's part happens before all the main thread does after it. Threads
   are given no order among themselves inside a region, so a race between
   two of them is reported as before. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

void __tsan_acquire(void *addr);
void __tsan_release(void *addr);

typedef void (*gomp_parallel_fn)(void (*)(void *), void *, unsigned, unsigned);

struct region {
  void (*fn)(void *);
  void *data;
  char start, end;  /* two sync objects: the fork and the join */
};

static void part(void *p) {
  struct region *r = p;
  __tsan_acquire(&r->start);
  r->fn(r->data);
  __tsan_release(&r->end);
}

void GOMP_parallel(void (*fn)(void *), void *data, unsigned num_threads, unsigned flags) {
  static gomp_parallel_fn real;
  if (real == NULL) real = (gomp_parallel_fn) dlvsym(RTLD_NEXT, "GOMP_parallel", "GOMP_4.0");
  if (real == NULL) {
    fputs("gomp-edges: libgomp's GOMP_parallel was not found\n", stderr);
    abort();
  }
  struct region r = {fn, data, 0, 0};
  __tsan_release(&r.start);
  real(part, &r, num_threads, flags);
  __tsan_acquire(&r.end);
}
