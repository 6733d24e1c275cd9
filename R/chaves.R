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
#' @seealso `r conventions_help`
#' @examples
#' doc_chave_partes(c("3517 0458 7165 2300 0119 5500 1000 0000 1210 0012 3458",
#'                    "35260712ABC34501DE35550010000000011000000014",
#'                    "35170458716523000119550010000000121000123459", NA))
#' @concept fiscal keys
#' @export
doc_chave_partes <- function(x) {
  # The routines answer the keys whose fields and check digit hold, the
  # emitter's own check digits aside (a name of their own for that reading).
  b <- routine_block(x, text_reading("chave_acesso_campos", valid = TRUE), sys.call())
  key <- b$valid
  keep <- rep(TRUE, sum(key))
  at <- function(j) block_values(b, j)
  state <- at(1L) * 10L + at(2L)
  model <- match(at(21L) * 10L + at(22L), key_models$number)
  # The emitter: a CNPJ, or a CPF after three zeros; each checked over the
  # emitters of all keys at once.
  emitter <- block_rows(b, 7:20, keep)
  cnpj <- valida_ra(block_array(emitter), "cnpj", FALSE)[key]
  zeros <- at(7L) == 0L & at(8L) == 0L & at(9L) == 0L
  cpf <- valida_ra(block_array(block_rows(b, 10:20, zeros)), "cpf", FALSE)[key]
  is_cnpj <- cnpj | !zeros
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

# The access key's models and their names.
key_models <- data.frame(
  code = c("55", "65", "57", "67", "64", "58", "63", "66", "62"),
  name = c("NF-e", "NFC-e", "CT-e", "CT-e OS", "GTV-e", "MDF-e", "BP-e", "NF3e", "NFCom"),
  stringsAsFactors = FALSE
)
key_models$number <- as.integer(key_models$code)

# The emission types each model's manual defines, as the routines know them
# (one vector of digits for each row of `key_models`, in order): the types
# from 1 to 9 with which a key of the model completes, its other fields
# held fixed.
model_emission_types <- function() {
  base <- function(model, type) {
    paste0("35", "2401", "11222333000181", model, "001", "000000001", type, "00000001")
  }
  keys <- doc_completar(c(outer(key_models$code, 1:9, base)), "chave_acesso")
  completes <- matrix(!is.na(keys), nrow = nrow(key_models))
  lapply(seq_len(nrow(key_models)), function(k) as.character(which(completes[k, ])))
}

# The states' abbreviations at their IBGE codes.
state_by_code <- local({
  out <- character(max(as.integer(names(ibge_states))))
  out[as.integer(names(ibge_states))] <- ibge_states
  out
})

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
  types <- model_emission_types()
  emission <- vapply(model, function(k) {
    t <- types[[k]]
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

#' Split boletos into their fields
#'
#' `doc_boleto_partes()` splits every valid boleto of `x` (see
#' [quintarel-tipos], `tipo = "boleto"`) into its fields, read from its
#' barcode: a line (linha digitável) is read as the barcode it was typed
#' from.
#'
#' A bank boleto's barcode holds the bank's code, the currency (9 for the
#' real), the general check digit, the due-date factor, the amount in
#' centavos and the free field of 25 digits that the bank fills as it
#' pleases. An arrecadação boleto (utilities, taxes, fines: first digit 8)
#' holds its segment (1 prefeituras, 2 sanitation, 3 energy and gas, 4
#' telecommunications, 5 government bodies, 6 carnês and others, 7 traffic
#' fines, 9 the bank's own use), the value identifier, the general check
#' digit, the amount (or a reference value, identifiers 7 and 9) and 29
#' digits of the company and its free field.
#'
#' @section Due date:
#' The due-date factor counts days: factor 1000 was 3 July 2000, and
#' factor 9999 fell on 21 February 2025. FEBRABAN then started the factor
#' again at 1000, on 22 February 2025, so a factor names two dates 9000
#' days apart (7586 is 15 July 2018 and 6 March 2043). `doc_boleto_partes()`
#' gives the one nearer to `referencia`, the processing date, as the banks
#' read it: with the default, today, a boleto due in 2018 is read as such
#' until 2030. A factor of 0000 means no due date (`NA`). An arrecadação
#' boleto carries no factor.
#'
#' @param x Boletos: a character vector of barcodes (44 digits) or lines
#'   (47 digits for a bank boleto, 48 for an arrecadação one), formatted or
#'   bare; a factor; or Arrow text (an array, a stream, a record batch of
#'   one column). Every form is read by the validation routines, which
#'   write each valid boleto's barcode; the fields are cut out of those
#'   bytes, and Arrow input makes no R string but the answer's.
#' @param referencia The processing date, a single `Date`: each due-date
#'   factor is read in the cycle whose date is nearer to it (see Due date).
#' @return A data frame with `length(x)` rows, in the order of `x` and
#'   numbered from 1, and the columns `tipo` (`"bancario"` or
#'   `"arrecadacao"`), `banco` (the bank's 3 digits, as text), `segmento`
#'   (the segment digit, as text), `moeda` (the currency digit, as text),
#'   `vencimento` (a `Date`), `valor` (numeric, in reais), `campo_livre`
#'   (as text) and `barras` (the 44-digit barcode). `banco` and `moeda` are
#'   `NA` for an arrecadação boleto, `segmento` for a bank one. Every column
#'   of a row is `NA` when the value is missing or not a valid boleto.
#' @seealso [doc_normalizar()] writes the barcode of a line,
#'   [doc_formatar()] the line of a barcode.
#' @seealso `r conventions_help`
#' @examples
#' doc_boleto_partes(c(
#'   "00190.00009 01149.718601 68524.522114 6 75860000102656",
#'   "84610000000-5 24610029110-2 00546033900-4 69589506108-0",
#'   "00196758600001026560000001149718606852452211",
#'   "00190.00009 01149.718601 68524.522114 7 75860000102656"
#' ), referencia = as.Date("2018-07-01"))
#' @concept fiscal keys
#' @export
doc_boleto_partes <- function(x, referencia = Sys.Date()) {
  referencia <- check_referencia(referencia)
  b <- routine_block(x, text_reading("boleto", valid = TRUE), sys.call())
  ok <- b$valid
  n <- length(ok)
  first <- block_values(b, 1L)
  bank <- first != 8L
  on_bank <- ok
  on_bank[ok] <- bank
  on_collection <- ok & !on_bank
  factor <- block_number(b, 6:9)[bank]
  due <- due_date(ifelse(factor > 0, factor, NA_real_), referencia)
  vencimento <- structure(rep(NA_real_, n), class = "Date")
  vencimento[on_bank] <- due
  valor <- rep(NA_real_, n)
  valor[ok] <- ifelse(bank, block_number(b, 10:19), block_number(b, 5:15)) / 100
  campo_livre <- block_part(b, 20:44, bank)
  campo_livre[on_collection] <- block_part(b, 16:44, !bank)[on_collection]
  structure(
    list(
      tipo = c("bancario", "arrecadacao")[ifelse(ok, 1L + on_collection, NA_integer_)],
      banco = block_part(b, 1:3, bank),
      segmento = block_part(b, 2L, !bank),
      moeda = block_part(b, 4L, bank),
      vencimento = vencimento,
      valor = valor,
      campo_livre = campo_livre,
      barras = block_strings(b)
    ),
    row.names = c(NA_integer_, -n), class = "data.frame"
  )
}

# The block of the reading options `options` for `x`, any input form: the
# routine writes the text of every value (the canonical one, for the fields
# read from its bytes).
routine_block <- function(x, options, call) {
  y <- if (is_arrow(x)) arrow_reusable(x, call) else check_x(x, call)
  arrow_call(valida_ra(y, options, FALSE), call)
}

# The values at position `j` of every answer of a block of one width, a
# character's code minus 48 (a digit is itself).
block_values <- function(b, j) as.integer(b$bytes[j, ]) - 48L

# The numbers that the digits at positions `j` of every answer write, as
# doubles (exact up to 15 digits).
block_number <- function(b, j) {
  out <- numeric(NCOL(b$bytes))
  for (k in j) out <- out * 10 + block_values(b, k)
  out
}

# The positions `j` of the answers `keep` (a logical over the answers) of a
# block of one width, as a block of their own over the same elements: the
# elements of the other answers have none.
block_rows <- function(b, j, keep) {
  valid <- b$valid
  valid[valid] <- keep
  text_block(valid, b$bytes[j, keep, drop = FALSE], length(j))
}

# The same as text, NA for no answer.
block_part <- function(b, j, keep) block_strings(block_rows(b, j, keep))

check_referencia <- function(referencia, call = sys.call(-1)) {
  if (!inherits(referencia, "Date") || length(referencia) != 1L || is.na(referencia)) {
    quintarel_abort(gettext("`referencia` must be a single `Date`, such as `Sys.Date()`."),
                    "quintarel_error_referencia", call)
  }
  referencia
}

# The due date of each factor, in the cycle of 9000 days nearer to
# `referencia`: the first counts from 7 October 1997, the second, from the
# restart of 22 February 2025 (factor 1000), from 29 May 2022.
due_date <- function(factor, referencia) {
  first <- as.Date("1997-10-07") + factor
  second <- as.Date("2022-05-29") + factor
  near_second <- abs(as.numeric(second - referencia)) < abs(as.numeric(first - referencia))
  out <- first
  pick <- which(near_second)
  out[pick] <- second[pick]
  out
}

# The texts of the rows of a matrix of characters, column by column.
rows_text <- function(chars) do.call(paste0, lapply(seq_len(ncol(chars)), function(j) chars[, j]))

# `n` boletos, as barcodes: bank and arrecadação boletos at random, each
# with its general check digit computed. A bank boleto has the currency 9,
# a due-date factor from 1000 to 9999 and an amount below a million reais;
# an arrecadação boleto a segment other than 8, a value identifier from 6
# to 9 and an amount below 100,000 reais.
draw_boletos <- function(n) {
  digits <- function(k) matrix(sample.int(10L, n * k, replace = TRUE) - 1L, nrow = n)
  bank <- stats::runif(n) < 0.5
  m <- digits(44L)
  first <- c(0:7, 9L)
  m[bank, 1L] <- first[sample.int(9L, sum(bank), replace = TRUE)]
  m[bank, 4L] <- 9L
  m[bank, 6L] <- sample.int(9L, sum(bank), replace = TRUE)
  m[bank, 10:11] <- 0L
  m[!bank, 1L] <- 8L
  segments <- c(1:7, 9L)
  m[!bank, 2L] <- segments[sample.int(8L, sum(!bank), replace = TRUE)]
  m[!bank, 3L] <- 5L + sample.int(4L, sum(!bank), replace = TRUE)
  m[!bank, 5:8] <- 0L
  # The routines insert the general check digit where each barcode has it,
  # the fifth of a bank's and the fourth of an arrecadação one's, into its
  # other 43 digits: an arrecadação boleto's fifth digit moves to the fourth
  # place, and every barcode leaves the fifth.
  m[!bank, 4L] <- m[!bank, 5L]
  b <- valida_ra(rows_text(matrix(as.character(m[, -5L]), nrow = n)), c("boleto_barras", "base"),
                 FALSE)
  generate_digit(b, "boleto_barras")
  block_strings(b)
}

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
#' @seealso `r conventions_help`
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
