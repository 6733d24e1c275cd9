#' Convert document values to integer64
#'
#' `doc_integer64()` turns document values into [bit64::integer64] numbers,
#' which hold every document kind exactly in 8 bytes.
#'
#' Text is read by its ASCII digits: punctuation, spaces and other
#' characters are removed, so `"123.456.789-09"` becomes 12345678909. A text
#' that is not a number becomes `NA`: one with no digit, with a letter (an
#' alphanumeric CNPJ has no numeric form) or with more digits than 64 bits
#' hold. A factor is converted by its labels; doubles, integers and
#' `integer64` go to [bit64::as.integer64()].
#'
#' @param x Document values: a character vector (formatted or bare), a
#'   factor, a double, integer or `integer64` vector.
#' @return An `integer64` vector of `length(x)`. Text input gives a vector
#'   without names or other attributes; numeric input keeps what
#'   [bit64::as.integer64()] keeps. Missing values give `NA`.
#' @examples
#' doc_integer64(c("123.456.789-09", "12.345.678/0001-95", "", NA))
#' doc_integer64(12345678909)
#' doc_integer64("12.ABC.345/01DE-35")
#' @concept convert and store
#' @export
doc_integer64 <- function(x) {
  y <- check_x(x)
  if (is.factor(y)) y <- as.character(y)
  converter_ra_(y)
}
