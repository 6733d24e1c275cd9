#' quintarel: Brazilian document numbers, checked to the last digit
#'
#' Validates CPF, CNPJ (numeric and alphanumeric), PIS, CEI and CNS numbers
#' against their check digits, says which check failed, completes bases with
#' their check digits and converts document texts to `integer64`.
#'
#' * [doc_validar()]: `TRUE` or `FALSE` for every value.
#' * [doc_diagnosticar()]: the value, the result and a status code that says
#'   which check failed.
#' * [doc_completar()]: completes bases with their check digits.
#' * [doc_integer64()]: converts document values to [bit64::integer64].
#'
#' Every function takes character vectors (formatted or bare), factors,
#' doubles, integers and `integer64` vectors, makes one pass over them in
#' C++ and allocates nothing per element.
#'
#' @keywords internal
#' @useDynLib quintarel, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @importFrom bit64 as.integer64
"_PACKAGE"
