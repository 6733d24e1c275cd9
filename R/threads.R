#' Threads used on large registers
#'
#' `doc_threads()` tells how many threads [doc_validar()],
#' [doc_diagnosticar()], [doc_integer64()] and [doc_completar()] (on
#' numbers) use, and sets it. The element loop of a call is spread over the
#' threads once the input has at least 10,000 elements; shorter inputs, and
#' the making of R strings (the text that [doc_completar()],
#' [doc_normalizar()] and [doc_formatar()] return), run on one thread. The
#' result of every function is the same, element by element, whatever the
#' number of threads.
#'
#' The default, set when the package is loaded, is half the logical cores
#' (at least 1), never more than the environment variables
#' `OMP_THREAD_LIMIT` and `QUINTAREL_THREADS` when they are set, and 2
#' during `R CMD check` (when `_R_CHECK_LIMIT_CORES_` is set), as CRAN asks.
#' A number set with `doc_threads()` holds until the session ends or it is
#' set again; it is capped by the logical cores and by `OMP_THREAD_LIMIT`.
#' Where the package was built by a compiler without OpenMP, everything runs
#' on one thread whatever the setting.
#'
#' [doc_validar_arquivos()] and [doc_limpar_arquivos()] with `mapa = NULL`
#' spread the files over forked workers of one thread each: as many as the
#' number given to `doc_threads()` in this session, and until one is given,
#' every logical core but one (within the same limits). Processes, each on
#' its own files, do not wait for one another as the threads of one loop
#' do (below), so they gain up to the cores.
#'
#' @section Why half the cores:
#' The element loop has no shared state to contend for (each thread reads
#' its own elements and writes its own runs of results), yet on a shared
#' machine more threads gain less: OpenMP ends every loop when its last
#' thread is done, so a thread that the system takes off its core for other
#' work holds back the whole call, and the more threads, the likelier that
#' is. On the 15-core machine the package is measured on, with other work on
#' it, validating a million CPFs gained 3.5 to 3.9 times on 4 threads and up
#' to 7.7 times on 8, but on 14 only 2 to 4 times, varying by a factor of two
#' from run to run (bench/README.md). Half the cores is where the gains were
#' still near the count of threads, and leaves the other half to the rest of
#' the machine. A file's reading is one thread's work, which threads do not
#' shorten; processes, each reading its own files, do.
#'
#' @param n `NULL` (the default) to only ask, or the number of threads to
#'   use: a single whole number, at least 1.
#' @return The number of threads in use: when `n` is `NULL`, visibly; when
#'   `n` is given, invisibly and as it was before the call, so that it can
#'   be restored (`old <- doc_threads(1); on.exit(doc_threads(old))`).
#' @seealso `r conventions_help`
#' @examples
#' doc_threads()
#' old <- doc_threads(1)
#' doc_validar(doc_gerar(10))
#' doc_threads(old)
#' @concept large registers
#' @export
doc_threads <- function(n = NULL) {
  if (is.null(n)) {
    return(the$threads)
  }
  if (!is_count(n, 1)) {
    quintarel_abort(gettext("`n` must be `NULL` or a single whole number, at least 1."),
                    "quintarel_error_n", sys.call())
  }
  old <- the$threads
  the$threads <- as.integer(min(n, thread_cap()))
  the$threads_set <- TRUE
  invisible(old)
}

# The package's state: the number of threads, read by the native routines.
the <- new.env(parent = emptyenv())

# The most threads a call may use: the logical cores and OMP_THREAD_LIMIT.
thread_cap <- function() {
  min(the$cores, env_threads("OMP_THREAD_LIMIT"))
}

# Half the logical cores, at least one, within the limits.
default_threads <- function() within_limits(the$cores %/% 2L)

# The forked workers of the file functions: the number the session gave
# doc_threads(), else every logical core but one, within the limits.
# Processes do not wait for one another as the threads of one loop do, so
# the reason for half the cores does not hold for them.
file_workers <- function() {
  if (isTRUE(the$threads_set)) the$threads else within_limits(the$cores - 1L)
}

# `n`, at least one, and no more than either variable nor, during R CMD
# check, 2.
within_limits <- function(n) {
  n <- min(n, env_threads("OMP_THREAD_LIMIT"), env_threads("QUINTAREL_THREADS"))
  check <- Sys.getenv("_R_CHECK_LIMIT_CORES_")
  if (nzchar(check) && !identical(tolower(check), "false")) n <- min(n, 2L)
  as.integer(max(1L, n))
}

# The logical cores, counted once: counting starts a process on some
# systems, and gives NA where it cannot.
count_cores <- function() {
  cores <- parallel::detectCores(logical = TRUE)
  if (is.na(cores) || cores < 1L) 1L else as.integer(cores)
}

# A whole number of threads from an environment variable; Inf when it is
# unset or not a positive whole number.
env_threads <- function(name) {
  value <- suppressWarnings(as.numeric(Sys.getenv(name)))
  if (is.na(value) || value < 1 || value != trunc(value)) Inf else value
}

.onLoad <- function(libname, pkgname) {
  the$cores <- count_cores()
  the$threads <- default_threads()
}

