#' Document kinds
#'
#' Every function that reads document values takes the kind in `tipo`, in
#' any case; the título and the certidão also by their accented names
#' (`"título"`, `"certidão"`, `"TÍTULO"`). A name that is no kind is an
#' error that offers the kinds closest to it (`"cpnj"`: did you mean
#' `"cnpj"`?). The kinds and their facts:
#'
#' | `tipo` | Document | Size | Base | Usual mask | Checks |
#' |---|---|---|---|---|---|
#' | `"cpf"` | CPF, persons | 11 | 9 | `000.000.000-00` | 2 |
#' | `"cnpj"` | CNPJ, companies, numeric or alphanumeric | 14 | 12 | `00.000.000/0000-00` | 2 |
#' | `"pis"`, `"nis"`, `"nit"`, `"pasep"` | PIS/PASEP, NIS, NIT | 11 | 10 | `000.00000.00-0` | 1 |
#' | `"cei"` | CEI, the former employer registration | 12 | 11 | `00.000.00000/00` | 1 |
#' | `"cns"` | CNS, the health card | 15 | 11 | `000 0000 0000 0000` | 2 |
#' | `"titulo"` | Título de eleitor, voter registration | 12 | 10 | `0000 0000 0000` | 2 |
#' | `"cnh"` | CNH, driver's licence (número de registro) | 11 | 9 | `00000000000` | 2 |
#' | `"renavam"` | RENAVAM, vehicle registration | 11 | 10 | `00000000000` | 1 |
#' | `"certidao"` | Certidão | 32 | 30 | `000000 00 00 0000 0 00000 000 0000000 00` | 2 |
#' | `"cnj"` | Número único of a court case | 20 | 18 | `0000000-00.0000.0.00.0000` | 1 |
#' | `"caepf"` | CAEPF, individual employers (after the CEI) | 14 | 12 | `000.000.000/000-00` | 1 |
#' | `"ie"` | Inscrição Estadual, with its state in `uf` | 8 to 14 | | the state's | 1 or 2 |
#'
#' The certidão is the matrícula of a birth, marriage or death certificate.
#' The size is the number of digits of a document (a CNPJ's letters count as
#' digits); the base is the document
#' without its check digits, what [doc_completar()] completes. A kind with
#' one check has status codes 0, 1 and 3 only (see [doc_diagnosticar()]).
#'
#' Rules that need a word:
#' * **Título**: an 8-digit sequence, the state code (01 SP, 02 MG, ... 27
#'   TO, 28 abroad; see [doc_uf_titulo()]) and two check digits, each the
#'   remainder of its sum by 11 with 10 written 0; for SP and MG a
#'   remainder of 0 is written 1. A state code outside 01 to 28 is rejected
#'   before any check (status 3). Títulos of 13 digits are not read.
#' * **CNH**: the second check digit is taken down by 2 when the first
#'   one's remainder was 10 (DENATRAN's *dsc*).
#' * **RENAVAM**: the old numbers of 9 digits are read with two leading
#'   zeros, like any short value. Its rule is PIS's.
#' * **Certidão**: both check digits write a remainder of 10 as 1. The
#'   fields inside (service 55, book type, year) are not checked.
#' * **CNJ**: ISO 7064 MOD 97-10 over the number with its check digits
#'   moved to the end; completion inserts them after the sequential number.
#'   The check digits are compared whole, so 00, 01 and 99, which leave the
#'   same remainder as a right pair, are never valid. The segment and court
#'   codes are not checked.
#' * **CAEPF**: the two CNPJ check digits `d1`, `d2` of the first 12 digits
#'   give the check number `(10 d1 + d2 + 12) mod 100`, one check written in
#'   two digits.
#'
#' Values all equal, such as `"11111111111"`, are rejected for every kind
#' (status 3), as most validators do: for CNH every such number has right
#' check digits.
#'
#' A certidão (32 digits) and a CNJ number (20) do not fit a double or an
#' `integer64`: as numbers they are no document (invalid, status 3, `NA`
#' from the writing functions); read them as text.
#'
#' Only CPF, PIS (and its other names), CEI and CNS have a mask the
#' government publishes them in, for [doc_anonimizar()].
#'
#' @name quintarel-tipos
#' @aliases tipos
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @concept validate
NULL

