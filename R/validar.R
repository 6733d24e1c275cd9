#' Validate document numbers
#'
#' `doc_validar()` checks every value of `x` against the check digits of the
#' kind `tipo`.
#'
#' A value is read by its digits and, for a CNPJ, its letters, which count
#' as digits below. Separators are skipped, so `"111.444.777-35"` and
#' `"11144477735"` are the same CPF (see "Separators" below). A value with
#' fewer digits than the kind's size is read with leading zeros, as a number
#' that lost them. A value is invalid when a check digit is wrong, and also
#' when it is missing, has more digits than the kind's size, holds a letter
#' (except in a CNPJ, whose letters are A to Z), holds a character outside
#' ASCII that is no separator (such as é, Ç, a full-width digit or a small
#' asterisk), is a negative, fractional or infinite number, has fewer than
#' two digits, or has all its digits equal; a CNS is also invalid when its
#' first digit is not 1 or 2 (definitive cards) or 7, 8 or 9 (provisional
#' ones).
#'
#' Values all equal are judged as they are written, before the leading
#' zeros are added: `"22"` is invalid for every kind, although
#' `doc_normalizar("22", "cei")`, `"000000000022"`, validates as a CEI.
#'
#' A text that holds a mask character is no document: publications hide
#' digits behind one, as in `"***.444.777-**"`, and the digits left in view
#' must not pass for a short document. The mask characters are `*` and `#`;
#' outside ASCII every character that is no separator makes a text no
#' document, and so do the look-alikes of the mask characters (the
#' full-width and small asterisks, the bullet, the multiplication sign, the
#' middle dot...). The check digits of a CNPJ are digits in both of its
#' forms: a letter where they stand (as in `"NULL"`, read as
#' `"0000000000NULL"`) makes the text no CNPJ.
#'
#' @section Separators:
#' The characters a document may carry besides its values are a short list,
#' the same for every function of the package and every form of input:
#' * every ASCII character but the digits, the letters and the mask
#'   characters `*` and `#`: punctuation, the space and the control
#'   characters;
#' * the Unicode spaces (category Zs: the no-break space U+00A0, the thin
#'   space U+2009, the narrow no-break space U+202F, the ideographic space
#'   U+3000...);
#' * the Unicode dashes (category Pd: the hyphen U+2010, the en and em dashes
#'   U+2013 and U+2014, the full-width hyphen-minus U+FF0D...) and the minus
#'   sign U+2212, which typesetting makes of a hyphen;
#' * the full-width full stop, solidus and comma (U+FF0E, U+FF0F, U+FF0C).
#'
#' Any other character outside ASCII makes a text no document: a letter or
#' a digit, since no kind writes one, and any other symbol (a curly quote, a
#' degree sign, a small asterisk, a multiplication sign), since it may stand
#' for hidden digits. A list of mask characters can never be complete; this
#' list of separators is.
#'
#' A text is read as UTF-8 when it is marked so or unmarked in a UTF-8
#' session, as latin1 when marked latin1 (where only the no-break space
#' 0xA0 is a separator outside ASCII). In a text marked `"bytes"`, unmarked
#' in a session that is not UTF-8, or not valid in its encoding, no byte
#' from 0x80 up can be known to be a separator: one makes the text no
#' document. Mark such text with its encoding (`Encoding()`, `iconv()`) to
#' read it.
#'
#' @section Strict reading:
#' By default a text with fewer digits than the kind's size is read with leading
#' zeros, as a number that lost them: a register whose values lost their
#' zeros needs it. It also lets a clerk's typo, such as `"944.276.482-9"`
#' with a digit missing, validate as another person's number. With
#' `estrito = TRUE` such a text is no document (`FALSE`, status 3), in every
#' function that takes the argument. Numbers cannot hold leading zeros, so
#' a number is always widened, read strictly or not.
#'
#' @param x Document values: a character vector (formatted or bare), a
#'   factor (read by its labels), a double, integer or [bit64::integer64]
#'   vector, each also marked with [I()]; a logical vector of `NA`s counts as
#'   missing values. Or Arrow data, read straight from its buffers without
#'   making R strings: see [quintarel-arrow].
#' @param tipo Kind of document, in any case: `"cpf"`, `"cnpj"` (numeric or
#'   alphanumeric), `"pis"` (also as `"nis"`, `"nit"` or `"pasep"`),
#'   `"cei"`, `"cns"`, `"titulo"`, `"cnh"`, `"renavam"`, `"certidao"`,
#'   `"cnj"`, `"caepf"`, `"ie"`, `"chave_acesso"`, `"cno"`, `"nup"`,
#'   `"municipio"` or `"boleto"`. See [quintarel-tipos] for their sizes,
#'   masks and rules.
#' @param uf For `tipo = "ie"` only: the state of the values, the
#'   abbreviation of one of the 27 states in any case and with blanks around
#'   it trimmed (`"SP"`, `" sp"`), or a character vector (or factor) of them
#'   as long as `x`, such as a register's state column. A single unknown
#'   state is an error, and so is a vector of another length; in a vector,
#'   an element whose state is missing or unknown is no document (`FALSE`,
#'   status 3, `NA`), and one warning says how many there are. See
#'   [quintarel-ie].
#' @param estrito `FALSE` (the default) to read a text with fewer digits
#'   than the kind's size with leading zeros; `TRUE` to make such a text no
#'   document (see Strict reading). Numbers are always widened.
#' @param coluna `NULL` (the default), or, for Arrow record batches of
#'   several columns, the name of the column of document values, which is
#'   read where it is, without a copy. Only for Arrow data.
#' @return A logical vector of `length(x)`, never `NA`: `TRUE` when every
#'   check digit of the value is right. It keeps `names(x)` and no other
#'   attribute.
#' @seealso [doc_diagnosticar()] to know which check failed.
#' @seealso `r conventions_help`
#' @examples
#' doc_validar(c("111.444.777-35", "11144477735", "111.444.777-36", NA))
#' doc_validar(c(11144477735, 1234567890))
#' doc_validar(c("11.222.333/0001-81", "A1B2C3D4000193"), tipo = "cnpj")
#' doc_validar("120.30405.06-1", tipo = "PIS")
#' doc_validar(c("1023 8501 06 71", "905929810106"), tipo = "titulo")
#' doc_validar(c("58316794534", "33790075108"), tipo = "cnh")
#' doc_validar(c("00639884962", "639884962"), tipo = "renavam")
#' doc_validar("10453901552013100012021000012321", tipo = "certidao")
#' doc_validar("0000002-65.2005.4.05.8100", tipo = "cnj")
#' doc_validar("034.567.892/001-07", tipo = "caepf")
#' doc_validar(c("110.042.490.114", "062.307.904/0081", "062.307.904/0082"), "ie",
#'             uf = c("SP", "MG", "MG"))
#' # An accented letter is no digit; a no-break space and a dash are separators.
#' doc_validar(c(paste0("1114447773", intToUtf8(0xe9), "5"),
#'               paste0("111", intToUtf8(0xa0), "444.777", intToUtf8(0x2013), "35")))
#' # A published mask is no document; nor is a text missing a digit, read strictly.
#' doc_validar(c("***.001.082-**", "94427648290", "944.276.482-9"))
#' doc_validar(c("94427648290", "944.276.482-9"), estrito = TRUE)
#' @concept validate
#' @export
doc_validar <- function(x, tipo = "cpf", uf = NULL, estrito = FALSE, coluna = NULL) {
  tipo <- check_tipo(tipo)
  estrito <- check_flag(estrito, "estrito")
  coluna <- check_coluna(coluna, x, sys.call())
  if (kind_state[[tipo]]) {
    return(ie_validation(x, uf, coluna, sys.call()))
  }
  check_no_uf(uf, tipo, sys.call())
  if (is_arrow(x)) {
    kind <- reading(tipo, estrito)
    return(arrow_by_column(x, coluna, function(a) valida_ra(a, kind, FALSE), logical(0),
                           sys.call()))
  }
  y <- check_x(x)
  out <- valida_ra(y, reading(tipo, estrito), FALSE)
  if (!is.null(names(x))) names(out) <- names(x)
  out
}