#' Progress bars on long work
#'
#' A call that reads an Arrow stream, or more than about 10^8 values, shows a
#' progress bar of the cli package while it works, in an interactive session
#' and once it has run for `getOption("cli.progress_show_after")` seconds (2
#' by default). The bar moves between chunks of about a million values, on
#' R's main thread, where the call also looks for an interrupt: Escape or
#' Ctrl-C stops the call as before, and ends the bar. A long double vector
#' given to [doc_integer64()] is converted a chunk of about four million
#' values at a time under the bar.
#'
#' The bar names the call and its kind (`doc_validar: CPF`), and writes its
#' counts whole, with thousands separators: `doc_validar: CPF: 36,000,000
#' values read (18,000,000 a second).` In a session in Portuguese its words
#' and separators are Portuguese (`36.000.000 valores lidos`).
#'
#' The bar follows cli's conventions: it is never shown in a session that
#' is not interactive, while knitr runs or under testthat (the option
#' `rlib_interactive`, `TRUE` or `FALSE`, overrides that judgement, as it
#' does for cli), and `options(cli.progress_show_after = Inf)` turns off the
#' bars of cli and of every package that uses it. To turn off quintarel's
#' alone, set `options(quintarel.progress = FALSE)`.
#'
#' @seealso `r conventions_help`
#' @examples
#' # No bar for this call, in any session.
#' old <- options(quintarel.progress = FALSE)
#' doc_validar(c("111.444.777-35", "111.444.777-36"))
#' options(old)
#' @name quintarel-progress
#' @concept large registers
NULL

# Asked by the native loops once per long call, on the main thread: the
# settings of its bar, or NULL when no bar may be shown. The bar names the
# call and the kind ("doc_validar: CPF"), and its words and the thousands
# separator of its counts follow the session's language. The counts are
# written by base R's formatC() inside cli's format, with the separator
# written into it, so that no function of this package is looked up there.
progress_config <- function(known_total) {
  if (!progress_shown()) {
    return(NULL)
  }
  # TRANSLATORS: the thousands separator of the counts of a progress bar.
  mark <- gettext(",")
  # No decimals are written; formatC() only wants the two marks to differ.
  decimal <- if (mark == ".") "," else "."
  number <- function(what) {
    sprintf(paste0("{base::formatC(if (base::is.finite(%1$s)) %1$s else 0, format = \"f\", ",
                   "digits = 0, big.mark = \"%2$s\", decimal.mark = \"%3$s\")}"),
            what, mark, decimal)
  }
  label <- progress_label()
  format <- if (known_total) {
    paste("{cli::pb_spin} {cli::pb_percent}",
          gettextf("%s: %s of %s values, %s left.", label, number("cli::pb_current"),
                   number("cli::pb_total"), "{cli::pb_eta}"))
  } else {
    paste("{cli::pb_spin}",
          gettextf("%s: %s values read (%s a second).", label, number("cli::pb_current"),
                   number("cli::pb_rate_raw")))
  }
  list(name = label, format = format)
}

# The call that runs the long loop, as the user wrote it (the outermost
# function of this package on the stack), and its kind.
progress_label <- function() {
  ns <- topenv()
  exports <- getNamespaceExports(ns)
  for (i in seq_len(sys.nframe())) {
    f <- sys.function(i)
    if (!identical(environment(f), ns)) next
    name <- Find(function(e) identical(get(e, envir = ns), f), exports)
    if (is.null(name)) next
    tipo <- get0("tipo", envir = sys.frame(i), inherits = FALSE)
    if (!is.character(tipo) || length(tipo) != 1L || is.na(tipo)) {
      return(name)
    }
    return(paste0(name, ": ", kind_label(tipo)))
  }
  "quintarel"
}

# Calls this long get a bar, as in src/progress.h.
progress_threshold <- 1e8

# Double vectors become integer64 in R (document_numbers(), then bit64), not
# in a native loop: a long one is converted a chunk at a time, under the
# same bar as the native loops. A shorter one, or one with no bar to show,
# is converted whole.
doubles_integer64 <- function(y, chunk = 2^22, threshold = progress_threshold) {
  n <- length(y)
  config <- if (n >= threshold) progress_config(TRUE)
  if (is.null(config)) {
    return(converter_ra_(document_numbers(y)))
  }
  # The cells are filled as plain doubles: integer64's `[<-` would copy the
  # whole vector for every chunk.
  out <- double(n)
  bar <- cli::cli_progress_bar(name = config$name, format = config$format, total = n,
                               .envir = environment())
  for (from in seq(1, n, by = chunk)) {
    to <- min(n, from + chunk - 1)
    out[from:to] <- unclass(converter_ra_(document_numbers(y[from:to])))
    cli::cli_progress_update(set = to, id = bar, .envir = environment())
  }
  cli::cli_progress_done(id = bar, .envir = environment())
  class(out) <- "integer64"
  out
}

# A kind as people write it: the acronym in capitals, or the word.
kind_label <- function(tipo) {
  switch(tolower(tipo), titulo = "t\u00edtulo", certidao = "certid\u00e3o", toupper(tipo))
}

# Whether a long call's bar may be shown. cli decides when, and how.
progress_shown <- function() {
  if (identical(getOption("quintarel.progress"), FALSE)) {
    return(FALSE)
  }
  forced <- getOption("rlib_interactive")
  if (isTRUE(forced) || identical(forced, FALSE)) {
    return(isTRUE(forced))
  }
  interactive() &&
    !identical(tolower(getOption("knitr.in.progress", "false")), "true") &&
    !identical(tolower(getOption("rstudio.notebook.executing", "false")), "true") &&
    !identical(Sys.getenv("TESTTHAT"), "true")
}
