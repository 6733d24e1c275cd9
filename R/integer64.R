#' Convert document values to integer64
#'
#' `doc_integer64()` turns document values into [bit64::integer64] numbers,
#' which hold every numeric document kind exactly in 8 bytes: the compact
#' canonical form of a register's documents.
#'
#' Text is read by its ASCII digits: separators (punctuation, spaces,
#' dashes: see the section "Separators" of [doc_validar()]) are removed, so
#' `"123.456.789-09"` becomes 12345678909. A text that is not a number
#' becomes `NA`: one with no digit, with a letter (an alphanumeric CNPJ has
#' no numeric form), with a character outside ASCII that is no separator
#' (read as [doc_validar()] reads it), or with more digits than 64
#' bits hold. A factor is converted by its labels. A number is read as a
#' document number too: a negative, fractional or infinite one, or one of
#' 2^63 or more, becomes `NA`, with no warning.
#'
#' A text holding a mask character (see [doc_validar()]) is no number
#' either. With `estrito = TRUE` a text with fewer digits than the kind's size
#' `tipo` also becomes `NA`; such a text goes through R strings on its way,
#' since the routine that makes the numbers does not know the kinds.
#'
#' @inheritParams doc_validar
#' @param x Document values: a character vector (formatted or bare), a
#'   factor (read by its labels), a double, integer or [bit64::integer64]
#'   vector, or Arrow data (see [quintarel-arrow]).
#' @param tipo `NULL` (the default), or the kind of the values, in any case:
#'   any kind of [quintarel-tipos] but `"ie"`. With `estrito = TRUE`, which
#'   needs it, a text is compared with its size. A certidão (32 digits) or a
#'   CNJ number (20) has no 64-bit form: with `tipo = "certidao"` or
#'   `"cnj"` every value gives `NA`.
#' @param estrito `FALSE` (the default) to convert every text by its digits;
#'   `TRUE` to give `NA` for a text with fewer digits than `tipo` has (see
#'   [doc_validar()]). Numbers are always converted.
#' @return An `integer64` vector of `length(x)` that keeps `names(x)` and no
#'   other attribute. Missing values give `NA`.
#' @seealso `r conventions_help`
#' @examples
#' doc_integer64(c("123.456.789-09", "12.345.678/0001-95", "", NA))
#' doc_integer64(12345678909)
#' doc_integer64(c(-5, 1.5, 1e20))
#' doc_integer64("12.ABC.345/01DE-35")
#' doc_integer64(c("1234567890", "01234567890"), tipo = "cpf", estrito = TRUE)
#' @concept convert and store
#' @export
doc_integer64 <- function(x, tipo = NULL, estrito = FALSE, coluna = NULL) {
  estrito <- check_flag(estrito, "estrito")
  tipo <- check_strict_kind(tipo, estrito)
  coluna <- check_coluna(coluna, x, sys.call())
  if (no_number_form(tipo)) {
    return(with_names_of(bit64::as.integer64(rep(NA_real_, values_length(x, coluna))), x))
  }
  if (is_arrow(x) && !estrito) {
    return(arrow_by_column(x, coluna, converter_ra_, bit64::integer64(0), sys.call()))
  }
  if (is_arrow(x)) {
    return(strict_arrow_integer64(arrow_reusable(x, sys.call(), coluna), tipo, sys.call()))
  }
  y <- check_x(x, sys.call())
  if (is.factor(y)) y <- as.character(y)
  short <- NULL
  if (estrito && is.character(y)) {
    # Read strictly, a text with fewer values than the kind is no number:
    # the routines say which texts are documents read so.
    read <- valida_ra(y, c(tipo, "canonical", "strict"), FALSE)$valid
    short <- which(!is.na(y) & !read)
  }
  out <- if (is.double(y)) doubles_integer64(y) else converter_ra_(document_numbers(y))
  if (length(short) > 0L) out[short] <- NA
  with_names_of(out, x)
}

# The number of values of `x`, checked as the routines read it.
values_length <- function(x, coluna, call = sys.call(-1)) {
  if (!is_arrow(x)) {
    return(length(check_x(x, call)))
  }
  length(arrow_by_column(x, coluna, function(v) valida_ra(v, "cpf", FALSE), logical(0), call))
}

# doc_integer64() of Arrow data read strictly: a text with fewer values
# than the kind is no number, as the routines read it; numbers are always
# converted.
strict_arrow_integer64 <- function(x, tipo, call) {
  out <- arrow_call(converter_ra_(x), call)
  if (!is.null(arrow_texts_only(x, call))) {
    out[!arrow_call(valida_ra(x, c(tipo, "canonical", "strict"), FALSE), call)$valid] <- NA
  }
  out
}

# Numbers as document numbers: a negative, fractional or infinite one, or
# one of 2^63 or more, is missing.
document_numbers <- function(y) {
  if (inherits(y, "integer64")) {
    negative <- which(y < 0L)
    if (length(negative) > 0L) y[negative] <- NA
  } else if (is.double(y)) {
    y <- as.vector(y)  # bit64 has no method for a number marked with I()
    bad <- which(is.na(y) | !(y >= 0 & y < 2^63 & y == trunc(y)))
    if (length(bad) > 0L) y[bad] <- NA
  }
  y
}

# The kind of a strict conversion: NULL is allowed only when not strict.
check_strict_kind <- function(tipo, estrito, call = sys.call(-1)) {
  if (is.null(tipo) && estrito) {
    quintarel_abort(
      gettext(
        "`tipo` must name a kind when `estrito = TRUE`: a text is read strictly against its size."
      ),
      "quintarel_error_tipo", call
    )
  }
  if (is.null(tipo)) tipo else check_tipo(tipo, call, accepted = identifiable_kinds)
}

# A certidão (32 digits) or a CNJ number (20) does not fit 64 bits.
no_number_form <- function(tipo) !is.null(tipo) && kind_size[[tipo]] > 18L
