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
#' |`"chave_acesso"`|DF-e access key|44|43|0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000|1|
#' | `"cno"` | CNO, building works (after the CEI) | 12 | 11 | `00.000.00000/00` | 1 |
#' | `"nup"` | NUP, federal protocol number | 17 | 15 | `00000.000000/0000-00` | 2 |
#' | `"municipio"` | IBGE municipality code | 7 | 6 | `0000000` | 1 |
#' | `"boleto"` | Boleto: its barcode, or a line typed from it | 48 | | | 2 |
#'
#' The certidão is the matrícula of a birth, marriage or death certificate.
#' The access key (`"chave_acesso"`) is that of a DF-e: NF-e, NFC-e, CT-e,
#' CT-e OS, MDF-e, BP-e, NF3e, NFCom or GTV-e. A boleto is read in three
#' lengths, its size being the longest's: the barcode (44 digits, its
#' canonical form), a bank boleto's line (47) and an arrecadação boleto's
#' (48), which [doc_formatar()] writes from the barcode.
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
#' The fiscal keys, and the readings chosen where validators differ:
#' * **Access key** (chave de acesso of the NF-e, NFC-e, CT-e, CT-e OS,
#'   MDF-e, BP-e, NF3e, NFCom and GTV-e; Manual de Orientação do Contribuinte
#'   of the NF-e and of each DF-e; NT Conjunta 2025.001 for the
#'   alphanumeric CNPJ): the state's IBGE code, year and month, the emitter
#'   (a CNPJ, or `000` and a CPF), the model, series, number, emission type,
#'   numeric code and one check digit: `11 - (S mod 11)` over the 43 first
#'   positions with the weights 2 to 9 from the right, a remainder of 0 or 1
#'   giving 0. From July 2026 the emitter's CNPJ may be alphanumeric:
#'   positions 7 to 18 may hold letters, worth their code minus 48 (A is
#'   17), as in the CNPJ's own check digits; a letter anywhere else is no
#'   key. Letters are read in any case, as in a CNPJ, and written in upper
#'   case, although the XML schema writes them in upper case only. Rejected
#'   before the check (status 3): a state code that is none (99, 20), a
#'   month outside 01 to 12, a model other than 55 NF-e, 65 NFC-e, 57 CT-e,
#'   67 CT-e OS, 64 GTV-e, 58 MDF-e, 63 BP-e, 66 NF3e and 62 NFCom (not
#'   59, the CF-e SAT, nor 01), an emission type outside its model's domain
#'   in the manuals (NF-e and NFC-e 1 to 7 and 9; CT-e 1, 3, 4, 5, 7, 8;
#'   CT-e OS 1, 5, 7, 8; GTV-e 1, 2, 7, 8; MDF-e 1 to 3; BP-e, NF3e and NFCom
#'   1 and 2), and an emitter whose own check digits fail, since SEFAZ
#'   authorises no document of an invalid emitter ([doc_chave_partes()]
#'   still splits such a key). The year is not checked, nor the numeric
#'   code's rule against repeated and sequential values (B03-10), which
#'   keys issued before it break. The `Id` of the XML (`"NFe"` and the key)
#'   is no key: remove its prefix first.
#' * **CNO** (IN RFB 2.061/2021): the CEI's rule and number, which works
#'   moved from the CEI keep. The Receita Federal publishes no rule: the one
#'   read here is the one the CNO's open data follows, as other validators
#'   read it.
#' * **NUP** (Portaria Interministerial 11/2019): two check digits of 11
#'   minus the remainder by 11, weights 16 to 2 and 17 to 2, with 10 and 11
#'   taken down by 10, so that a remainder of 0 gives 1 (not 0, as the
#'   usual modulo 11 would): the reading of the only other validator of the
#'   NUP and of its worked example. The 21-digit NUP of 2014 was revoked
#'   before it came into force and is not read.
#' * **Municipality code** (IBGE): weights 1 and 2 from the left over the 6
#'   first digits, the digits of each product added, `(10 - S mod 10) mod
#'   10`. The nine codes that break the rule (2201919, 2201988, 2202251,
#'   2611533, 3117836, 3152131, 4305871, 5203939, 5203962, as the NF-e
#'   tables list them) are valid; a code that follows the rule is valid
#'   whether or not IBGE has given it (no table of the 5,570 municipalities
#'   is kept, and new ones are created). The first two digits must be a
#'   state's code, so 9999999, the NF-e's code for abroad, is no code.
#' * **Boleto** (FEBRABAN layouts, Carta-Circular BCB 2.926/2000): the
#'   44-digit barcode is its canonical form; the line of a bank boleto (47
#'   digits) and of an arrecadação boleto (48, first digit 8) are read as
#'   the barcode they were typed from, and [doc_formatar()] writes the
#'   line. Status 1: a check digit of one of the line's three fields
#'   (modulo 10) or four blocks; 2: the general check digit (a bank's
#'   modulo 11 with 0, 10 and 11 written 1; an arrecadação boleto's modulo
#'   10 for the value identifiers 6 and 7 and modulo 11, remainders 0 and 1
#'   giving 0, for 8 and 9); 3: another length, a 47-digit line opening
#'   with 8 or a 48-digit one without it, an identifier outside 6 to 9.
#'   The currency digit and the segment are not checked. A boleto has no
#'   base: [doc_completar()] gives `NA`, and [doc_gerar()] draws whole ones.
#'   See [doc_boleto_partes()] for its fields and due date.
#'
#' Values all equal, such as `"11111111111"`, are rejected for every kind
#' (status 3), as most validators do: for CNH every such number has right
#' check digits.
#'
#' A certidão (32 digits), a CNJ number (20), an access key (44) and a
#' boleto do not fit a double or an `integer64`: as numbers they are no
#' document (invalid, status 3, `NA` from the writing functions); read them
#' as text. A NUP (17 digits) fits an `integer64`, but a double holds only
#' 15 digits exactly: a double of 2^53 or more may have lost its last digits
#' on the way and is no document, and a base completed as a double gives
#' `NA` where the NUP would reach 2^53.
#'
#' Only CPF, PIS (and its other names), CEI and CNS have a mask the
#' government publishes them in, for [doc_anonimizar()].
#'
#' @name quintarel-tipos
#' @aliases tipos
#' @seealso `r conventions_help`
#' @concept validate
NULL

