#' Write document values in their canonical form
#'
#' `doc_normalizar()` writes every value of `x` as the bare text of the kind
#' `tipo`: exactly the kind's number of digits, digits only (and, for a
#' CNPJ, upper-case letters), with the leading zeros that a number or a
#' spreadsheet lost put back. Values written differently (formatted text,
#' bare text, a double, an `integer64`) become equal, so they can be
#' compared, counted and joined.
#'
#' A text is read like [doc_validar()] reads it: its values are its digits
#' and, for a CNPJ, its letters; separators (punctuation, spaces, dashes:
#' see the section "Separators" of [doc_validar()]) are skipped, so
#' `"012.345.678-90"` and `"01234567890"` are the same CPF, and lower-case
#' letters of a CNPJ are written in upper case. A character outside ASCII
#' that is no separator, a mask character (such as the asterisks of
#' `"***.444.777-**"`) and a letter where the check digits of a CNPJ stand
#' make the text no document. The size of each kind is 11 for a CPF or PIS,
#' 14 for a CNPJ, 12 for a CEI and 15 for a CNS; with `estrito = TRUE` a text
#' with fewer digits is no document either (see [doc_validar()]).
#'
#' `doc_normalizar()` does not judge check digits: a value with a wrong check
#' digit keeps its canonical form. Use [doc_validar()] for that. Normalising
#' never changes what validation says, with one exception that comes from
#' judging values as they are written: a short text of equal values, such
#' as `"22"`, is invalid, while its canonical form (`"000000000022"` for a
#' CEI) has different values and may validate.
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
#'
#' @inheritParams doc_validar
#' @param apenas_validos `FALSE` (the default) to write every value that can
#'   be the kind, whatever its check digits; `TRUE` to write only valid
#'   documents (those [doc_validar()] finds valid, read as `estrito` says)
#'   and `NA` for every other value, so that an invalid value never looks
#'   like a real document.
#' @return A character vector of `length(x)` that keeps `names(x)` and no
#'   other attribute; for Arrow input, Arrow text (see [quintarel-arrow]),
#'   null where the vector has `NA`. `NA` for a missing value and for a value that cannot
#'   be the kind: more digits than the kind's size, a letter outside a CNPJ
#'   or in its check digits, a letter or digit outside ASCII, a mask
#'   character, a text with no value at all (or, read strictly, fewer digits
#'   than the kind's size), a negative, fractional or infinite number.
#' @seealso [doc_formatar()] for the usual mask of each kind.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_normalizar(c("012.345.678-90", "1234567890", " 012 345 678 90 ", NA))
#' doc_normalizar(1234567890)
#' doc_normalizar(bit64::as.integer64("1234567890"))
#' doc_normalizar(c("11.222.333/0001-81", "a1.b2c.3d4/0001-93"), tipo = "cnpj")
#' doc_normalizar(c("123.456.789-012", "12345678X", "-", "***.444.777-**"))
#' doc_normalizar(c("NA", "NULL", "11222333000181"), tipo = "cnpj")
#' doc_normalizar(c("1234567890", 1234567890), estrito = TRUE)
#' doc_normalizar(c("111.444.777-35", "111.444.777-36"), apenas_validos = TRUE)
#' @concept repair
#' @export
doc_normalizar <- function(x, tipo = "cpf", uf = NULL, estrito = FALSE, coluna = NULL,
                           apenas_validos = FALSE) {
  tipo <- check_tipo(tipo)
  if (!kind_state[[tipo]]) check_no_uf(uf, tipo, sys.call())
  estrito <- check_flag(estrito, "estrito")
  apenas_validos <- check_flag(apenas_validos, "apenas_validos")
  coluna <- check_coluna(coluna, x, sys.call())
  if (kind_state[[tipo]]) {
    return(ie_texts(x, uf, sys.call(), coluna, apenas_validos))
  }
  text_answer(x, text_reading(tipo, estrito, apenas_validos), sys.call(), coluna)
}

# The canonical texts of Inscrições Estaduais (or, `masked`, each in the
# masks of its own state), written by the routines as every kind's.
ie_texts <- function(x, uf, call, coluna, valid, masked = FALSE) {
  options <- c("canonical", if (valid) "valid", if (masked) "own-mask")
  ie_text_answer(x, uf, call, coluna, function(input) {
    valida_ra(input$x, c(input$kind, options), FALSE)
  })
}

