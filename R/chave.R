#' Split DF-e access keys into their fields
#'
#' `doc_chave_partes()` splits every access key of `x` (the chave de acesso
#' of an NF-e, NFC-e, CT-e, CT-e OS, MDF-e, BP-e, NF3e, NFCom or GTV-e; see
#' [quintarel-tipos], `tipo = "chave_acesso"`) into the fields of its 44
#' positions.
#'
#' A key gets a row when its fields hold and its check digit is right,
#' whether or not the emitter's own check digits hold: `emitente_valido`
#' says whether they do, and only then does [doc_validar()] find the key
#' valid. The emitter is a CNPJ, numeric or (from July 2026) alphanumeric,
#' or a CPF written after three zeros; a field that reads as both is a
#' CNPJ. In an NF3e and an NFCom key the first digit of `codigo` is the
#' authorising site (`nSiteAutoriz`).
#'
#' @param x Access keys: a character vector, formatted or bare, with or
#'   without the groups of four; a factor; or Arrow text (read through R
#'   strings).
#' @return A data frame with `length(x)` rows, in the order of `x` and
#'   numbered from 1, and the columns `codigo_uf` (the state's IBGE code, as
#'   text), `uf` (its abbreviation), `ano` and `mes` (integers, the year in
#'   four digits), `emitente` (14 positions, as text), `emitente_tipo`
#'   (`"cnpj"` or `"cpf"`), `emitente_valido` (logical), `modelo` (the
#'   model's 2 digits), `modelo_nome` (`"NF-e"`, `"CT-e"`...), `serie`,
#'   `numero` (as text), `tipo_emissao` (integer), `codigo` (the numeric
#'   code, as text) and `dv` (the check digit, as text). Every column of a
#'   row is `NA` when the value is missing or no key.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_chave_partes(c("3517 0458 7165 2300 0119 5500 1000 0000 1210 0012 3458",
#'                    "35260712ABC34501DE35550010000000011000000014",
#'                    "35170458716523000119550010000000121000123459", NA))
#' @concept fiscal keys
#' @export
doc_chave_partes <- function(x) {
  y <- values_of(arrow_reusable(x, sys.call()), sys.call())
  s <- unname(doc_normalizar(y, "chave_acesso"))
  s[!key_fields_hold(s)] <- NA_character_
  emitter <- substr(s, 7L, 20L)
  cnpj <- doc_validar(emitter, "cnpj")
  cpf <- startsWith(emitter, "000") & doc_validar(substr(emitter, 4L, 14L), "cpf")
  model <- substr(s, 21L, 22L)
  structure(
    list(
      codigo_uf = substr(s, 1L, 2L),
      uf = unname(ibge_states[substr(s, 1L, 2L)]),
      ano = 2000L + as.integer(substr(s, 3L, 4L)),
      mes = as.integer(substr(s, 5L, 6L)),
      emitente = emitter,
      emitente_tipo = ifelse(cnpj | !cpf & !startsWith(emitter, "000"), "cnpj", "cpf"),
      emitente_valido = ifelse(is.na(s), NA, cnpj | cpf),
      modelo = model,
      modelo_nome = key_models$name[match(model, key_models$code)],
      serie = substr(s, 23L, 25L),
      numero = substr(s, 26L, 34L),
      tipo_emissao = as.integer(substr(s, 35L, 35L)),
      codigo = substr(s, 36L, 43L),
      dv = substr(s, 44L, 44L)
    ),
    row.names = c(NA_integer_, -length(s)), class = "data.frame"
  )
}

# The states by their IBGE codes, the first two digits of an access key and
# of a municipality code.
ibge_states <- c(
  "11" = "RO", "12" = "AC", "13" = "AM", "14" = "RR", "15" = "PA", "16" = "AP", "17" = "TO",
  "21" = "MA", "22" = "PI", "23" = "CE", "24" = "RN", "25" = "PB", "26" = "PE", "27" = "AL",
  "28" = "SE", "29" = "BA", "31" = "MG", "32" = "ES", "33" = "RJ", "35" = "SP", "41" = "PR",
  "42" = "SC", "43" = "RS", "50" = "MS", "51" = "MT", "52" = "GO", "53" = "DF"
)