# The kinds' facts come from their one table, tools/kinds.tsv, which
# tools/kinds-table.R writes into R/kinds-table.R (`kind_rows`, one row per
# name the user may give, and `ie_states`) and into the native factory's
# rows: the names below are built from it, so that a kind added to the
# table reaches every function. `draw` says how doc_gerar() draws a base:
# "number" a uniform whole number, "cns" a definitive CNS (first digit 1 or
# 2), "titulo" a sequence and a state code, "digits" a text digit by digit
# (bases too long for an exact double), "ie" with its state's prefix;
# "chave", "municipio" and "boleto" by their fields (R/chaves.R).
# `published`: the kind has a mask the government publishes it in.
kind_table <- data.frame(
  kind_rows[c("name", "size", "base", "mask", "letters", "personal")],
  published = !is.na(kind_rows$publication), draw = kind_rows$draw, stringsAsFactors = FALSE
)

kinds <- kind_table$name
kind_size <- structure(kind_table$size, names = kinds)
kind_base_size <- structure(kind_table$base, names = kinds)
kind_letters <- structure(kind_table$letters, names = kinds)
kind_draw <- structure(kind_table$draw, names = kinds)
# Whether the kind needs a state in `uf`: its rule is the state's.
kind_state <- structure(kind_rows$state, names = kinds)
# The name the native routines are called with (each name is a row of the
# native factory too), NA where the state's rule is called ("ie_sp").
kind_rule <- structure(ifelse(kind_rows$state, NA_character_, kinds), names = kinds)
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

# A kind with a state has the masks of its states (`ie_states`).
kind_mask <- structure(lapply(kind_table$mask, function(m) if (!is.na(m)) mask_parts(m)),
                       names = kinds)

# The kinds a value can be told apart by without more than its values: all
# but those whose rule is a state's.
identifiable_kinds <- kinds[!kind_state]

# Título: the state of each code, position = code.
titulo_states <- c("SP", "MG", "RJ", "RS", "BA", "PR", "CE", "PE", "SC", "GO", "MA", "PB",
                   "PA", "ES", "PI", "RN", "AL", "MT", "MS", "DF", "SE", "AM", "RO", "AC",
                   "AP", "RR", "TO", "ZZ")
