#' Tell which kind of document each value is
#'
#' `doc_identificar()` gives, for every value of `x`, the first kind of
#' `tipos` under which it is valid (see [doc_validar()]). Public registers
#' often hold persons and companies in a single "CPF/CNPJ" column; the
#' default `tipos` sorts such a column out.
#'
#' The order of `tipos` decides when a value is valid under more than one
#' kind. A CPF and a PIS both have 11 digits, and about one valid CPF in
#' nine also has a valid PIS check digit, so
#' `tipos = c("cpf", "pis")` and `tipos = c("pis", "cpf")` can name the same
#' value differently. A value shorter than a kind is read with leading zeros,
#' as a number that lost them, so a short value, such as a CPF written as a
#' number that lost its zeros, can be valid under several kinds too. Every
#' value is validated once for each kind of `tipos` at most.
#'
#' @inheritParams doc_validar
#' @param tipos Kinds to try, in order: one or more of the kinds of
#'   [quintarel-tipos] but `"ie"`, whose rule is its state's, in any case. A
#'   kind named twice counts once, where it first appears.
#' @param estrito `FALSE` (the default) to read a text shorter than a kind
#'   with leading zeros; `TRUE` to try each kind only on texts of its full
#'   size (see [doc_validar()]). Numbers are always widened.
#' @return A character vector of `length(x)` that keeps `names(x)`: the
#'   kind, in lower case, first in `tipos` under which the value is valid.
#'   `NA` for a missing value and for a value valid under none of `tipos`.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_identificar(c("111.444.777-35", "11.222.333/0001-81", "A1B2C3D4000193",
#'                   "111.444.777-36", NA))
#' # A CPF that is also a valid PIS: the order of `tipos` decides.
#' doc_identificar("836.151.594-11", tipos = c("cpf", "pis"))
#' doc_identificar("836.151.594-11", tipos = c("pis", "cpf"))
#' doc_identificar(c(11144477735, 120304050615), tipos = c("cpf", "cei"))
#' # A short text is a CPF read with its zeros, or nothing read strictly.
#' doc_identificar(c("1234567890", "01234567890"), estrito = TRUE)
#' @concept validate
#' @export
doc_identificar <- function(x, tipos = c("cpf", "cnpj"), estrito = FALSE, coluna = NULL) {
  tipos <- check_tipos(tipos)
  estrito <- check_flag(estrito, "estrito")
  x <- arrow_reusable(x, sys.call(), check_coluna(coluna, x, sys.call()))
  call <- sys.call()
  # Arrow input stays Arrow: each pass reads it from its buffers.
  y <- if (is_arrow(x)) x else check_x(x)
  out <- NULL
  for (k in tipos) {
    valid <- arrow_call(doc_validar(y, k, estrito = estrito), call)
    if (is.null(out)) out <- rep(NA_character_, length(valid))
    out[is.na(out) & valid] <- k
    if (!anyNA(out)) break
  }
  with_names_of(out, x)
}

# The kinds `tipos` names, as the routines know them; a name that is none
# of them is an error that offers the closest names.
check_tipos <- function(tipos, call = sys.call(-1)) {
  named <- if (is.character(tipos)) vapply(tipos, kind_name, "", USE.NAMES = FALSE)
  if (length(named) == 0L || !all(named %in% identifiable_kinds)) {
    wrong <- tipos[!named %in% identifiable_kinds]
    quintarel_abort(
      paste(c(gettextf(
        "`tipos` must name one or more of %s.",
        paste0('"', identifiable_kinds, '"', collapse = ", ")
      ), if (length(wrong)) did_you_mean(wrong[[1L]], identifiable_kinds)), collapse = " "),
      "quintarel_error_tipos", call
    )
  }
  unique(named)
}
