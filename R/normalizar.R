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
#' On Arrow input the answer is Arrow text, written without R strings (see
#' [quintarel-arrow]): making R strings is what costs on a large register, 24
#' to 48 seconds for a million formatted CPFs where [doc_validar()] takes a
#' hundredth of a second, and the Arrow answer about 0.2 seconds here.
#' [doc_integer64()] is the compact canonical form of the numeric kinds.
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
  if (tipo != "ie") check_no_uf(uf, tipo, sys.call())
  estrito <- check_flag(estrito, "estrito")
  apenas_validos <- check_flag(apenas_validos, "apenas_validos")
  coluna <- check_coluna(coluna, x, sys.call())
  if (is_arrow(x)) {
    return(arrow_text_answer(x, tipo, sys.call(), coluna, uf,
                             function(a) valid_block(a, tipo, estrito, apenas_validos),
                             function(v) {
                               doc_normalizar(v, tipo, uf, estrito, apenas_validos = apenas_validos)
                             }))
  }
  out <- normalize(x, tipo, sys.call(), estrito, uf, coluna)
  if (apenas_validos) out <- only_valid(out, x, tipo, uf, estrito, coluna)
  out
}

# The canonical text of every value, for doc_normalizar() and the functions
# built on it; argument errors point at `call`.
normalize <- function(x, tipo, call, estrito = FALSE, uf = NULL, coluna = NULL) {
  y <- if (is_arrow(x)) arrow_as_vector(x, call, coluna) else x
  y <- check_x(y, call)
  size <- kind_size[[tipo]]
  out <- if (tipo == "ie") {
    ie_normalize(y, check_ie_uf(uf, length(y), call))
  } else if (tipo == "boleto") {
    boleto_barcodes(y, estrito)
  } else if (inherits(y, "integer64")) {
    pad_digits(as.character(y), size)
  } else if (is.double(y)) {
    normalize_double(as.double(y), size)
  } else {
    normalize_text(as.character(y), size, letters = kind_letters[[tipo]], strict = estrito)
  }
  with_names_of(out, x)
}

# The values of each text as the routines read them: ASCII digits and
# letters, byte by byte, so that no encoding changes what is seen; a text
# holding a mask character or a character outside ASCII that is no
# separator is no document, and so is a CNPJ with a letter where its check digits stand.
normalize_text <- function(x, size, letters, strict = FALSE) {
  s <- value_text(x)
  bad <- !nzchar(s) | refused_text(x) | (strict & nchar(s, type = "bytes") < size)
  if (letters) {
    lower <- grepl("[a-z]", s, perl = TRUE)
    s[lower] <- chartr("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", s[lower])
  } else {
    bad <- bad | grepl("[A-Za-z]", s, perl = TRUE)
  }
  s[bad] <- NA_character_
  s <- pad_digits(s, size)
  if (letters) s[grepl("[A-Z]", substr(s, size - 1L, size), perl = TRUE)] <- NA_character_
  s
}

# The values of each text, ASCII digits and letters, byte by byte.
value_text <- function(x) gsub("[^0-9A-Za-z]", "", x, perl = TRUE, useBytes = TRUE)

# TRUE for a text that is no document whatever its values: one that holds
# a mask character, or a character outside ASCII that is no separator (the
# separators outside ASCII are the Unicode spaces and dashes and a few
# more, the table the C++ reading uses: tools/unicode-table.R). Outside
# ASCII a text is read in a known encoding: UTF-8 when marked so or
# unmarked in a UTF-8 session, latin1 when marked latin1; in a text marked
# "bytes", unmarked in another session or not valid in its encoding no byte
# from 0x80 up can be known to be a separator, and one refuses the text.
refused_text <- function(x) {
  pattern <- paste0("[", paste0("\\x", sprintf("%02x", mask_characters), collapse = ""), "]")
  out <- !is.na(x) & grepl(pattern, x, perl = TRUE, useBytes = TRUE)
  high <- which(!out & !is.na(x) & grepl("[\\x80-\\xff]", x, perl = TRUE, useBytes = TRUE))
  if (length(high) == 0L) {
    return(out)
  }
  s <- x[high]
  enc <- Encoding(s)
  utf8 <- (enc == "UTF-8" | (enc == "unknown" & l10n_info()[["UTF-8"]])) & validUTF8(s)
  latin1 <- enc == "latin1"
  table <- unicode_separators
  out[high] <- vapply(seq_along(s), function(k) {
    if (!utf8[k] && !latin1[k]) {
      return(TRUE)
    }
    cp <- if (utf8[k]) utf8ToInt(s[k]) else as.integer(charToRaw(s[k]))
    cp <- cp[cp >= 128L]
    at <- findInterval(cp, table$first)
    !all(at > 0L & cp <= table$last[pmax(at, 1L)])
  }, logical(1))
  out
}

normalize_double <- function(x, size) {
  # From 2^53 up a double of a long kind (a NUP) may have lost digits.
  ok <- !is.na(x) & x >= 0 & x < 10^size & x < 2^53 & x == trunc(x)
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