# The access key's models and the emission types each model's manual
# defines.
key_models <- data.frame(
  code = c("55", "65", "57", "67", "64", "58", "63", "66", "62"),
  name = c("NF-e", "NFC-e", "CT-e", "CT-e OS", "GTV-e", "MDF-e", "BP-e", "NF3e", "NFCom"),
  types = c("1234567 9", "1234567 9", "1 345 78", "1   5 78", "12    78", "123", "12", "12", "12"),
  stringsAsFactors = FALSE
)

# Whether the canonical keys `s` (NA allowed) have a key's fields and check
# digit, the emitter's own check digits aside: letters only in the CNPJ's
# root and order, a state, a month, a model and an emission type of it.
key_fields_hold <- function(s) {
  ok <- !is.na(s) & nchar(s, type = "bytes") == 44L
  m <- value_matrix(s[ok], 44L)
  letters_at <- m > 9L
  fields <- rowSums(letters_at[, -(7:18), drop = FALSE]) == 0L &
    substr(s[ok], 1L, 2L) %in% names(ibge_states) &
    m[, 5L] * 10L + m[, 6L] >= 1L & m[, 5L] * 10L + m[, 6L] <= 12L
  # The types of a model stand at their own position of its `types`.
  model <- match(substr(s[ok], 21L, 22L), key_models$code)
  emission <- substr(s[ok], 35L, 35L)
  e <- as.integer(emission)
  fields <- fields & !is.na(model) & e > 0L &
    (substr(key_models$types[model], e, e) == emission) %in% TRUE
  fields <- fields & std11_rows(m[, 1:43, drop = FALSE]) == m[, 44L]
  ok[ok] <- fields
  ok
}

# `n` access keys of the state `uf` (any state when NULL): an emitter drawn
# as a valid CNPJ (alphanumeric when `alfanumerico`; among numeric ones, one
# in ten a CPF after three zeros), a month from January 2006 to December
# 2025, a model and an emission type of it, the series, number and numeric
# code at random, and the check digit computed.
draw_keys <- function(n, uf, alfanumerico) {
  codes <- if (is.null(uf)) names(ibge_states) else names(ibge_states)[ibge_states == uf]
  pick <- function(v) v[sample.int(length(v), n, replace = TRUE)]
  emitter <- doc_gerar(n, "cnpj", alfanumerico = alfanumerico)
  cpf <- !alfanumerico & stats::runif(n) < 0.1
  emitter[cpf] <- paste0("000", doc_gerar(sum(cpf), "cpf"))
  model <- sample.int(nrow(key_models), n, replace = TRUE)
  types <- gsub(" ", "", key_models$types, fixed = TRUE)
  emission <- vapply(model, function(k) {
    t <- strsplit(types[[k]], "", fixed = TRUE)[[1L]]
    t[sample.int(length(t), 1L)]
  }, "")
  base <- paste0(pick(codes), sprintf("%02d%02d", pick(6:25), pick(1:12)), emitter,
                 key_models$code[model], draw_digits(n, 12L), emission, draw_digits(n, 8L))
  doc_completar(base, "chave_acesso")
}

# `n` municipality codes of the state `uf` (any state when NULL): four
# digits drawn after the state's code, and the check digit computed.
draw_municipalities <- function(n, uf) {
  codes <- if (is.null(uf)) names(ibge_states) else names(ibge_states)[ibge_states == uf]
  draw_valid(n, "municipio", function(k, tipo) {
    as.numeric(codes[sample.int(length(codes), k, replace = TRUE)]) * 1e4 +
      sample.int(1e4, k, replace = TRUE) - 1
  }, letters = FALSE)
}

# The draw of the kinds doc_gerar() draws with fields of their own: an IE
# for its state (R/gerar.R), and the fiscal keys, written as doc_gerar()
# writes every kind.
draw_fiscal <- function(n, tipo, uf, alfanumerico, formatado, arrow, call) {
  if (kind_state[[tipo]]) {
    return(draw_ie_numbers(n, check_ie_state(uf, call), formatado, arrow))
  }
  # A boleto names no state: the error of every other such kind.
  if (!is.null(uf) && tipo == "boleto") draw_of_state(tipo, uf, call)
  if (!is.null(uf)) uf <- check_uf(uf, call)
  out <- if (n == 0) {
    character(0)
  } else {
    switch(tipo,
      chave_acesso = draw_keys(n, uf, alfanumerico),
      municipio = draw_municipalities(n, uf),
      boleto = draw_boletos(n)
    )
  }
  out <- if (formatado) doc_formatar(out, tipo) else doc_normalizar(out, tipo)
  if (arrow) nanoarrow::as_nanoarrow_array(out) else out
}
