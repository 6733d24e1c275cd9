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
#' On Arrow input the answer is Arrow text, written without R strings (see
#' [quintarel-arrow]): making R strings is what costs on a large register, 24
#' to 48 seconds for a million formatted CPFs where [doc_validar()] takes a
#' hundredth of a second, and the Arrow answer about 0.2 seconds here.
#' [doc_integer64()] is the compact canonical form of the numeric kinds.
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
  if (is_arrow(x)) {
    return(arrow_texts(x, sys.call(), coluna, function(a) {
      column_answer(a, function(b, format) plain_published(b, format, tipo, estrito))
    }))
  }
  x <- arrow_reusable(x, sys.call(), coluna)
  y <- values_of(x, sys.call())
  widths <- kind_mask[[tipo]]$widths
  hidden_first <- widths[[1L]]
  hidden_last <- widths[[length(widths)]]

  full <- doc_normalizar(y, tipo, estrito = estrito)
  full[!doc_validar(y, tipo, estrito = estrito)] <- NA_character_
  if (is.character(y) || is.factor(y)) {
    text <- as.character(y)
    masked <- is_published_mask(text, tipo)
    # A masked value is read by its pattern alone. Its kept digits, read as
    # a short document, could happen to validate, and must not be masked
    # again as if they were one; nor may a text with asterisks in any other
    # pattern (another kind's mask, a mask cut short).
    full[grepl("*", text, fixed = TRUE, useBytes = TRUE)] <- NA_character_
    full[masked] <- paste0(
      strrep("0", hidden_first), gsub("[^0-9]", "", text[masked], perl = TRUE, useBytes = TRUE),
      strrep("0", hidden_last)
    )
  }
  # The kind's usual mask, then the first and last groups hidden.
  out <- doc_formatar(full, tipo)
  keep <- !is.na(out)
  out[keep] <- paste0(
    strrep("*", hidden_first),
    substr(out[keep], hidden_first + 1L, nchar(out[keep]) - hidden_last),
    strrep("*", hidden_last)
  )
  with_names_of(out, x)
}

# TRUE for a text written exactly as the published mask of `tipo`, with or
# without its separators; FALSE for NA.
is_published_mask <- function(text, tipo) {
  !is.na(text) &
    (grepl(published_pattern(tipo, TRUE), text, perl = TRUE, useBytes = TRUE) |
       grepl(published_pattern(tipo, FALSE), text, perl = TRUE, useBytes = TRUE))
}

# The published mask of `tipo` as a pattern: asterisks for the first and
# last groups, digits for the others, with or without the separators.
published_pattern <- function(tipo, separators) {
  mask <- kind_mask[[tipo]]
  k <- length(mask$widths)
  groups <- sprintf("[0-9]{%d}", mask$widths)
  groups[c(1L, k)] <- sprintf("\\*{%d}", mask$widths[c(1L, k)])
  seps <- if (separators) c(paste0("\\", mask$separators), "") else character(k)
  # \z, not $: a pattern ending in $ also matches before a final newline.
  paste0("^", paste0(groups, seps, collapse = ""), "\\z")
}
