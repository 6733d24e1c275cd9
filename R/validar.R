#' Validate document numbers
#'
#' `doc_validar()` checks every value of `x` against the check digits of the
#' kind `tipo`.
#'
#' A value is read by its digits (and, for CNPJ, its letters): punctuation,
#' spaces and other characters are skipped, so `"111.444.777-35"` and
#' `"11144477735"` are the same CPF. A value shorter than the kind is read
#' with leading zeros, as a number that lost them. A value is invalid when a
#' check digit is wrong, and also when it is missing, longer than the kind,
#' holds a letter (except in a CNPJ), is a negative, fractional or infinite
#' number, has fewer than two digits or has all its digits equal.
#'
#' @param x Document values: a character vector (formatted or bare), a
#'   factor (read by its labels), a double, integer or [bit64::integer64]
#'   vector. A logical vector of `NA`s counts as missing values.
#' @param tipo Kind of document: `"cpf"`, `"cnpj"` (numeric or
#'   alphanumeric), `"pis"`, `"cei"` or `"cns"`, in any case.
#' @return A logical vector of `length(x)`, never `NA`: `TRUE` when every
#'   check digit of the value is right. It keeps `names(x)`.
#' @seealso [doc_diagnosticar()] to know which check failed.
#' @examples
#' doc_validar(c("111.444.777-35", "11144477735", "111.444.777-36", NA))
#' doc_validar(c(11144477735, 1234567890))
#' doc_validar(c("11.222.333/0001-81", "A1B2C3D4000193"), tipo = "cnpj")
#' doc_validar("120.30405.06-1", tipo = "PIS")
#' @concept validate
#' @export
doc_validar <- function(x, tipo = "cpf") {
  tipo <- check_tipo(tipo)
  y <- check_x(x)
  out <- valida_ra(y, tipo, FALSE)
  if (!is.null(names(x))) names(out) <- names(x)
  out
}

#' Diagnose document numbers
#'
#' `doc_diagnosticar()` checks every value like [doc_validar()] and also
#' says which check failed.
#'
#' @section Status codes:
#' | Code | Meaning |
#' |---|---|
#' | 0 | Valid: every check digit is right. |
#' | 1 | The first check failed: the first check digit of a CPF or CNPJ, the only check digit of a PIS or CEI, the weighted sum of a provisional CNS (first digit 7, 8 or 9). |
#' | 2 | The first check passed and the second failed: the second check digit of a CPF or CNPJ, or any of the last four positions of a definitive CNS. |
#' | 3 | Rejected before any check: missing, longer than the kind, a letter outside a CNPJ, a negative, fractional or infinite number, fewer than two digits, or all digits equal. |
#'
#' @inheritParams doc_validar
#' @return A data frame with `length(x)` rows, numbered from 1, and three
#'   columns: `dado`, `x` itself with its names (a factor stays a factor,
#'   text never becomes one; a matrix or array loses its dimensions);
#'   `resultado`, as [doc_validar()] gives it; `erros`, the integer status
#'   code (see Status codes), never `NA`. A missing value gives `FALSE` and 3.
#' @examples
#' doc_diagnosticar(c("111.444.777-35", "111.444.777-45", "111.444.777-36",
#'                    "111.111.111-11", NA))
#' doc_diagnosticar(c("11222333000181", "11222333000191"), tipo = "cnpj")
#' @concept validate
#' @export
doc_diagnosticar <- function(x, tipo = "cpf") {
  tipo <- check_tipo(tipo)
  y <- check_x(x)
  out <- valida_ra(y, tipo, TRUE)
  if (!is.null(names(x)) || !identical(y, x)) {
    # `dado` is `x` as given, names included, whatever form it was read in;
    # the rows keep their plain numbers.
    dado <- x
    if (!is.null(dim(dado))) dim(dado) <- NULL
    out <- structure(
      list(dado = dado, resultado = out[["resultado"]], erros = out[["erros"]]),
      row.names = c(NA_integer_, -length(x)), class = "data.frame"
    )
  }
  out
}
