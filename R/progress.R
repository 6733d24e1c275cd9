#' Progress bars on long work
#'
#' A call that reads an Arrow stream, or more than about 10^8 values, shows a
#' progress bar of the cli package while it works, in an interactive session
#' and once it has run for `getOption("cli.progress_show_after")` seconds (2
#' by default). The bar moves between chunks of about a million values, on
#' R's main thread, where the call also looks for an interrupt: Escape or
#' Ctrl-C stops the call as before, and ends the bar.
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

# Asked by the native loops once per long call, on the main thread: whether
# its bar may be shown. cli decides when, and how.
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
