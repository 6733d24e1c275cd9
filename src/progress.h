#ifndef QUINTAREL_PROGRESS_H
#define QUINTAREL_PROGRESS_H

#include <Rcpp.h>

// Calls this long get a progress bar: shorter ones end before cli would
// show it (two seconds, by default).
const double progress_threshold = 1e8;

// A progress bar of the cli package for one long call: a stream (whose
// total is not known: NA_REAL) or at least progress_threshold values. It is
// made and moved on the main thread, between chunks, and shows only where
// the R function progress_config() gives its settings; cli then shows it after
// getOption("cli.progress_show_after") seconds. A call inside one that
// already has a bar adds none. finish() ends it; a call that ends by an
// error or an interrupt calls it too, before the exception goes on.
class Progress {
 public:
  explicit Progress(double total);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  void set(double done) {
    if (bar_ != nullptr) tick(done);
  }
  void finish();

 private:
  void tick(double done);
  SEXP bar_ = nullptr;
};

// Runs work(progress) with a bar for `total` values, finishing the bar
// however work ends.
template <class Work>
auto with_progress(double total, Work&& work) -> decltype(work(std::declval<Progress&>())) {
  Progress progress(total);
  try {
    return work(progress);
  } catch (...) {
    progress.finish();
    throw;
  }
}

#endif  // QUINTAREL_PROGRESS_H