#' Diagnose document numbers
#'
#' `doc_diagnosticar()` checks every value like [doc_validar()] and also
#' says which check failed.
#'
#' @section Status codes:
#' \tabular{rl}{
#'   **Code** \tab **Meaning** \cr
#'   0 \tab Valid: every check digit is right. \cr
#'   1 \tab The first check failed: the first check digit of a CPF, CNPJ,
#'     título, CNH, certidão or two-digit Inscrição Estadual, the only check
#'     digit of a PIS, CEI, RENAVAM or other Inscrição Estadual, the weighted
#'     sum of a provisional CNS (first digit 7, 8 or 9), the two check
#'     digits of a CNJ number or a CAEPF, which are one check, the first
#'     check digit of a NUP, the only one of an access key, CNO or
#'     municipality code, or a field or block check digit of a boleto's
#'     line. \cr
#'   2 \tab The first check passed and the second failed: the second check digit
#'     of a CPF, CNPJ, título, CNH, certidão, NUP or Inscrição Estadual, any of
#'     the last four positions of a definitive CNS, or the general check
#'     digit of a boleto. \cr
#'   3 \tab Rejected before any check: missing, more digits than the kind's size, a
#'     letter outside a CNPJ or in its check digits, a letter or digit outside
#'     ASCII, a mask character, a negative, fractional or infinite number,
#'     fewer than two digits, fewer digits than the kind's size when read
#'     strictly, all digits equal, a CNS whose first digit is not 1, 2, 7, 8 or 9, a
#'     título whose state code is not 01 to 28, an Inscrição Estadual without
#'     its state's prefix or of an unknown state (or a 13-digit text for SP,
#'     whose produtor rural number opens with its P), or a number (double or
#'     `integer64`) of a kind too long for one (certidão, CNJ, access key,
#'     boleto), an access key whose state, month, model, emission type or
#'     emitter cannot be (see [quintarel-tipos]), a municipality code
#'     without a state's code, or a boleto of another length or form. \cr
#' }
#'
#' @inheritParams doc_validar
#' @return A data frame with `length(x)` rows and three columns. The rows
#'   are named by `names(x)` as [as.data.frame()] names them, when no name
#'   is missing and no two are alike (an empty name is a name), and numbered
#'   from 1 otherwise. `dado` is `x` itself without its
#'   names (a factor stays a factor,
#'   text never becomes one; a matrix or array loses its dimensions; Arrow
#'   data becomes a nanoarrow vctr, which holds the values without making R
#'   strings, a stream being read whole into it); `resultado`, as
#'   [doc_validar()] gives it; `erros`, the integer status code (see Status
#'   codes), never `NA`. A missing value gives `FALSE` and 3. The data frame
#'   is built without calling any R function that could be redefined.
#' @seealso `r conventions_help`
#' @examples
#' doc_diagnosticar(c("111.444.777-35", "111.444.777-45", "111.444.777-36",
#'                    "111.111.111-11", NA))
#' doc_diagnosticar(c("11222333000181", "11222333000191"), tipo = "cnpj")
#' doc_diagnosticar(c("100000000000007", "300000000000018"), tipo = "cns")
#' doc_diagnosticar(c("102385010671", "102385010681", "102385010672", "102385019971"),
#'                  tipo = "titulo")
#' @concept validate
#' @export
doc_diagnosticar <- function(x, tipo = "cpf", uf = NULL, estrito = FALSE, coluna = NULL) {
  tipo <- check_tipo(tipo)
  estrito <- check_flag(estrito, "estrito")
  coluna <- check_coluna(coluna, x, sys.call())
  if (kind_state[[tipo]]) {
    return(ie_diagnosis(x, uf, coluna, sys.call()))
  }
  check_no_uf(uf, tipo, sys.call())
  if (is_arrow(x)) {
    return(arrow_call(valida_ra(arrow_vctr(x, sys.call(), coluna), reading(tipo, estrito), TRUE),
                      sys.call()))
  }
  y <- check_x(x)
  # The routine's data frame is the diagnosis of `x` read as it is, its
  # names moved to the rows; `x` read in another form gets its own.
  out <- valida_ra(y, reading(tipo, estrito), TRUE)
  if (identical(y, x) && !inherits(x, "AsIs")) {
    return(out)
  }
  diagnosis_of(x, out)
}

