#' Split a CNPJ into the columns of the open CNPJ data
#'
#' `doc_cnpj_partes()` splits every valid CNPJ of `x` into the columns the
#' Receita Federal's open CNPJ data uses: the company's root, the number of
#' the establishment and the check digits. Every establishment of a company
#' shares its root; the head office (matriz) is establishment `"0001"`.
#' Letters of an alphanumeric CNPJ are kept, in upper case.
#'
#' [doc_cnpj_juntar()] puts the columns together again:
#' `doc_cnpj_juntar(doc_cnpj_partes(x))` gives the canonical form of every
#' valid CNPJ of `x`.
#'
#' `r text_answers_help`
#'
#' @inheritParams doc_validar
#' @param x CNPJ values in any form [doc_validar()] reads: a character
#'   vector (formatted or bare, numeric or alphanumeric), a factor, a
#'   double, integer or [bit64::integer64] vector, or Arrow data (see
#'   [quintarel-arrow]).
#' @return A data frame with `length(x)` rows, in the order of `x` and
#'   numbered from 1 (`names(x)` are not kept), and four columns: `basico`,
#'   the first 8 positions, as text; `ordem`, the next 4, as text; `dv`, the
#'   2 check digits, as text; `matriz`, logical, `TRUE` when `ordem` is
#'   `"0001"`. Every column of a row is `NA` when the value is missing or not
#'   a valid CNPJ. For Arrow input, a struct array of the same four columns,
#'   Arrow text and a boolean, without R strings (see [quintarel-arrow]).
#' @seealso `r conventions_help`
#' @examples
#' doc_cnpj_partes(c("11.222.333/0001-81", "A1B2C3D4000193", "11222333000191", NA))
#' doc_cnpj_partes(191)
#' @concept cnpj parts
#' @export
doc_cnpj_partes <- function(x, estrito = FALSE, coluna = NULL) {
  estrito <- check_estrito_of(estrito, "cnpj")
  coluna <- check_coluna(coluna, x, sys.call())
  text_answer(x, text_reading("cnpj", estrito, valid = TRUE), sys.call(), coluna,
              r_value = partes_frame, array_of = partes_array, schema = partes_schema)
}

# The columns of a block of valid CNPJs as a data frame, rows numbered.
partes_frame <- function(b) {
  columns <- partes_arrays(b)
  out <- lapply(columns[c("basico", "ordem", "dv")], function(a) {
    nanoarrow::convert_array(a, character())[]
  })
  out$matriz <- nanoarrow::convert_array(columns$matriz, logical())
  structure(out, row.names = c(NA_integer_, -length(b$valid)), class = "data.frame")
}

#' Build a CNPJ from the columns of the open CNPJ data
#'
#' `doc_cnpj_juntar()` builds the canonical CNPJ (see [doc_normalizar()])
#' from its root `basico`, its establishment `ordem` and, when given, its
#' check digits `dv`, as the Receita Federal's open CNPJ data writes them in
#' three columns. Without `dv` the check digits are computed; with `dv` they
#' are checked, and a CNPJ whose check digits disagree gives `NA`.
#'
#' Each part may be text or a number. A number, or a text, shorter than its
#' part gets leading zeros: the open data is often read as numbers, so the
#' root `191` means `"00000191"`, the establishment `1` means `"0001"` and
#' the check digits `1` mean `"01"`. A text is read like [doc_validar()]
#' reads a value: separators are skipped (`"11.222.333"`), and lower-case
#' letters, allowed in `basico` and `ordem` (alphanumeric CNPJ), are written
#' in upper case. Check digits are always digits.
#'
#' `basico` may also be a data frame with the columns `basico`, `ordem` and,
#' optionally, `dv`, such as [doc_cnpj_partes()] returns; `ordem` and `dv`
#' are then taken from it and must not be given.
#'
#' @param basico The first 8 positions of the CNPJ: a character vector, a
#'   factor, a double, integer or [bit64::integer64] vector, or Arrow data
#'   (read by the routines, without R strings); or a data frame holding all
#'   the parts (see Details).
#' @param ordem The 4 positions of the establishment, in the same forms.
#' @param dv `NULL` (the default) to compute the check digits, or the 2
#'   check digits to check, in the same forms.
#' @return A character vector of canonical CNPJs, as long as the parts:
#'   they have the same length, and a part of length 1 is recycled (so a
#'   part of length 0 beside parts of length 1 gives an empty result). It
#'   keeps `names(basico)` when `basico` is a vector of that length. When a
#'   part is Arrow data, an Arrow string array of the same values. `NA` where a part is missing
#'   or longer than its size, where the check digits given disagree, and
#'   where the parts make no valid CNPJ (all its digits equal).
#' @seealso `r conventions_help`
#' @examples
#' doc_cnpj_juntar("11222333", "0001")
#' doc_cnpj_juntar(c(11222333, 191), 1, dv = c(81, 91))
#' doc_cnpj_juntar("11222333", "0001", dv = "82")
#' doc_cnpj_juntar("a1b2c3d4", "0001")
#' partes <- doc_cnpj_partes(c("11.222.333/0001-81", "A1.B2C.3D4/0001-93"))
#' doc_cnpj_juntar(partes)
#' @concept cnpj parts
#' @export
doc_cnpj_juntar <- function(basico, ordem, dv = NULL) {
  call <- sys.call()
  if (is.data.frame(basico)) {
    if (!missing(ordem) || !is.null(dv)) {
      quintarel_abort(
        gettext("`ordem` and `dv` must not be given when `basico` is a data frame of the parts."),
        if (missing(ordem)) "quintarel_error_dv" else "quintarel_error_ordem", call
      )
    }
    if (!all(c("basico", "ordem") %in% names(basico))) {
      quintarel_abort(
        gettext(
          "A data frame `basico` must have the columns `basico`, `ordem` and, optionally, `dv`."
        ),
        "quintarel_error_basico", call
      )
    }
    dv <- basico[["dv"]]
    ordem <- basico[["ordem"]]
    basico <- basico[["basico"]]
  } else if (missing(ordem)) {
    quintarel_abort(
      gettext("`ordem` is missing: give the 4 positions of the establishment."),
      "quintarel_error_ordem", call
    )
  }
  check_given(basico, ordem, call)
  parts <- list(basico = basico, ordem = ordem, dv = dv)
  parts <- parts[!vapply(parts, is.null, logical(1))]
  # Not Map(): it would evaluate `call`, the user's call, again.
  for (p in names(parts)) parts[[p]] <- check_part(parts[[p]], p, call)
  blocks <- list()
  for (p in names(parts)) blocks[[p]] <- cnpj_part(parts[[p]], p, call)
  n <- check_part_lengths(lapply(blocks, `[[`, "valid"), call)
  b <- joined(blocks, n)
  if (any(vapply(list(basico, ordem, dv), is_arrow, NA))) {
    return(block_array(b))
  }
  out <- block_strings(b)
  names(out) <- if (length(basico) == n) names(basico)
  out
}

