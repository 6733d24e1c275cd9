#' Write document values in their canonical form
#'
#' `doc_normalizar()` writes every value of `x` as the bare text of the kind
#' `tipo`: exactly the kind's number of positions, digits only (and, for a
#' CNPJ, upper-case letters), with the leading zeros that a number or a
#' spreadsheet lost put back. Values written differently (formatted text,
#' bare text, a double, an `integer64`) become equal, so they can be
#' compared, counted and joined.
#'
#' A text is read like [doc_validar()] reads it: punctuation, spaces and
#' other characters are skipped, so `"012.345.678-90"` and `"01234567890"`
#' are the same CPF, and lower-case letters of a CNPJ are written in upper
#' case. The size of each kind is 11 for a CPF or PIS, 14 for a CNPJ, 12 for
#' a CEI and 15 for a CNS.
#'
#' `doc_normalizar()` does not judge check digits: a value with a wrong check
#' digit keeps its canonical form. Use [doc_validar()] for that.
#'
#' @inheritParams doc_validar
#' @return A character vector of `length(x)` that keeps `names(x)` and no
#'   other attribute. `NA` for a missing value and for a value that cannot
#'   be the kind: more digits (or letters) than the kind's size, a letter
#'   outside a CNPJ, a text with no digit at all, a negative, fractional or
#'   infinite number.
#' @seealso [doc_formatar()] for the usual mask of each kind.
#' @examples
#' doc_normalizar(c("012.345.678-90", "1234567890", " 012 345 678 90 ", NA))
#' doc_normalizar(1234567890)
#' doc_normalizar(bit64::as.integer64("1234567890"))
#' doc_normalizar(c("11.222.333/0001-81", "a1.b2c.3d4/0001-93"), tipo = "cnpj")
#' doc_normalizar(c("123.456.789-012", "12345678X", "-"))
#' @concept repair
#' @export
doc_normalizar <- function(x, tipo = "cpf") {
  tipo <- check_tipo(tipo)
  y <- check_x(x)
  size <- kind_size[[tipo]]
  out <- if (inherits(y, "integer64")) {
    pad_digits(as.character(y), size)
  } else if (is.double(y)) {
    normalize_double(as.double(y), size)
  } else {
    normalize_text(as.character(y), size, letters = tipo == "cnpj")
  }
  names(out) <- names(x)
  out
}

normalize_text <- function(x, size, letters) {
  # Only ASCII digits and letters count, byte by byte, as in the native
  # decoder: an accented letter is skipped like punctuation, whatever the
  # locale or the encoding of the text.
  s <- gsub("[^0-9A-Za-z]", "", x, perl = TRUE, useBytes = TRUE)
  bad <- !grepl("[0-9]", s, perl = TRUE)
  if (letters) {
    lower <- grepl("[a-z]", s, perl = TRUE)
    s[lower] <- chartr("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", s[lower])
  } else {
    bad <- bad | grepl("[A-Za-z]", s, perl = TRUE)
  }
  s[bad] <- NA_character_
  pad_digits(s, size)
}

normalize_double <- function(x, size) {
  ok <- !is.na(x) & x >= 0 & x < 10^size & x == trunc(x)
  out <- rep(NA_character_, length(x))
  # abs() turns a negative zero into zero, which "%f" would print with a sign.
  # Every whole number below 10^15 is exact in a double, so "%.0f" writes all
  # its digits, never in scientific notation.
  out[ok] <- sprintf("%0*.0f", size, abs(x[ok]))
  out
}

# Leading zeros up to `size`; NA for a missing text, a negative number (as
# `integer64` writes it) and a text longer than the kind.
pad_digits <- function(s, size) {
  n <- nchar(s, type = "bytes")
  s[is.na(s) | n > size | startsWith(s, "-")] <- NA_character_
  short <- !is.na(s) & n < size
  s[short] <- paste0(strrep("0", size - n[short]), s[short])
  s
}
