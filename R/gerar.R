#' Generate random valid document numbers
#'
#' `doc_gerar()` draws `n` random bases of the kind `tipo` and completes them
#' with their check digits with [doc_completar()], so every value it gives
#' passes [doc_validar()]. It is meant for test data and examples: the
#' numbers are made up and may belong to a real person or company.
#'
#' The bases are drawn with R's random number generator, so [set.seed()]
#' reproduces them. Every position of the base is drawn uniformly; a number
#' that [doc_validar()] rejects although its check digits are right, one
#' with all its digits equal such as `111.111.111-11`, is drawn again.
#'
#' A CNS is always a definitive number: its first digit is 1 or 2. With
#' `alfanumerico = TRUE` a CNPJ has its twelve base positions drawn from
#' the digits and the upper-case letters A to Z, with at least one letter
#' in each; its two check digits are digits, as always. The alphanumeric
#' form exists only for a CNPJ: `alfanumerico = TRUE` with any other `tipo`
#' is an error.
#'
#' With `uf`, every CPF belongs to the fiscal region that holds that state
#' (see [doc_regiao_fiscal()]): its ninth digit is the region's, and the
#' eight before it are drawn uniformly; every título carries the code of that
#' state (see [doc_uf_titulo()]). Without it a título has any state code,
#' abroad included. Only a CPF, a título, an Inscrição Estadual, an access
#' key and a municipality code name a state: `uf` with any other `tipo` is
#' an error. With `uf = NULL` the draw is the same as
#' without the argument, for the same seed. A certidão or a CNJ number is
#' drawn digit by digit, as text.
#'
#' An access key (`"chave_acesso"`) is drawn field by field: a state (the
#' one of `uf`, if given), a month from 2006 to 2025, an emitter that is a
#' valid CNPJ (alphanumeric with `alfanumerico = TRUE`; among numeric ones,
#' one in ten is a CPF after three zeros), a model and an emission type of
#' it, and the series, number and code at random. A municipality code has
#' the state code of `uf`, if given. A boleto is a bank or an arrecadação
#' boleto at random, as its barcode (its line with `formatado = TRUE`).
#'
#' @param n Number of documents: a single non-negative whole number.
#' @inheritParams doc_validar
#' @param formatado `TRUE` to write the documents in the mask of the kind
#'   (see [doc_formatar()]), `FALSE` (the default) for bare text.
#' @param alfanumerico `TRUE` for alphanumeric CNPJ (letters in the base
#'   positions), `FALSE` (the default) for numeric documents.
#' @param arrow `TRUE` to return the documents as an Arrow string array (a
#'   `nanoarrow_array`) written straight from the numbers, without making R
#'   strings, so that millions of documents for tests and benchmarks take
#'   seconds; `FALSE` (the default) for a character vector. For the same
#'   seed both give the same documents. Alphanumeric CNPJ are made as R
#'   strings first either way.
#' @param uf `NULL` (the default) for CPFs of any region, or the
#'   abbreviation of one of the 27 states, in any case (`"SP"`, `"sp"`), for
#'   CPFs of the fiscal region that holds it, títulos, access keys or
#'   municipality codes of that state. For
#'   `tipo = "ie"` it is required: the state whose rule the numbers follow.
#' @return A character vector of `n` valid documents (or, with `arrow =
#'   TRUE`, an Arrow string array of them), without names and never `NA`:
#'   bare text of exactly the kind's size, or the mask of the kind when
#'   `formatado = TRUE`.
#' @seealso `r conventions_help`
#' @examples
#' set.seed(1)
#' doc_gerar(3)
#' doc_gerar(2, tipo = "cnpj", formatado = TRUE)
#' doc_gerar(2, tipo = "cnpj", alfanumerico = TRUE)
#' doc_gerar(2, tipo = "cns", formatado = TRUE)
#' doc_validar(doc_gerar(5, tipo = "pis"), tipo = "pis")
#' doc_gerar(3, formatado = TRUE, arrow = TRUE)
#' doc_regiao_fiscal(doc_gerar(3, uf = "RJ"))
#' doc_gerar(2, tipo = "titulo", uf = "MG", formatado = TRUE)
#' doc_gerar(1, tipo = "cnj", formatado = TRUE)
#' doc_gerar(2, tipo = "ie", uf = "SP", formatado = TRUE)
#' @concept generate
#' @export
doc_gerar <- function(n, tipo = "cpf", formatado = FALSE, alfanumerico = FALSE,
                      arrow = FALSE, uf = NULL) {
  n <- check_n(n)
  tipo <- check_tipo(tipo)
  formatado <- check_flag(formatado, "formatado")
  alfanumerico <- check_flag(alfanumerico, "alfanumerico")
  arrow <- check_flag(arrow, "arrow")
  if (alfanumerico && !kind_letters[[tipo]]) {
    quintarel_abort(
      gettextf(
        '`alfanumerico = TRUE` needs `tipo = "cnpj"`, not "%s": only a CNPJ has letters.',
        tipo
      ),
      "quintarel_error_alfanumerico", sys.call()
    )
  }
  # The kinds drawn field by field: an IE for its state, and the fiscal keys
  # (R/chaves.R).
  if (kind_draw[[tipo]] %in% c("ie", "chave", "municipio", "boleto")) {
    return(draw_fiscal(n, tipo, uf, alfanumerico, formatado, arrow, sys.call()))
  }
  draw <- if (alfanumerico) draw_alphanumeric else draw_base
  if (!is.null(uf)) draw <- draw_of_state(tipo, uf, sys.call())
  drawn_texts(draw_valid(n, tipo, draw, letters = alfanumerico), tipo,
              if (formatado) mask_of(tipo), arrow)
}

