#' Complete document bases with their check digits
#'
#' `doc_completar()` computes the check digits of every base in `x` and
#' returns the complete documents.
#'
#' A base is the document without its check digits: 9 digits for a CPF, 12
#' values for a CNPJ (digits, and letters A to Z), 10 digits for a PIS, 11
#' for a CEI and 11 for a definitive CNS; for the other kinds see
#' [quintarel-tipos]. A CNJ base is the number without its check digits
#' (`NNNNNNN AAAA J TR OOOO`), which are inserted after the sequential
#' number; a título base must carry a state code from 01 to 28; an
#' Inscrição Estadual base is the number without its check digits, wherever
#' the state puts them (SP's first one is the ninth digit). It is read
#' like [doc_validar()] reads a value: punctuation is skipped and a shorter
#' base gets leading zeros. A longer value, up to the kind's size, is cut to
#' the base (for a CNJ number, its check digits are taken out of the
#' middle), so the check digits of a complete document are computed again; a value with more
#' digits than the kind's size is no document and gives `NA`. Only
#' definitive CNS (first digit 1 or 2) are made from a base; any other CNS
#' base gives `NA`.
#'
#' The native routines read every value and write every answer, in one
#' pass on the threads of [doc_threads()], whatever the input form and the
#' session's locale: an R text and the Arrow text of the same bytes get the
#' same answer. On Arrow input the answer is Arrow text, written without R
#' strings (see [quintarel-arrow]): a few hundredths of a second for a
#' million formatted CPFs, a few times what [doc_validar()] takes. For R
#' input the answer is made into a plain character vector by nanoarrow's
#' conversion; making R strings is then most of the time, on a large
#' register seconds for a million values. [doc_integer64()] is the compact
#' canonical form of the numeric kinds.
#' Bases with letters, and certidão and CNJ bases, are completed the same
#' way: the bases are read into a block of bytes that the routine completes
#' in place.
#'
#' @inheritParams doc_validar
#' @return A new vector of `length(x)`, `x` itself left unchanged: text for
#'   character, factor or Arrow text `x` (upper-case letters, no
#'   punctuation, exactly the kind's size), double for double or integer
#'   `x`, `integer64` for `integer64` `x`; for any Arrow input, Arrow text
#'   of the complete documents (see [quintarel-arrow]), null where `NA`. It
#'   keeps `names(x)` and no other attribute. A missing value stays missing;
#'   a value that cannot be a base (no value, a letter outside a CNPJ, a
#'   letter or digit outside ASCII, more digits than the kind's size, a negative,
#'   fractional or too long number) gives `NA`.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_completar(c("111.444.777", "123456789", "12345678", NA))
#' doc_completar(123456789)
#' doc_completar(c("11.222.333/0001", "A1B2C3D40001"), tipo = "cnpj")
#' doc_completar("10000000000", tipo = "cns")
#' doc_completar("1023850106", tipo = "titulo")
#' doc_completar("0000002.2005.4.05.8100", tipo = "cnj")
#' doc_completar(c("1100424911", "06230790400"), "ie", uf = c("SP", "MG"))
#' doc_completar("123456789012345678901234567890")
#' @concept repair
#' @export
doc_completar <- function(x, tipo = "cpf", uf = NULL, coluna = NULL) {
  tipo <- check_tipo(tipo)
  if (!kind_state[[tipo]]) check_no_uf(uf, tipo, sys.call())
  coluna <- check_coluna(coluna, x, sys.call())
  if (kind_state[[tipo]]) {
    return(ie_completed(x, uf, sys.call(), coluna))
  }
  # Texts become a block of their bases, which the routine completes in
  # place; numbers are completed in a copy of their own.
  bases <- function(v) {
    b <- valida_ra(v, c(tipo, "base"), FALSE)
    generate_digit(b, tipo)
    b
  }
  if (is_arrow(x)) {
    return(arrow_texts(x, sys.call(), coluna, bases))
  }
  y <- check_x(x)
  if (is.character(y) || is.factor(y)) {
    return(with_names_of(block_strings(bases(y)), x))
  }
  y <- y[]
  generate_digit(y, tipo)
  with_names_of(y, x)
}

# doc_completar() of Inscrições Estaduais. Texts (a factor as its levels'
# texts) are completed to their canonical text in place, and so are numbers,
# as numbers; Arrow input becomes a block of its bases, completed in place
# to the canonical texts.
ie_completed <- function(x, uf, call, coluna) {
  complete <- function(input, v) {
    generate_digit(if (identical(input$kind, "ie")) list(v, input$x[[2L]]) else v, input$kind)
    v
  }
  if (is_arrow(x)) {
    return(ie_text_answer(x, uf, call, coluna, function(input) {
      complete(input, valida_ra(input$x, c(input$kind, "base"), FALSE))
    }))
  }
  y <- check_x(x, call)
  y <- if (is.factor(y)) as.character(y) else y[]
  input <- ie_input(y, uf, length(y), call)
  with_names_of(complete(input, y), x)
}
