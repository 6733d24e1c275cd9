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
#'
#' Like [doc_normalizar()], it does not judge check digits, and its result
#' is made of R strings, which cost far more than the checks on a large
#' register (see [quintarel-arrow]).
#'
#' @inheritParams doc_validar
#' @return A character vector of `length(x)` that keeps `names(x)` and no
#'   other attribute. `NA` where [doc_normalizar()] gives `NA`: a missing
#'   value, or one that cannot be the kind (more values than the kind, a
#'   letter outside a CNPJ or in its check digits, a letter or digit outside
#'   ASCII, a mask character, no value at all or, read strictly, fewer values
#'   than the kind, a negative, fractional or infinite number).
#' @examples
#' doc_formatar(c("11144477735", "1234567890", "111.444.777-36", NA))
#' doc_formatar(11222333000181, tipo = "cnpj")
#' doc_formatar("a1b2c3d4000193", tipo = "cnpj")
#' doc_formatar("12030405061", tipo = "pis")
#' doc_formatar("123456789012", tipo = "cei")
#' doc_formatar("100000000000007", tipo = "cns")
#' doc_formatar(c("NULL", "***.444.777-**"))
#' @concept format and publish
#' @export
doc_formatar <- function(x, tipo = "cpf", estrito = FALSE) {
  tipo <- check_tipo(tipo)
  s <- normalize(x, tipo, sys.call(), check_flag(estrito, "estrito"))
  mask <- kind_mask[[tipo]]
  groups <- paste0("(.{", mask$widths, "})", collapse = "")
  refs <- paste0("\\", seq_along(mask$widths), c(mask$separators, ""), collapse = "")
  # The canonical form has exactly the mask's positions, so the pattern fits
  # every value that is not NA, and sub() keeps NA and names as they are.
  sub(paste0("^", groups, "$"), refs, s, perl = TRUE)
}

# Width of each group of the mask, and the separator after each group but
# the last.
kind_mask <- list(
  cpf = list(widths = c(3L, 3L, 3L, 2L), separators = c(".", ".", "-")),
  cnpj = list(widths = c(2L, 3L, 3L, 4L, 2L), separators = c(".", ".", "/", "-")),
  pis = list(widths = c(3L, 5L, 2L, 1L), separators = c(".", ".", "-")),
  cei = list(widths = c(2L, 3L, 5L, 2L), separators = c(".", ".", "/")),
  cns = list(widths = c(3L, 4L, 4L, 4L), separators = c(" ", " ", " "))
)
