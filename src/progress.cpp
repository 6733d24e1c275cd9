#include "progress.h"

#include <R_ext/GraphicsEngine.h>
#include <cli/progress.h>

namespace {

// Whether a bar of this package is running: one call at a time runs on the
// main thread, so a flag is enough to keep inner loops from adding bars.
bool running = false;

// The bar's settings from the R function progress_config() (its words, in
// the session's language, and the call and kind it names), or R's NULL
// when no bar is to be shown. Asked only of a long call, so that a short
// one costs nothing.
SEXP config(bool known_total) {
  Rcpp::Environment ns = Rcpp::Environment::namespace_env("quintarel");
  Rcpp::Function progress_config = ns["progress_config"];
  return progress_config(known_total);
}

// cli's calls run R code that keeps the state of its bars, so they run with
// R's interrupts suspended, as a graphics device runs its own R code: an
// interrupt landing half-way through an update would leave that state
// inconsistent, and ending the bar afterwards would fail with an R error in
// place of the interrupt. An interrupt that comes meanwhile stays pending
// and is taken at the loop's next check. An R error in cli's code still
// jumps out: that jump is turned into a C++ exception, so that it unwinds
// the loop's frames (the release of a stream among them) instead of
// skipping their destructors.
class SuspendedInterrupts {
 public:
  SuspendedInterrupts() : before_(R_interrupts_suspended) { R_interrupts_suspended = TRUE; }
  SuspendedInterrupts(const SuspendedInterrupts&) = delete;
  SuspendedInterrupts& operator=(const SuspendedInterrupts&) = delete;
  ~SuspendedInterrupts() { R_interrupts_suspended = before_; }

 private:
  Rboolean before_;
};

template <class Call>
void cli_call(Call&& call) {
  SuspendedInterrupts suspended;
  Rcpp::unwindProtect([&]() -> SEXP {
    call();
    return R_NilValue;
  });
}

}  // namespace

Progress::Progress(double total) {
  if (running || !(ISNA(total) || total >= progress_threshold)) return;
  Rcpp::RObject settings = config(!ISNA(total));
  if (settings.isNULL()) return;
  cli_call([&]() { bar_ = cli_progress_bar(total, settings); });
  R_PreserveObject(bar_);
  running = true;
}

void Progress::tick(double done) {
  // The flag is cli's timer, in this file: an update costs nothing until due.
  if (CLI_SHOULD_TICK) cli_call([&]() { cli_progress_set(bar_, done); });
}

void Progress::finish() {
  if (bar_ == nullptr) return;
  SEXP bar = PROTECT(bar_);
  bar_ = nullptr;
  running = false;
  R_ReleaseObject(bar);
  cli_call([&]() { cli_progress_done(bar); });
  UNPROTECT(1);
}

// Reached with a bar only when finish() was not called: the bar is left to
// cli, and no R code runs while an exception may be on its way.
Progress::~Progress() {
  if (bar_ == nullptr) return;
  running = false;
  R_ReleaseObject(bar_);
}
