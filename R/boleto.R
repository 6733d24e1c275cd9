#' Split boletos into their fields
#'
#' `doc_boleto_partes()` splits every valid boleto of `x` (see
#' [quintarel-tipos], `tipo = "boleto"`) into its fields, read from its
#' barcode: a line (linha digitável) is read as the barcode it was typed
#' from.
#'
#' A bank boleto's barcode holds the bank's code, the currency (9 for the
#' real), the general check digit, the due-date factor, the amount in
#' centavos and the free field of 25 digits that the bank fills as it
#' pleases. An arrecadação boleto (utilities, taxes, fines: first digit 8)
#' holds its segment (1 prefeituras, 2 sanitation, 3 energy and gas, 4
#' telecommunications, 5 government bodies, 6 carnês and others, 7 traffic
#' fines, 9 the bank's own use), the value identifier, the general check
#' digit, the amount (or a reference value, identifiers 7 and 9) and 29
#' digits of the company and its free field.
#'
#' @section Due date:
#' The due-date factor counts days: factor 1000 was 3 July 2000, and
#' factor 9999 fell on 21 February 2025. FEBRABAN then started the factor
#' again at 1000, on 22 February 2025, so a factor names two dates 9000
#' days apart (7586 is 15 July 2018 and 6 March 2043). `doc_boleto_partes()`
#' gives the one nearer to `referencia`, the processing date, as the banks
#' read it: with the default, today, a boleto due in 2018 is read as such
#' until 2030. A factor of 0000 means no due date (`NA`). An arrecadação
#' boleto carries no factor.
#'
#' @param x Boletos: a character vector of barcodes (44 digits) or lines
#'   (47 digits for a bank boleto, 48 for an arrecadação one), formatted or
#'   bare; a factor; or Arrow text (an array, a stream, a record batch of
#'   one column). Every form is read by the validation routines, which
#'   write each valid boleto's barcode; the fields are cut out of those
#'   bytes, and Arrow input makes no R string but the answer's.
#' @param referencia The processing date, a single `Date`: each due-date
#'   factor is read in the cycle whose date is nearer to it (see Due date).
#' @return A data frame with `length(x)` rows, in the order of `x` and
#'   numbered from 1, and the columns `tipo` (`"bancario"` or
#'   `"arrecadacao"`), `banco` (the bank's 3 digits, as text), `segmento`
#'   (the segment digit, as text), `moeda` (the currency digit, as text),
#'   `vencimento` (a `Date`), `valor` (numeric, in reais), `campo_livre`
#'   (as text) and `barras` (the 44-digit barcode). `banco` and `moeda` are
#'   `NA` for an arrecadação boleto, `segmento` for a bank one. Every column
#'   of a row is `NA` when the value is missing or not a valid boleto.
#' @seealso [doc_normalizar()] writes the barcode of a line,
#'   [doc_formatar()] the line of a barcode.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_boleto_partes(c(
#'   "00190.00009 01149.718601 68524.522114 6 75860000102656",
#'   "84610000000-5 24610029110-2 00546033900-4 69589506108-0",
#'   "00196758600001026560000001149718606852452211",
#'   "00190.00009 01149.718601 68524.522114 7 75860000102656"
#' ), referencia = as.Date("2018-07-01"))
#' @concept fiscal keys
#' @export
doc_boleto_partes <- function(x, referencia = Sys.Date()) {
  referencia <- check_referencia(referencia)
  b <- canonical_block(x, c("boleto", "valid"), sys.call())
  ok <- b$valid
  n <- length(ok)
  first <- block_values(b, 1L)
  bank <- first != 8L
  on_bank <- ok
  on_bank[ok] <- bank
  on_collection <- ok & !on_bank
  factor <- block_number(b, 6:9)[bank]
  due <- due_date(ifelse(factor > 0, factor, NA_real_), referencia)
  vencimento <- structure(rep(NA_real_, n), class = "Date")
  vencimento[on_bank] <- due
  valor <- rep(NA_real_, n)
  valor[ok] <- ifelse(bank, block_number(b, 10:19), block_number(b, 5:15)) / 100
  campo_livre <- block_part(b, 20:44, bank)
  campo_livre[on_collection] <- block_part(b, 16:44, !bank)[on_collection]
  structure(
    list(
      tipo = c("bancario", "arrecadacao")[ifelse(ok, 1L + on_collection, NA_integer_)],
      banco = block_part(b, 1:3, bank),
      segmento = block_part(b, 2L, !bank),
      moeda = block_part(b, 4L, bank),
      vencimento = vencimento,
      valor = valor,
      campo_livre = campo_livre,
      barras = block_strings(b)
    ),
    row.names = c(NA_integer_, -n), class = "data.frame"
  )
}