# The kinds, one row per name the user may give. `rule` is what the native
# routines are called with; `draw` says how doc_gerar() draws a base:
# "number" a uniform whole number, "cns" a definitive CNS (first digit 1 or
# 2), "titulo" a sequence and a state code, "digits" a text digit by digit
# (bases too long for an exact double), "ie" with its state's prefix. The
# state-by-state facts of "ie" are in R/ie.R. `published`: the kind has a mask the
# government publishes it in.
kind_table <- data.frame(
  name = c("cpf", "cnpj", "pis", "nis", "nit", "pasep", "cei", "cns", "titulo", "cnh",
           "renavam", "certidao", "cnj", "caepf", "ie"),
  size = c(11L, 14L, 11L, 11L, 11L, 11L, 12L, 15L, 12L, 11L, 11L, 32L, 20L, 14L, 14L),
  base = c(9L, 12L, 10L, 10L, 10L, 10L, 11L, 11L, 10L, 9L, 10L, 30L, 18L, 12L, NA),
  mask = c("000.000.000-00", "00.000.000/0000-00", rep("000.00000.00-0", 4L),
           "00.000.00000/00", "000 0000 0000 0000", "0000 0000 0000", "00000000000",
           "00000000000", "000000 00 00 0000 0 00000 000 0000000 00",
           "0000000-00.0000.0.00.0000", "000.000.000/000-00", NA),
  letters = c(FALSE, TRUE, rep(FALSE, 13L)),
  personal = c(TRUE, FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, TRUE,
               FALSE, TRUE, FALSE),
  published = c(TRUE, FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE,
                FALSE, FALSE, FALSE),
  draw = c("number", "number", "number", "number", "number", "number", "number", "cns",
           "titulo", "number", "number", "digits", "digits", "number", "ie"),
  stringsAsFactors = FALSE
)

# The fiscal keys (R/chave.R, R/boleto.R): the boleto is read in three
# lengths, its barcode (44) canonical, and is drawn and written as a line in
# R/boleto.R; the access key's letters are its emitter's CNPJ's.
kind_table <- rbind(kind_table, data.frame(
  name = c("chave_acesso", "cno", "nup", "municipio", "boleto"),
  size = c(44L, 12L, 17L, 7L, 48L),
  base = c(43L, 11L, 15L, 6L, NA),
  mask = c(paste(rep("0000", 11L), collapse = " "), "00.000.00000/00",
           "00000.000000/0000-00", "0000000", NA),
  letters = c(TRUE, FALSE, FALSE, FALSE, FALSE),
  personal = FALSE,
  published = FALSE,
  draw = c("chave", "number", "number", "municipio", "boleto"),
  stringsAsFactors = FALSE
))

kinds <- kind_table$name
kind_size <- structure(kind_table$size, names = kinds)
kind_base_size <- structure(kind_table$base, names = kinds)
kind_letters <- structure(kind_table$letters, names = kinds)
kind_draw <- structure(kind_table$draw, names = kinds)
# The kinds that name a person and have a published mask.
masked_kinds <- kinds[kind_table$published]

# A kind name is plain ASCII letters (and the underscore of
# "chave_acesso"), as long as the shortest to the longest name.
kind_name_pattern <- sprintf("^[A-Za-z_]{%d,%d}$", min(nchar(kinds)), max(nchar(kinds)))

# A mask as the width of each group of zeros and the separator after each
# group but the last.
mask_parts <- function(mask) {
  runs <- rle(strsplit(mask, "", fixed = TRUE)[[1L]] == "0")
  chars <- strsplit(mask, "", fixed = TRUE)[[1L]]
  ends <- cumsum(runs$lengths)
  starts <- ends - runs$lengths + 1L
  seps <- vapply(which(!runs$values), function(k) {
    paste(chars[starts[k]:ends[k]], collapse = "")
  }, character(1))
  list(widths = runs$lengths[runs$values], separators = seps)
}

# Inscrição Estadual has the masks of its states (R/ie.R).
kind_mask <- structure(lapply(kind_table$mask, function(m) if (!is.na(m)) mask_parts(m)),
                       names = kinds)

# The kinds a value can be told apart by without more than its values.
identifiable_kinds <- setdiff(kinds, "ie")

# Título: the state of each code, position = code.
titulo_states <- c("SP", "MG", "RJ", "RS", "BA", "PR", "CE", "PE", "SC", "GO", "MA", "PB",
                   "PA", "ES", "PI", "RN", "AL", "MT", "MS", "DF", "SE", "AM", "RO", "AC",
                   "AP", "RR", "TO", "ZZ")
