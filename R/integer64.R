#' Convert document values to integer64
#'
#' `doc_integer64()` turns document values into [bit64::integer64] numbers,
#' which hold every numeric document kind exactly in 8 bytes: the compact
#' canonical form of a register's documents.
#'
#' Text is read by its ASCII digits: punctuation, spaces and other
#' characters are removed, so `"123.456.789-09"` becomes 12345678909. A text
#' that is not a number becomes `NA`: one with no digit, with a letter (an
#' alphanumeric CNPJ has no numeric form), with a letter or digit outside
#' ASCII (read as [doc_validar()] reads it), or with more digits than 64
#' bits hold. A factor is converted by its labels. A number is read as a
#' document number too: a negative, fractional or infinite one, or one of
#' 2^63 or more, becomes `NA`, with no warning.
#'
#' @inheritParams doc_validar
#' @return An `integer64` vector of `length(x)` that keeps `names(x)` and no
#'   other attribute. Missing values give `NA`.
#' @examples
#' doc_integer64(c("123.456.789-09", "12.345.678/0001-95", "", NA))
#' doc_integer64(12345678909)
#' doc_integer64(c(-5, 1.5, 1e20))
#' doc_integer64("12.ABC.345/01DE-35")
#' @concept convert and store
#' @export
doc_integer64 <- function(x, coluna = NULL) {
  coluna <- check_coluna(coluna, x, sys.call())
  if (is_arrow(x)) {
    return(arrow_by_column(x, coluna, converter_ra_, bit64::integer64(0), sys.call()))
  }
  y <- check_x(x)
  if (is.factor(y)) y <- as.character(y)
  if (inherits(y, "integer64")) {
    negative <- which(y < 0L)
    if (length(negative) > 0L) y[negative] <- NA
  } else if (is.double(y)) {
    y <- as.vector(y)  # bit64 has no method for a number marked with I()
    bad <- which(is.na(y) | !(y >= 0 & y < 2^63 & y == trunc(y)))
    if (length(bad) > 0L) y[bad] <- NA
  }
  with_names_of(converter_ra_(y), x)
}
