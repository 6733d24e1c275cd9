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
#'   without the groups of four; a factor; or Arrow text (an array, a
#'   stream, a record batch of one column). Every form is read by the
#'   validation routines, which write each key's canonical text; the fields
#'   are cut out of those bytes, and Arrow input makes no R string but the
#'   answer's.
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
  b <- canonical_block(x, "chave_acesso", sys.call())
  key <- key_fields_hold(b)
  # The answers that are keys, and their values at a position.
  keep <- key[b$valid]
  at <- function(j) block_values(b, j)[keep]
  state <- at(1L) * 10L + at(2L)
  model <- match(at(21L) * 10L + at(22L), key_models$number)
  # The emitter: a CNPJ, or a CPF after three zeros; each checked over the
  # emitters of all keys at once.
  emitter <- block_rows(b, 7:20, keep)
  cnpj <- valida_ra(block_array(emitter), "cnpj", FALSE)[key]
  zeros <- keep
  zeros[keep] <- at(7L) == 0L & at(8L) == 0L & at(9L) == 0L
  cpf <- valida_ra(block_array(block_rows(b, 10:20, zeros)), "cpf", FALSE)[key]
  is_cnpj <- cnpj | !zeros[keep]
  n <- length(key)
  column <- function(v, na) {
    out <- rep(na, n)
    out[key] <- v
    out
  }
  structure(
    list(
      codigo_uf = block_part(b, 1:2, keep),
      uf = column(state_by_code[state], NA_character_),
      ano = column(2000L + at(3L) * 10L + at(4L), NA_integer_),
      mes = column(at(5L) * 10L + at(6L), NA_integer_),
      emitente = block_strings(emitter),
      emitente_tipo = column(c("cpf", "cnpj")[1L + is_cnpj], NA_character_),
      emitente_valido = column(cnpj | cpf, NA),
      modelo = block_part(b, 21:22, keep),
      modelo_nome = column(key_models$name[model], NA_character_),
      serie = block_part(b, 23:25, keep),
      numero = block_part(b, 26:34, keep),
      tipo_emissao = column(at(35L), NA_integer_),
      codigo = block_part(b, 36:43, keep),
      dv = block_part(b, 44L, keep)
    ),
    row.names = c(NA_integer_, -n), class = "data.frame"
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
key_models$number <- as.integer(key_models$code)

# The states' abbreviations at their IBGE codes.
state_by_code <- local({
  out <- character(max(as.integer(names(ibge_states))))
  out[as.integer(names(ibge_states))] <- ibge_states
  out
})

# Whether each model (a row) has each emission type from 1 to 9 (a column):
# the types of a model stand at their own position of its `types`.
key_emission_types <- outer(key_models$types, 1:9, function(types, e) substr(types, e, e) == e)

# Whether each element of the canonical block `b` is a key: its fields and
# check digit hold, the emitter's own check digits aside (letters only in
# the CNPJ's root and order, a state, a month, a model and an emission type
# of it). Read from the bytes of the answers, a position at a time.
key_fields_hold <- function(b) {
  ok <- b$valid
  if (!any(ok)) {
    return(ok)
  }
  v <- function(j) block_values(b, j)
  fields <- rep(TRUE, sum(ok))
  total <- 0
  weights <- rev(rep_len(2:9, 43L))
  for (j in seq_len(44L)) {
    d <- v(j)
    if (j < 7L || j > 18L) fields <- fields & d <= 9L
    if (j <= 43L) total <- total + weights[[j]] * d
  }
  state <- v(1L) * 10L + v(2L)
  month <- v(5L) * 10L + v(6L)
  model <- match(v(21L) * 10L + v(22L), key_models$number)
  emission <- v(35L)
  fields <- fields & state %in% as.integer(names(ibge_states)) & month >= 1L & month <= 12L &
    !is.na(model) & emission >= 1L
  fields[fields] <- key_emission_types[cbind(model[fields], emission[fields])]
  r <- total %% 11
  ok[ok] <- fields & ifelse(r < 2, 0L, 11L - r) == v(44L)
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