#' Write document values in the usual mask of their kind
#'
#' `doc_formatar()` writes every value of `x` in the mask people read and
#' print, built on its canonical form (see [doc_normalizar()]), so a number
#' that lost its leading zeros gets them back:
#'
#' | Kind | Mask |
#' |---|---|
#' | CPF | `000.000.000-00` |
#' | CNPJ | `00.000.000/0000-00` (letters kept, in upper case) |
#' | PIS | `000.00000.00-0` |
#' | CEI | `00.000.00000/00` |
#' | CNS | `000 0000 0000 0000` |
#' | NIS, NIT, PASEP | as PIS |
#' | Título | `0000 0000 0000` |
#' | CNH, RENAVAM | `00000000000` (their issuers print the bare digits) |
#' | Certidão | `000000 00 00 0000 0 00000 000 0000000 00` |
#' | CNJ | `0000000-00.0000.0.00.0000` |
#' | CAEPF | `000.000.000/000-00` |
#' | Inscrição Estadual | the state's mask, see [quintarel-ie] |
#' | Access key | 11 groups of four, `0000 0000 ... 0000` |
#' | CNO | `00.000.00000/00` |
#' | NUP | `00000.000000/0000-00` |
#' | Municipality code | `0000000` |
#' | Boleto | its line, with its field digits (see below) |
#'
#' A boleto's canonical form is its barcode, and it is written as the line
#' typed from it, its field or block check digits computed: a bank's as
#' `00000.00000 00000.000000 00000.000000 0 00000000000000`, an
#' arrecadação's as `00000000000-0 00000000000-0 00000000000-0
#' 00000000000-0`.
#'
#' Like [doc_normalizar()], it does not judge check digits, unless
#' `apenas_validos = TRUE`: then only valid documents are written and every
#' other value gives `NA`, so that no invalid value is printed as if it were
#' real (`doc_formatar("1122233300018", "cnpj")` would write
#' `"01.122.233/3000-18"`).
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
#'
#' @inheritParams doc_validar
#' @inheritParams doc_normalizar
#' @return A character vector of `length(x)` that keeps `names(x)` and no
#'   other attribute; for Arrow input, Arrow text (see [quintarel-arrow]),
#'   null where the vector has `NA`. `NA` where [doc_normalizar()] gives `NA`: a missing
#'   value, or one that cannot be the kind (more digits than the kind's size, a
#'   letter outside a CNPJ or in its check digits, a character outside ASCII
#'   that is no separator, a mask character, no value at all or, read
#'   strictly, fewer digits than the kind's size, a negative, fractional or
#'   infinite number).
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_formatar(c("11144477735", "1234567890", "111.444.777-36", NA))
#' doc_formatar(c("11144477735", "111.444.777-36"), apenas_validos = TRUE)
#' doc_formatar(11222333000181, tipo = "cnpj")
#' doc_formatar("a1b2c3d4000193", tipo = "cnpj")
#' doc_formatar("12030405061", tipo = "pis")
#' doc_formatar("123456789012", tipo = "cei")
#' doc_formatar("100000000000007", tipo = "cns")
#' doc_formatar(c("NULL", "***.444.777-**"))
#' doc_formatar("102385010671", tipo = "titulo")
#' doc_formatar("00000026520054058100", tipo = "cnj")
#' doc_formatar("10453901552013100012021000012321", tipo = "certidao")
#' doc_formatar("3456789200107", tipo = "caepf")
#' doc_formatar(c("110042490114", "P011004243002", "0623079040081"), "ie",
#'              uf = c("SP", "SP", "MG"))
#' @concept format and publish
#' @export
doc_formatar <- function(x, tipo = "cpf", uf = NULL, estrito = FALSE, coluna = NULL,
                         apenas_validos = FALSE) {
  tipo <- check_tipo(tipo)
  estrito <- check_flag(estrito, "estrito")
  apenas_validos <- check_flag(apenas_validos, "apenas_validos")
  coluna <- check_coluna(coluna, x, sys.call())
  if (kind_state[[tipo]]) {
    return(ie_texts(x, uf, sys.call(), coluna, apenas_validos, masked = TRUE))
  }
  check_no_uf(uf, tipo, sys.call())
  # A kind with a formatted text of its own (the boleto's line) is written
  # in it by the routines, every other in its mask.
  text_answer(x, text_reading(tipo, estrito, apenas_validos, mask_of(tipo), "formatted"),
              sys.call(), coluna)
}
