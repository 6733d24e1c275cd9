#' Mask document numbers for publication
#'
#' `doc_anonimizar()` writes every value of `x` in the mask the federal
#' government applies when it publishes CPFs, as in its transparency
#' portal: the first three and the last two digits hidden, the rest kept,
#' `***.444.777-**`. The other personal kinds get the analogous mask: the
#' first and the last groups of the kind's usual mask (see [doc_formatar()])
#' hidden, the groups between them kept.
#'
#' | Kind | Usual mask | Published mask |
#' |---|---|---|
#' | CPF | `111.444.777-35` | `***.444.777-**` |
#' | PIS | `120.30405.06-1` | `***.30405.06-*` |
#' | CEI | `11.122.23334/43` | `**.122.23334/**` |
#' | CNS | `100 0000 0000 0007` | `*** 0000 0000 ****` |
#'
#' A CNPJ names a company and is public, and the other kinds (see
#' [quintarel-tipos]) have no mask the government publishes them in: asking
#' to mask one of them is an error.
#'
#' A value is either a full document, in any form that [doc_validar()]
#' reads, which must be valid; or a value already masked, which is given
#' back as it is. A masked value is a text written exactly as the published
#' mask of `tipo` (`***.444.777-**`) or as the same without its punctuation
#' (`***444777**`): asterisks in the hidden positions, ASCII digits in the
#' kept ones, nothing before or after. The result is always the published
#' mask, so `doc_anonimizar(full) == doc_anonimizar(published)` joins a
#' register that has the full numbers with one that was published masked.
#' A masked value cannot be checked: its check digits are hidden. Any other
#' text with an asterisk, such as another kind's mask, gives `NA`, and so
#' does a text masked with any other mask character or look-alike
#' (`"###.444.777-##"`, full-width or small asterisks, bullets, a
#' multiplication sign): its hidden digits are not known, and its kept
#' digits must not be taken for a document.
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
#' @param x Document values in any form [doc_validar()] reads, full or
#'   masked: a character vector, a factor, a double, integer or
#'   [bit64::integer64] vector, or Arrow data (see [quintarel-arrow]).
#' @param tipo Kind of document: `"cpf"`, `"pis"` (or its names `"nis"`,
#'   `"nit"`, `"pasep"`), `"cei"` or `"cns"`, in any case.
#' @inheritParams doc_validar
#' @return A character vector of `length(x)` that keeps `names(x)`: the
#'   published mask of each value; for Arrow input, Arrow text (see
#'   [quintarel-arrow]), null where the vector has `NA`. `NA` for a missing value, for a full value
#'   that is not a valid document and for a text that is neither.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_anonimizar(c("111.444.777-35", "11144477735", "***.444.777-**", "***444777**",
#'                  "111.444.777-36", NA))
#' doc_anonimizar(11144477735)
#' doc_anonimizar("120.30405.06-1", tipo = "pis")
#' doc_anonimizar("100000000000007", tipo = "cns")
#' @concept format and publish
#' @export
doc_anonimizar <- function(x, tipo = "cpf", estrito = FALSE, coluna = NULL) {
  if (is_kind_name(tipo, "cnpj")) {
    quintarel_abort(
      gettextf(
        "`tipo` must be one of %s: a CNPJ is public and is not masked.",
        paste0('"', masked_kinds, '"', collapse = ", ")
      ),
      "quintarel_error_tipo", sys.call()
    )
  }
  tipo <- check_tipo(tipo, accepted = masked_kinds)
  estrito <- check_flag(estrito, "estrito")
  coluna <- check_coluna(coluna, x, sys.call())
  # A valid document, or a text written exactly in the published mask
  # (with or without its separators), is written in the published mask.
  text_answer(x, text_reading(tipo, estrito, valid = TRUE, mask = published_mask_of(tipo),
                              more = "published"),
              sys.call(), coluna)
}
