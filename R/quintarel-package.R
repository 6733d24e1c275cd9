#' quintarel: Brazilian document numbers, checked to the last digit
#'
#' Validates CPF, CNPJ (numeric and alphanumeric), PIS (NIS, NIT, PASEP),
#' CEI, CNS, título de eleitor, CNH, RENAVAM, certidão, CNJ case numbers,
#' CAEPF, Inscrição Estadual numbers and the fiscal keys (DF-e access keys,
#' CNO, NUP, municipality codes, boletos; see [quintarel-tipos] and
#' [quintarel-ie]) against their check digits, says which check failed, completes bases with
#' their check digits, converts document texts to `integer64`, writes
#' documents in a canonical form or in the usual masks and generates random
#' valid ones.
#'
#' Checking:
#' * [doc_validar()]: `TRUE` or `FALSE` for every value.
#' * [doc_diagnosticar()]: the value, the result and a status code that says
#'   which check failed.
#' * [doc_identificar()]: which kind each value of a mixed column (a single
#'   "CPF/CNPJ" column, say) is valid under.
#'
#' Making and converting:
#' * [doc_completar()]: completes bases with their check digits.
#' * [doc_gerar()]: random valid documents for tests and examples, CPFs of a
#'   chosen state's fiscal region among them.
#' * [doc_integer64()]: converts document values to [bit64::integer64].
#' * [doc_cnpj_partes()] and [doc_cnpj_juntar()]: a CNPJ split into, and
#'   built from, the columns of the open CNPJ data (root, establishment,
#'   check digits).
#' * [doc_chave_partes()] and [doc_boleto_partes()]: the fields of DF-e
#'   access keys and of boletos; [doc_pix_tipo()] the type of Pix keys.
#'
#' Writing:
#' * [doc_normalizar()]: the canonical text of each value (bare, leading
#'   zeros restored), which makes texts, numbers and `integer64` comparable.
#' * [doc_formatar()]: the usual mask of each kind, such as
#'   `000.000.000-00` for a CPF.
#' * [doc_anonimizar()]: the mask the government publishes personal
#'   numbers in, such as `***.444.777-**` for a CPF, from full or already
#'   masked values, so that published and full registers can be joined.
#' * [doc_regiao_fiscal()]: the states of the fiscal region that issued a
#'   CPF; [doc_uf_titulo()] the state that issued a título de eleitor.
#'
#' Large registers:
#' * [quintarel-arrow]: Arrow arrays and streams (from nanoarrow, arrow or
#'   DuckDB) read straight from their buffers, without R strings.
#' * [doc_threads()]: the threads the element loops use.
#' * [quintarel-progress]: the progress bar of long calls.
#'
#' Every function that reads document values takes character vectors
#' (formatted or bare), factors, doubles, integers and `integer64` vectors,
#' and Arrow data. A value gets one answer whatever its form and whichever
#' function reads it. Validation, completion and conversion make one pass
#' over them in C++, on several threads for large inputs, and allocate
#' nothing per element; the writing functions and [doc_gerar()] are
#' vectorised R on top of them.
#' `vignette("quintarel")` walks through cleaning a register of 100,000
#' rows; `vignette("registros-grandes")` goes from a file to the answers
#' without R strings.
#'
#' @seealso `vignette("primeiros-passos")`, the first steps in Portuguese, and
#'   `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @keywords internal
#' @useDynLib quintarel, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @importFrom bit64 as.integer64
#' @importFrom cli cli_progress_bar
"_PACKAGE"

# The pointer of every help page to the vignette of conventions, written
# into each by roxygen from here.
conventions_help <- paste(
  '`vignette("convencoes")` (in Portuguese) for what every function gives for missing and',
  "invalid values, the status codes and the source of each kind's rule."
)