# The documents drawn, as the routines write them for the kind name `kind`:
# bare, or in `mask`; as R strings or, with `arrow`, as an Arrow string
# array made without one R string.
drawn_texts <- function(x, kind, mask, arrow) {
  b <- valida_ra(x, text_reading(kind, mask = mask), FALSE)
  if (arrow) block_array(b) else block_strings(b)
}

# `n` documents completed from bases made by `draw(n, tipo)`: numbers, or
# canonical texts when `letters` is TRUE. Draws that fail are drawn again: a
# number with all its digits equal, which validation rejects, and, when
# `letters` is TRUE, a base without a letter. Both are rare, so the loop
# almost always ends after one pass.
draw_valid <- function(n, tipo, draw, letters, uf = NULL) {
  out <- if (letters) character(n) else double(n)
  todo <- seq_len(n)
  while (length(todo) > 0L) {
    docs <- doc_completar(draw(length(todo), tipo), tipo, uf = uf)
    ok <- doc_validar(docs, tipo, uf = uf)
    # A CNPJ with a letter has no number.
    if (letters) ok <- ok & is.na(converter_ra_(docs))
    out[todo[ok]] <- docs[ok]
    todo <- todo[!ok]
  }
  out
}

# A numeric base is drawn as one whole number, uniform over all bases of the
# kind: the same distribution as drawing each digit, and far fewer strings
# to build. Completion and the canonical form then work on numbers. A base
# too long for an exact double is drawn as text, digit by digit.
draw_base <- function(n, tipo) {
  width <- kind_base_size[[tipo]]
  switch(kind_draw[[tipo]],
    # Only a definitive CNS, first digit 1 or 2, is made from a base.
    cns = sample.int(2L, n, replace = TRUE) * 10^(width - 1L) +
      (sample.int(10^(width - 1L), n, replace = TRUE) - 1),
    titulo = draw_titulo(NULL)(n, tipo),
    digits = draw_digits(n, width),
    sample.int(10^width, n, replace = TRUE) - 1
  )
}

draw_digits <- function(n, width) {
  rows_text(matrix(as.character(sample.int(10L, n * width, replace = TRUE) - 1L), nrow = n))
}

# Título bases: an 8-digit sequence and the code of `uf`, or of any state
# (abroad included) when `uf` is NULL.
draw_titulo <- function(uf) {
  function(n, tipo) {
    code <- if (is.null(uf)) {
      sample.int(length(titulo_states), n, replace = TRUE)
    } else {
      rep(match(uf, titulo_states), n)
    }
    (sample.int(1e8, n, replace = TRUE) - 1) * 100 + code
  }
}

# CPF bases of one fiscal region: eight digits drawn as one whole number,
# then the region's ninth digit.
draw_region <- function(digit) {
  function(n, tipo) (sample.int(1e8, n, replace = TRUE) - 1) * 10 + digit
}

draw_alphanumeric <- function(n, tipo) {
  width <- kind_base_size[[tipo]]
  rows_text(matrix(c(0:9, LETTERS)[sample.int(36L, n * width, replace = TRUE)], nrow = n))
}

# How a base of a kind that names a state is drawn for the state `uf`.
draw_of_state <- function(tipo, uf, call) {
  uf <- check_uf(uf, call)
  if (!tipo %in% c("cpf", "titulo")) {
    quintarel_abort(
      gettextf(
        '`uf` needs `tipo = "cpf"`, `"titulo"`, `"ie"`, `"chave_acesso"` or `"municipio"`, not "%s": only they name a state.', # nolint: line_length_linter.
        tipo
      ),
      "quintarel_error_uf", call
    )
  }
  if (tipo == "cpf") draw_region(region_digit[[uf]]) else draw_titulo(uf)
}

# `n` Inscrições Estaduais of the state in row `code` of `ie_states`.
draw_ie_numbers <- function(n, code, formatado, arrow) {
  uf <- ie_states$uf[[code]]
  drawn_texts(draw_valid(n, "ie", draw_ie(uf), letters = FALSE, uf = uf), ie_kind(uf),
              if (formatado) ie_states$mask[[code]], arrow)
}
