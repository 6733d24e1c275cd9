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
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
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
