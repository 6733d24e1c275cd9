#' The type of each Pix key
#'
#' `doc_pix_tipo()` tells, for every value of `x`, which of the five types
#' of Pix key it is, by the formats the DICT (the Central Bank's directory
#' of keys) stores them in:
#'
#' * `"cpf"`: 11 digits, a valid CPF;
#' * `"cnpj"`: 14 positions, a valid CNPJ, numeric or alphanumeric (its
#'   letters in upper case);
#' * `"telefone"`: a Brazilian mobile number, `+55`, the area code (two
#'   digits from 1 to 9), 9 and 8 digits;
#' * `"email"`: lower case, at most 77 characters: a local part of letters,
#'   digits and the symbols `.` `!` `#` `$` `&` `'` `*` `+` `/` `=` `?` `^`
#'   `_` `|` `~` `-`, the backtick and the curly braces, an `@`, and a
#'   domain of labels of letters, digits and hyphens (none empty, none
#'   starting or ending with a hyphen);
#' * `"aleatoria"`: a random key (EVP), a UUID in lower case with its
#'   hyphens, of any version.
#'
#' The key is read as written, without skipping separators: a masked CPF
#' (`"529.982.247-25"`), a phone with spaces or without its `+`, an e-mail
#' or a UUID in upper case are no keys (`NA`), since the DICT holds none
#' such. Eleven digits are a CPF or nothing, never a phone: a phone key
#' carries `+55`. Landlines and numbers abroad are no keys either, since a
#' phone key is a Brazilian mobile number. Only the CPF and the CNPJ have
#' check digits; the other types are told by their format alone.
#'
#' The routines read the keys, in one pass whatever the input form: an
#' Arrow text gets the type of the R text of the same bytes (a NUL byte in
#' it is left aside, since an R string cannot hold one), in any locale.
#'
#' @param x Pix keys: a character vector, a factor, or Arrow text (see
#'   [quintarel-arrow]), read without R strings.
#' @return A character vector of `length(x)` that keeps `names(x)`: the
#'   type of each key, `NA` for a missing value and a value that is no key.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_pix_tipo(c("52998224725", "11222333000181", "+5511987654321", "fulano@example.com",
#'                "123e4567-e89b-12d3-a456-426655440000", "529.982.247-25", NA))
#' @concept fiscal keys
#' @export
doc_pix_tipo <- function(x) {
  x <- arrow_reusable(x, sys.call())
  y <- if (is_arrow(x)) arrow_texts_only(x, sys.call()) else check_x(x, sys.call())
  if (!is_arrow(y) && !is.character(y) && !is.factor(y)) abort_not_values(x, "x", sys.call())
  # The routines read every key and answer its type's code, 1 to 5.
  b <- arrow_call(valida_ra(y, c("cpf", "pix"), FALSE), sys.call())
  code <- rep(NA_integer_, length(b$valid))
  code[b$valid] <- as.integer(b$bytes) - 48L
  with_names_of(pix_types[code], x)
}

# The types of Pix keys, by the code the routines answer.
pix_types <- c("cpf", "cnpj", "telefone", "email", "aleatoria")