# The canonical block of `tipo` (the kind name and any further reading
# options) for `x`, any input form: the routine writes the canonical text of
# every value, and the fields are read from its bytes.
canonical_block <- function(x, tipo, call) {
  options <- c(tipo[[1L]], "canonical", tipo[-1L])
  if (is_arrow(x)) {
    return(arrow_call(valida_ra(arrow_reusable(x, call), options, FALSE), call))
  }
  valida_ra(check_x(x, call), options, FALSE)
}

# The values at position `j` of every answer of a block of one width, a
# character's code minus 48 (a digit is itself).
block_values <- function(b, j) as.integer(b$bytes[j, ]) - 48L

# The numbers that the digits at positions `j` of every answer write, as
# doubles (exact up to 15 digits).
block_number <- function(b, j) {
  out <- numeric(NCOL(b$bytes))
  for (k in j) out <- out * 10 + block_values(b, k)
  out
}

# The positions `j` of the answers `keep` (a logical over the answers) of a
# block of one width, as a block of their own over the same elements: the
# elements of the other answers have none.
block_rows <- function(b, j, keep) {
  valid <- b$valid
  valid[valid] <- keep
  text_block(valid, b$bytes[j, keep, drop = FALSE], length(j))
}

# The same as text, NA for no answer.
block_part <- function(b, j, keep) block_strings(block_rows(b, j, keep))

check_referencia <- function(referencia, call = sys.call(-1)) {
  if (!inherits(referencia, "Date") || length(referencia) != 1L || is.na(referencia)) {
    quintarel_abort(gettext("`referencia` must be a single `Date`, such as `Sys.Date()`."),
                    "quintarel_error_referencia", call)
  }
  referencia
}

# The due date of each factor, in the cycle of 9000 days nearer to
# `referencia`: the first counts from 7 October 1997, the second, from the
# restart of 22 February 2025 (factor 1000), from 29 May 2022.
due_date <- function(factor, referencia) {
  first <- as.Date("1997-10-07") + factor
  second <- as.Date("2022-05-29") + factor
  near_second <- abs(as.numeric(second - referencia)) < abs(as.numeric(first - referencia))
  out <- first
  pick <- which(near_second)
  out[pick] <- second[pick]
  out
}

# The texts of the rows of a matrix of characters, column by column.
rows_text <- function(chars) do.call(paste0, lapply(seq_len(ncol(chars)), function(j) chars[, j]))

# Modulo 10 of each row, weights 2, 1, 2, 1... from the right and the
# digits of each product added.
mod10_rows <- function(m) {
  w <- rev(rep_len(c(2L, 1L), ncol(m)))
  p <- m * rep(w, each = nrow(m))
  (10L - rowSums(p %/% 10L + p %% 10L) %% 10L) %% 10L
}

# The weighted sum of each row, weights 2 to 9 from the right.
mod11_sums <- function(m) drop(m %*% rev(rep_len(2:9, ncol(m))))

# 11 minus the remainder, remainders 0 and 1 giving 0.
std11_rows <- function(m) {
  r <- mod11_sums(m) %% 11
  ifelse(r < 2, 0L, 11L - r)
}

# `n` boletos, as barcodes: bank and arrecadação boletos at random, each
# with its general check digit computed. A bank boleto has the currency 9,
# a due-date factor from 1000 to 9999 and an amount below a million reais;
# an arrecadação boleto a segment other than 8, a value identifier from 6
# to 9 and an amount below 100,000 reais.
draw_boletos <- function(n) {
  digits <- function(k) matrix(sample.int(10L, n * k, replace = TRUE) - 1L, nrow = n)
  bank <- stats::runif(n) < 0.5
  m <- digits(44L)
  first <- c(0:7, 9L)
  m[bank, 1L] <- first[sample.int(9L, sum(bank), replace = TRUE)]
  m[bank, 4L] <- 9L
  m[bank, 6L] <- sample.int(9L, sum(bank), replace = TRUE)
  m[bank, 10:11] <- 0L
  m[!bank, 1L] <- 8L
  segments <- c(1:7, 9L)
  m[!bank, 2L] <- segments[sample.int(8L, sum(!bank), replace = TRUE)]
  m[!bank, 3L] <- 5L + sample.int(4L, sum(!bank), replace = TRUE)
  m[!bank, 5:8] <- 0L
  if (any(bank)) {
    r <- mod11_sums(m[bank, -5L, drop = FALSE]) %% 11
    m[bank, 5L] <- ifelse(r < 2, 1L, 11L - r)
  }
  if (any(!bank)) {
    rest <- m[!bank, -4L, drop = FALSE]
    m[!bank, 4L] <- ifelse(m[!bank, 3L] %in% c(6L, 7L), mod10_rows(rest), std11_rows(rest))
  }
  rows_text(matrix(as.character(m), nrow = n))
}