# The diagnosis with `dado` as `x` was given, whatever form it was read in
# (or, for an Inscrição Estadual, by state), its rows named as the routine
# names them: by names of `x` none missing and no two alike, as
# as.data.frame() takes them, and numbered otherwise.
diagnosis_of <- function(x, out) {
  dado <- x
  if (!is.null(dim(dado))) dim(dado) <- NULL
  names(dado) <- NULL
  labels <- names(x)
  rows <- if (!is.null(labels) && !anyNA(labels) && anyDuplicated(labels) == 0L) {
    labels
  } else {
    c(NA_integer_, -length(x))
  }
  structure(
    list(dado = dado, resultado = .subset2(out, "resultado"), erros = .subset2(out, "erros")),
    row.names = rows, class = "data.frame"
  )
}

#' Tell which kind of document each value is
#'
#' `doc_identificar()` gives, for every value of `x`, the first kind of
#' `tipos` under which it is valid (see [doc_validar()]). Public registers
#' often hold persons and companies in a single "CPF/CNPJ" column; the
#' default `tipos` sorts such a column out.
#'
#' The order of `tipos` decides when a value is valid under more than one
#' kind. A CPF and a PIS both have 11 digits, and about one valid CPF in
#' nine also has a valid PIS check digit, so
#' `tipos = c("cpf", "pis")` and `tipos = c("pis", "cpf")` can name the same
#' value differently. A value shorter than a kind is read with leading zeros,
#' as a number that lost them, so a short value, such as a CPF written as a
#' number that lost its zeros, can be valid under several kinds too. Every
#' value is validated once for each kind of `tipos` at most.
#'
#' @inheritParams doc_validar
#' @param tipos Kinds to try, in order: one or more of the kinds of
#'   [quintarel-tipos] but `"ie"`, whose rule is its state's, in any case. A
#'   kind named twice counts once, where it first appears.
#' @param estrito `FALSE` (the default) to read a text shorter than a kind
#'   with leading zeros; `TRUE` to try each kind only on texts of its full
#'   size (see [doc_validar()]). Numbers are always widened.
#' @return A character vector of `length(x)` that keeps `names(x)`: the
#'   kind, in lower case, first in `tipos` under which the value is valid.
#'   `NA` for a missing value and for a value valid under none of `tipos`.
#' @seealso `r conventions_help`
#' @examples
#' doc_identificar(c("111.444.777-35", "11.222.333/0001-81", "A1B2C3D4000193",
#'                   "111.444.777-36", NA))
#' # A CPF that is also a valid PIS: the order of `tipos` decides.
#' doc_identificar("836.151.594-11", tipos = c("cpf", "pis"))
#' doc_identificar("836.151.594-11", tipos = c("pis", "cpf"))
#' doc_identificar(c(11144477735, 120304050615), tipos = c("cpf", "cei"))
#' # A short text is a CPF read with its zeros, or nothing read strictly.
#' doc_identificar(c("1234567890", "01234567890"), estrito = TRUE)
#' @concept validate
#' @export
doc_identificar <- function(x, tipos = c("cpf", "cnpj"), estrito = FALSE, coluna = NULL) {
  tipos <- check_tipos(tipos)
  estrito <- check_flag(estrito, "estrito")
  x <- arrow_reusable(x, sys.call(), check_coluna(coluna, x, sys.call()))
  call <- sys.call()
  # Arrow input stays Arrow: each pass reads it from its buffers.
  y <- if (is_arrow(x)) x else check_x(x)
  out <- NULL
  for (k in tipos) {
    valid <- arrow_call(doc_validar(y, k, estrito = estrito), call)
    if (is.null(out)) out <- rep(NA_character_, length(valid))
    out[is.na(out) & valid] <- k
    if (!anyNA(out)) break
  }
  with_names_of(out, x)
}

# The kinds `tipos` names, as the routines know them; a name that is none
# of them is an error that offers the closest names.
check_tipos <- function(tipos, call = sys.call(-1)) {
  named <- if (is.character(tipos)) vapply(tipos, kind_name, "", USE.NAMES = FALSE)
  if (length(named) == 0L || !all(named %in% identifiable_kinds)) {
    wrong <- tipos[!named %in% identifiable_kinds]
    quintarel_abort(
      paste(c(gettextf(
        "`tipos` must name one or more of %s.",
        paste0('"', identifiable_kinds, '"', collapse = ", ")
      ), if (length(wrong)) did_you_mean(wrong[[1L]], identifiable_kinds)), collapse = " "),
      "quintarel_error_tipos", call
    )
  }
  unique(named)
}
