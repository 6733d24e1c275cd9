#' Complete document bases with their check digits
#'
#' `doc_completar()` computes the check digits of every base in `x` and
#' returns the complete documents.
#'
#' A base is the document without its check digits: 9 digits for a CPF, 12
#' positions for a CNPJ (letters allowed), 10 digits for a PIS, 11 for a CEI
#' and 11 for a definitive CNS. It is read like [doc_validar()] reads a
#' value: punctuation is skipped and a shorter base gets leading zeros. A
#' longer value is cut to the base, so the check digits of a complete
#' document are computed again. Only definitive CNS (first digit 1 or 2) are
#' made from a base; any other CNS base gives `NA`.
#'
#' @inheritParams doc_validar
#' @return A new vector of `length(x)`, `x` itself left unchanged: text for
#'   character or factor `x` (upper-case letters, no punctuation, exactly
#'   the kind's size), double for double or integer `x`, `integer64` for
#'   `integer64` `x`. It keeps `names(x)`. A missing value stays missing; a
#'   value that cannot be a base (no digit, a letter outside a CNPJ, a
#'   negative, fractional or too long number) gives `NA`.
#' @examples
#' doc_completar(c("111.444.777", "123456789", "12345678", NA))
#' doc_completar(123456789)
#' doc_completar(c("11.222.333/0001", "A1B2C3D40001"), tipo = "cnpj")
#' doc_completar("10000000000", tipo = "cns")
#' @concept repair
#' @export
doc_completar <- function(x, tipo = "cpf") {
  tipo <- check_tipo(tipo)
  y <- check_x(x)
  if (is.factor(y)) y <- as.character(y)
  # The routine writes into the vector it is given: hand it a copy of its own.
  y <- y[]
  generate_digit(y, tipo)
  names(y) <- names(x)
  y
}
