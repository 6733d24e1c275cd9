#' The fiscal region of a CPF
#'
#' `doc_regiao_fiscal()` gives, for every valid CPF of `x`, the states of the
#' fiscal region of the Receita Federal that issued it. The ninth digit of a
#' CPF, the last one before its check digits, names the region:
#'
#' | Ninth digit | States |
#' |---|---|
#' | 1 | DF, GO, MS, MT, TO |
#' | 2 | AC, AM, AP, PA, RO, RR |
#' | 3 | CE, MA, PI |
#' | 4 | AL, PB, PE, RN |
#' | 5 | BA, SE |
#' | 6 | MG |
#' | 7 | ES, RJ |
#' | 8 | SP |
#' | 9 | PR, SC |
#' | 0 | RS |
#'
#' The region is where the CPF was first registered, not where its holder
#' lives now. A CPF published masked, `"***.444.777-**"` (or `"***444777**"`,
#' as [doc_anonimizar()] reads it), keeps its ninth digit in view, and gets
#' the region of that digit although it cannot be checked; any other text
#' with a mask character is no CPF and gives `NA`.
#' `doc_gerar(n, "cpf", uf = "SP")` draws CPFs of the region that holds a
#' state.
#'
#' @inheritParams doc_validar
#' @param x CPF values in any form [doc_validar()] reads: a character vector
#'   (formatted or bare), a factor, a double, integer or [bit64::integer64]
#'   vector, or Arrow data (see [quintarel-arrow]), read by the routines
#'   without R strings, so that an Arrow text and the R text of the same
#'   bytes get the same region.
#' @return A character vector of `length(x)` that keeps `names(x)`: the
#'   region's state abbreviations in alphabetical order, separated by `/`,
#'   such as `"ES/RJ"`. `NA` for a missing value and for every value that is
#'   neither a valid CPF nor a CPF in its published mask.
#' @seealso `r conventions_help`
#' @examples
#' doc_regiao_fiscal(c("111.444.777-35", "12345678909", "111.444.777-36", NA))
#' doc_regiao_fiscal(c(sp = 12345678810, rs = 1234567032))
#' doc_regiao_fiscal(c("***.444.777-**", "###.444.777-##"))
#' @concept fiscal region
#' @export
doc_regiao_fiscal <- function(x, estrito = FALSE, coluna = NULL) {
  estrito <- check_estrito_of(estrito, "cpf")
  x <- arrow_reusable(x, sys.call(), check_coluna(coluna, x, sys.call()))
  # A valid CPF and a text in the published mask are both answered in the
  # published mask, whose 11th character is the ninth digit, in view.
  options <- text_reading("cpf", estrito, valid = TRUE, mask = published_mask_of("cpf"),
                          more = "published")
  with_names_of(fiscal_regions[block_digits(x, options, 11L, sys.call()) + 1L], x)
}

# The number written by the characters `at` of every answer of the block of
# `x` for the reading options `options`, NA where there is no answer.
block_digits <- function(x, options, at, call) {
  b <- routine_block(x, options, call)
  out <- rep(NA_integer_, length(b$valid))
  out[b$valid] <- as.integer(block_number(b, at))
  out
}

# States of each fiscal region, by the ninth digit of the CPF, 0 first.
fiscal_regions <- c(
  "RS", "DF/GO/MS/MT/TO", "AC/AM/AP/PA/RO/RR", "CE/MA/PI", "AL/PB/PE/RN", "BA/SE", "MG",
  "ES/RJ", "SP", "PR/SC"
)

# The ninth CPF digit of the region that holds each of the 27 states.
region_digit <- local({
  states <- strsplit(fiscal_regions, "/", fixed = TRUE)
  digits <- rep(0:9, lengths(states))
  names(digits) <- unlist(states)
  digits[order(names(digits))]
})

# A state is its two-letter abbreviation, in any case.
check_uf <- function(uf, call = sys.call(-1)) {
  if (!is.character(uf) || length(uf) != 1L ||
      !names_in(uf, "^[A-Za-z]{2}$", names(region_digit), toupper)) {
    quintarel_abort(
      gettext("`uf` must be `NULL` or the abbreviation of one of the 27 states, such as \"SP\"."),
      "quintarel_error_uf", call
    )
  }
  toupper(uf)
}

#' The state of a título de eleitor
#'
#' `doc_uf_titulo()` gives, for every valid título de eleitor of `x`, the
#' state it was issued in: the two digits before the check digits are the
#' state's code (01 SP, 02 MG, 03 RJ, ... 27 TO), and 28 is for voters
#' abroad, given as `"ZZ"`, the code the electoral courts use.
#'
#' A function of its own rather than an argument of [doc_regiao_fiscal()]:
#' a título names one state, where the state issued it; a CPF names a fiscal
#' region of several states, where it was first registered. The two answers
#' mean different things and are not one column.
#'
#' @param x Título values in any form [doc_validar()] reads: a character
#'   vector (formatted or bare), a factor, a double, integer or
#'   [bit64::integer64] vector, or Arrow data (see [quintarel-arrow]), read
#'   by the routines without R strings.
#' @inheritParams doc_validar
#' @return A character vector of `length(x)` that keeps `names(x)`: the
#'   state's abbreviation, `"ZZ"` for abroad. `NA` for a missing value and
#'   for every value that is not a valid título.
#' @seealso `r conventions_help`
#' @examples
#' doc_uf_titulo(c("1023 8501 06 71", "905929810116", "102385010672", NA))
#' doc_uf_titulo(c(mg = 4356870906))
#' @concept fiscal region
#' @export
doc_uf_titulo <- function(x, coluna = NULL) {
  x <- arrow_reusable(x, sys.call(), check_coluna(coluna, x, sys.call()))
  # The state's code is the 9th and 10th digits of the canonical título.
  code <- block_digits(x, text_reading("titulo", valid = TRUE), 9:10, sys.call())
  with_names_of(titulo_states[code], x)
}