# The valid CNPJs of the parts' blocks side by side, recycled to `n`, as a
# block: the bases (the check digits as zeros) completed in place when no
# `dv` is given. A missing part leaves its row no answer, and a CNPJ of
# equal digits is none.
joined <- function(blocks, n) {
  rows <- lapply(blocks, function(b) {
    full <- matrix(charToRaw("0"), nrow = b$width, ncol = length(b$valid))
    full[, b$valid] <- b$bytes
    full[, rep_len(seq_along(b$valid), n), drop = FALSE]
  })
  if (is.null(blocks$dv)) rows$dv <- matrix(charToRaw("0"), nrow = 2L, ncol = n)
  b <- list(valid = Reduce(`&`, lapply(blocks, function(b) rep_len(b$valid, n))),
            bytes = do.call(rbind, rows), width = 14L)
  if (is.null(blocks$dv)) generate_digit(b, "cnpj")
  valida_ra(block_array(b), text_reading("cnpj", valid = TRUE), FALSE)
}

# The block of the canonical texts of a part of `width` positions, with
# their leading zeros; no answer where it is missing, empty, longer than
# `width` or no part of a document (a mask character, a character outside
# ASCII that is no separator). A part is read by the routines as a document
# of its width: a text keeps its letters, in upper case, wherever they stand
# (a root may end in letters: the rule on letters where check digits stand
# is a whole CNPJ's); the check digits `dv` are read as digits only, as
# those of a CPF.
cnpj_part <- function(p, part, call) {
  width <- c(basico = 8L, ordem = 4L, dv = 2L)[[part]]
  kind <- if (part == "dv") "cpf" else "cnpj"
  arrow_call(valida_ra(p, text_reading(kind, more = paste0("width=", width)), FALSE), call)
}

# Only `dv` may be left out with NULL: a NULL part would otherwise drop out
# of the parts unnoticed.
check_given <- function(basico, ordem, call) {
  absent <- c(basico = is.null(basico), ordem = is.null(ordem))
  if (any(absent)) {
    abort_not_values(NULL, names(absent)[absent][1L], call)
  }
}

# The part in a form the native routines read, Arrow data with its layout
# checked; an error names the part.
check_part <- function(value, arg, call) {
  if (is_arrow(value)) {
    value <- arrow_reusable(value, call)
    arrow_call(valida_ra(value, c("cpf", "layout"), FALSE), call)
    return(value)
  }
  tryCatch(check_x(value, call), quintarel_error_x = function(e) {
    abort_not_values(value, arg, call)
  })
}

# Parts of the same length are put together element by element, a part of
# length 1 is recycled. The first part whose length is not 1 sets the length
# of the result; an error names a later part that fits neither.
check_part_lengths <- function(parts, call) {
  lens <- lengths(parts)
  longer <- which(lens != 1L)
  if (length(longer) == 0L) {
    return(1L)
  }
  n <- lens[[longer[1L]]]
  bad <- which(lens != n & lens != 1L)
  if (length(bad) > 0L) {
    arg <- names(parts)[bad[1L]]
    quintarel_abort(
      gettextf("`%s` must have length 1 or the length of `%s` (%d), not %d.",
              arg, names(parts)[longer[1L]], n, lens[[arg]]),
      paste0("quintarel_error_", arg), call
    )
  }
  n
}
