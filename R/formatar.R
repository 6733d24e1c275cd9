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
#' On Arrow input the answer is Arrow text, written without R strings (see
#' [quintarel-arrow]): making R strings is what costs on a large register, 24
#' to 48 seconds for a million formatted CPFs where [doc_validar()] takes a
#' hundredth of a second, and the Arrow answer about 0.2 seconds here.
#' [doc_integer64()] is the compact canonical form of the numeric kinds.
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
  if (is_arrow(x)) {
    return(arrow_text_answer(
      x, tipo, sys.call(), coluna, uf,
      function(a) masked_block(valid_block(a, tipo, estrito, apenas_validos), kind_mask[[tipo]]),
      function(v) doc_formatar(v, tipo, uf, estrito, apenas_validos = apenas_validos)
    ))
  }
  if (tipo == "ie") {
    s <- normalize(x, tipo, sys.call(), estrito, uf, coluna)
    out <- ie_format(s, check_ie_uf(uf, length(s), sys.call(), warn = FALSE))
  } else if (tipo %in% c("boleto", "chave_acesso")) {
    check_no_uf(uf, tipo, sys.call())
    out <- fiscal_format(normalize(x, tipo, sys.call(), estrito, coluna = coluna), tipo)
  } else {
    check_no_uf(uf, tipo, sys.call())
    out <- apply_mask(normalize(x, tipo, sys.call(), estrito, coluna = coluna), kind_mask[[tipo]])
  }
  if (apenas_validos) out <- only_valid(out, x, tipo, uf, estrito, coluna)
  out
}

# With `apenas_validos = TRUE` the writing functions write valid documents
# only: a canonical form or a mask makes an invalid value look real.
only_valid <- function(out, x, tipo, uf, estrito, coluna) {
  # An unknown state of `uf` was warned of once already, as the values were
  # written.
  valid <- withCallingHandlers(
    doc_validar(x, tipo, uf = uf, estrito = estrito, coluna = coluna),
    quintarel_warning_uf = function(w) invokeRestart("muffleWarning")
  )
  out[!valid] <- NA_character_
  out
}

# The canonical block of an Arrow array, with only its valid documents left
# when `only` is TRUE: validity is set off in the block, no R string made.
valid_block <- function(a, tipo, estrito, only) {
  b <- canonical_block(a, tipo, estrito)
  if (only) b <- block_kept(b, valida_ra(a, reading(tipo, estrito), FALSE))
  b
}

# Canonical texts written in a mask (see mask_parts()). The canonical form
# has exactly the mask's positions, so the pattern fits every value that is
# not NA, and sub() keeps NA and names as they are.
apply_mask <- function(s, mask) {
  groups <- paste0("(.{", mask$widths, "})", collapse = "")
  refs <- paste0("\\", seq_along(mask$widths), c(mask$separators, ""), collapse = "")
  sub(paste0("^", groups, "$"), refs, s, perl = TRUE)
}
