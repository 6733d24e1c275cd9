#' Write document values in their canonical form
#'
#' `doc_normalizar()` writes every value of `x` as the bare text of the kind
#' `tipo`: exactly the kind's number of digits, digits only (and, for a
#' CNPJ, upper-case letters), with the leading zeros that a number or a
#' spreadsheet lost put back. Values written differently (formatted text,
#' bare text, a double, an `integer64`) become equal, so they can be
#' compared, counted and joined.
#'
#' A text is read like [doc_validar()] reads it: its values are its digits
#' and, for a CNPJ, its letters; separators (punctuation, spaces, dashes:
#' see the section "Separators" of [doc_validar()]) are skipped, so
#' `"012.345.678-90"` and `"01234567890"` are the same CPF, and lower-case
#' letters of a CNPJ are written in upper case. A character outside ASCII
#' that is no separator, a mask character (such as the asterisks of
#' `"***.444.777-**"`) and a letter where the check digits of a CNPJ stand
#' make the text no document. The size of each kind is 11 for a CPF or PIS,
#' 14 for a CNPJ, 12 for a CEI and 15 for a CNS; with `estrito = TRUE` a text
#' with fewer digits is no document either (see [doc_validar()]).
#'
#' `doc_normalizar()` does not judge check digits: a value with a wrong check
#' digit keeps its canonical form. Use [doc_validar()] for that. Normalising
#' never changes what validation says, with one exception that comes from
#' judging values as they are written: a short text of equal values, such
#' as `"22"`, is invalid, while its canonical form (`"000000000022"` for a
#' CEI) has different values and may validate.
#'
#' `r text_answers_help`
#'
#' @inheritParams doc_validar
#' @param apenas_validos `FALSE` (the default) to write every value that can
#'   be the kind, whatever its check digits; `TRUE` to write only valid
#'   documents (those [doc_validar()] finds valid, read as `estrito` says)
#'   and `NA` for every other value, so that an invalid value never looks
#'   like a real document.
#' @return A character vector of `length(x)` that keeps `names(x)` and no
#'   other attribute; for Arrow input, Arrow text (see [quintarel-arrow]),
#'   null where the vector has `NA`. `NA` for a missing value and for a value that cannot
#'   be the kind: more digits than the kind's size, a letter outside a CNPJ
#'   or in its check digits, a letter or digit outside ASCII, a mask
#'   character, a text with no value at all (or, read strictly, fewer digits
#'   than the kind's size), a negative, fractional or infinite number.
#' @seealso [doc_formatar()] for the usual mask of each kind.
#' @seealso `r conventions_help`
#' @examples
#' doc_normalizar(c("012.345.678-90", "1234567890", " 012 345 678 90 ", NA))
#' doc_normalizar(1234567890)
#' doc_normalizar(bit64::as.integer64("1234567890"))
#' doc_normalizar(c("11.222.333/0001-81", "a1.b2c.3d4/0001-93"), tipo = "cnpj")
#' doc_normalizar(c("123.456.789-012", "12345678X", "-", "***.444.777-**"))
#' doc_normalizar(c("NA", "NULL", "11222333000181"), tipo = "cnpj")
#' doc_normalizar(c("1234567890", 1234567890), estrito = TRUE)
#' doc_normalizar(c("111.444.777-35", "111.444.777-36"), apenas_validos = TRUE)
#' @concept repair
#' @export
doc_normalizar <- function(x, tipo = "cpf", uf = NULL, estrito = FALSE, coluna = NULL,
                           apenas_validos = FALSE) {
  tipo <- check_tipo(tipo)
  if (!kind_state[[tipo]]) check_no_uf(uf, tipo, sys.call())
  estrito <- check_flag(estrito, "estrito")
  apenas_validos <- check_flag(apenas_validos, "apenas_validos")
  coluna <- check_coluna(coluna, x, sys.call())
  if (kind_state[[tipo]]) {
    return(ie_texts(x, uf, sys.call(), coluna, apenas_validos))
  }
  text_answer(x, text_reading(tipo, estrito, apenas_validos), sys.call(), coluna)
}

# The canonical texts of Inscrições Estaduais (or, `masked`, each in the
# masks of its own state), written by the routines as every kind's.
ie_texts <- function(x, uf, call, coluna, valid, masked = FALSE) {
  options <- c("canonical", if (valid) "valid", if (masked) "own-mask")
  ie_text_answer(x, uf, call, coluna, function(input) {
    valida_ra(input$x, c(input$kind, options), FALSE)
  })
}

#' Write document values in the usual mask of their kind
#'
#' `doc_formatar()` writes every value of `x` in the mask people read and
#' print, the usual mask of its kind in the table of [quintarel-tipos]
#' (`000.000.000-00` for a CPF; `00.000.000/0000-00` for a CNPJ, its letters
#' in upper case), built on its canonical form (see [doc_normalizar()]), so
#' a number that lost its leading zeros gets them back. CNH and RENAVAM are
#' written in their bare digits, as their issuers print them; an Inscrição
#' Estadual in its state's mask (see [quintarel-ie]); an access key in 11
#' groups of four.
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
#' `r text_answers_help`
#'
#' @inheritParams doc_validar
#' @inheritParams doc_normalizar
#' @return A character vector of `length(x)` that keeps `names(x)` and no
#'   other attribute; for Arrow input, Arrow text (see [quintarel-arrow]),
#'   null where the vector has `NA`. `NA` where [doc_normalizar()] gives `NA`: a missing
#'   value, or one that cannot be the kind (see its Value).
#' @seealso `r conventions_help`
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
  if (kind_state[[tipo]]) {
    return(ie_texts(x, uf, sys.call(), coluna, apenas_validos, masked = TRUE))
  }
  check_no_uf(uf, tipo, sys.call())
  # A kind with a formatted text of its own (the boleto's line) is written
  # in it by the routines, every other in its mask.
  text_answer(x, text_reading(tipo, estrito, apenas_validos, mask_of(tipo), "formatted"),
              sys.call(), coluna)
}

#' Complete document bases with their check digits
#'
#' `doc_completar()` computes the check digits of every base in `x` and
#' returns the complete documents.
#'
#' A base is the document without its check digits: 9 digits for a CPF, 12
#' values for a CNPJ (digits, and letters A to Z), 10 digits for a PIS, 11
#' for a CEI and 11 for a definitive CNS; for the other kinds see
#' [quintarel-tipos]. A CNJ base is the number without its check digits
#' (`NNNNNNN AAAA J TR OOOO`), which are inserted after the sequential
#' number; a título base must carry a state code from 01 to 28; an
#' Inscrição Estadual base is the number without its check digits, wherever
#' the state puts them (SP's first one is the ninth digit). It is read
#' like [doc_validar()] reads a value: punctuation is skipped and a shorter
#' base gets leading zeros. A longer value, up to the kind's size, is cut to
#' the base (for a CNJ number, its check digits are taken out of the
#' middle), so the check digits of a complete document are computed again; a value with more
#' digits than the kind's size is no document and gives `NA`. Only
#' definitive CNS (first digit 1 or 2) are made from a base; any other CNS
#' base gives `NA`.
#'
#' `r text_answers_help`
#' Bases with letters, and certidão and CNJ bases, are completed the same
#' way: the bases are read into a block of bytes that the routine completes
#' in place.
#'
#' @inheritParams doc_validar
#' @return A new vector of `length(x)`, `x` itself left unchanged: text for
#'   character, factor or Arrow text `x` (upper-case letters, no
#'   punctuation, exactly the kind's size), double for double or integer
#'   `x`, `integer64` for `integer64` `x`; for any Arrow input, Arrow text
#'   of the complete documents (see [quintarel-arrow]), null where `NA`. It
#'   keeps `names(x)` and no other attribute. A missing value stays missing;
#'   a value that cannot be a base (no value, a letter outside a CNPJ, a
#'   letter or digit outside ASCII, more digits than the kind's size, a negative,
#'   fractional or too long number) gives `NA`.
#' @seealso `r conventions_help`
#' @examples
#' doc_completar(c("111.444.777", "123456789", "12345678", NA))
#' doc_completar(123456789)
#' doc_completar(c("11.222.333/0001", "A1B2C3D40001"), tipo = "cnpj")
#' doc_completar("10000000000", tipo = "cns")
#' doc_completar("1023850106", tipo = "titulo")
#' doc_completar("0000002.2005.4.05.8100", tipo = "cnj")
#' doc_completar(c("1100424911", "06230790400"), "ie", uf = c("SP", "MG"))
#' doc_completar("123456789012345678901234567890")
#' @concept repair
#' @export
doc_completar <- function(x, tipo = "cpf", uf = NULL, coluna = NULL) {
  tipo <- check_tipo(tipo)
  if (!kind_state[[tipo]]) check_no_uf(uf, tipo, sys.call())
  coluna <- check_coluna(coluna, x, sys.call())
  if (kind_state[[tipo]]) {
    return(ie_completed(x, uf, sys.call(), coluna))
  }
  # Texts become a block of their bases, which the routine completes in
  # place; numbers are completed in a copy of their own.
  bases <- function(v) {
    b <- valida_ra(v, c(tipo, "base"), FALSE)
    generate_digit(b, tipo)
    b
  }
  if (is_arrow(x)) {
    return(arrow_texts(x, sys.call(), coluna, bases))
  }
  y <- check_x(x)
  if (is.character(y) || is.factor(y)) {
    return(with_names_of(block_strings(bases(y)), x))
  }
  y <- y[]
  generate_digit(y, tipo)
  with_names_of(y, x)
}

# doc_completar() of Inscrições Estaduais. Texts (a factor as its levels'
# texts) are completed to their canonical text in place, and so are numbers,
# as numbers; Arrow input becomes a block of its bases, completed in place
# to the canonical texts.
ie_completed <- function(x, uf, call, coluna) {
  complete <- function(input, v) {
    generate_digit(if (identical(input$kind, "ie")) list(v, input$x[[2L]]) else v, input$kind)
    v
  }
  if (is_arrow(x)) {
    return(ie_text_answer(x, uf, call, coluna, function(input) {
      complete(input, valida_ra(input$x, c(input$kind, "base"), FALSE))
    }))
  }
  y <- check_x(x, call)
  y <- if (is.factor(y)) as.character(y) else y[]
  input <- ie_input(y, uf, length(y), call)
  with_names_of(complete(input, y), x)
}

#' Mask document numbers for publication
#'
#' `doc_anonimizar()` writes every value of `x` in the mask the federal
#' government applies when it publishes CPFs, as in its transparency
#' portal: the first three and the last two digits hidden, the rest kept,
#' `***.444.777-**`. The other personal kinds get the analogous mask: the
#' first and the last groups of the kind's usual mask (see [doc_formatar()])
#' hidden, the groups between them kept.
#'
#' | Kind | Usual mask | Published mask |
#' |---|---|---|
#' | CPF | `111.444.777-35` | `***.444.777-**` |
#' | PIS | `120.30405.06-1` | `***.30405.06-*` |
#' | CEI | `11.122.23334/43` | `**.122.23334/**` |
#' | CNS | `100 0000 0000 0007` | `*** 0000 0000 ****` |
#'
#' A CNPJ names a company and is public, and the other kinds (see
#' [quintarel-tipos]) have no mask the government publishes them in: asking
#' to mask one of them is an error.
#'
#' A value is either a full document, in any form that [doc_validar()]
#' reads, which must be valid; or a value already masked, which is given
#' back as it is. A masked value is a text written exactly as the published
#' mask of `tipo` (`***.444.777-**`) or as the same without its punctuation
#' (`***444777**`): asterisks in the hidden positions, ASCII digits in the
#' kept ones, nothing before or after. The result is always the published
#' mask, so `doc_anonimizar(full) == doc_anonimizar(published)` joins a
#' register that has the full numbers with one that was published masked.
#' A masked value cannot be checked: its check digits are hidden. Any other
#' text with an asterisk, such as another kind's mask, gives `NA`, and so
#' does a text masked with any other mask character or look-alike
#' (`"###.444.777-##"`, full-width or small asterisks, bullets, a
#' multiplication sign): its hidden digits are not known, and its kept
#' digits must not be taken for a document.
#'
#' `r text_answers_help`
#'
#' @inheritParams doc_validar
#' @param x Document values in any form [doc_validar()] reads, full or
#'   masked: a character vector, a factor, a double, integer or
#'   [bit64::integer64] vector, or Arrow data (see [quintarel-arrow]).
#' @param tipo Kind of document: `"cpf"`, `"pis"` (or its names `"nis"`,
#'   `"nit"`, `"pasep"`), `"cei"` or `"cns"`, in any case.
#' @return A character vector of `length(x)` that keeps `names(x)`: the
#'   published mask of each value; for Arrow input, Arrow text (see
#'   [quintarel-arrow]), null where the vector has `NA`. `NA` for a missing value, for a full value
#'   that is not a valid document and for a text that is neither.
#' @seealso `r conventions_help`
#' @examples
#' doc_anonimizar(c("111.444.777-35", "11144477735", "***.444.777-**", "***444777**",
#'                  "111.444.777-36", NA))
#' doc_anonimizar(11144477735)
#' doc_anonimizar("120.30405.06-1", tipo = "pis")
#' doc_anonimizar("100000000000007", tipo = "cns")
#' @concept format and publish
#' @export
doc_anonimizar <- function(x, tipo = "cpf", estrito = FALSE, coluna = NULL) {
  if (is_kind_name(tipo, "cnpj")) {
    quintarel_abort(
      gettextf(
        "`tipo` must be one of %s: a CNPJ is public and is not masked.",
        paste0('"', masked_kinds, '"', collapse = ", ")
      ),
      "quintarel_error_tipo", sys.call()
    )
  }
  tipo <- check_tipo(tipo, accepted = masked_kinds)
  estrito <- check_flag(estrito, "estrito")
  coluna <- check_coluna(coluna, x, sys.call())
  # A valid document, or a text written exactly in the published mask
  # (with or without its separators), is written in the published mask.
  text_answer(x, text_reading(tipo, estrito, valid = TRUE, mask = published_mask_of(tipo),
                              more = "published"),
              sys.call(), coluna)
}

# The paragraph of the help of each text function on how its answers are
# made, written into each page by roxygen from here.
text_answers_help <- paste(
  "The native routines read every value and write every answer, in one pass on the threads of",
  "[doc_threads()], whatever the input form and the session's locale: an R text and the Arrow",
  "text of the same bytes get the same answer. On Arrow input the answer is Arrow text, written",
  "without R strings (see [quintarel-arrow]): a few hundredths of a second for a million",
  "formatted CPFs, a few times what [doc_validar()] takes. For R input the answer is made into a",
  "plain character vector by nanoarrow's conversion; making R strings is then most of the time,",
  "on a large register seconds for a million values. [doc_integer64()] is the compact canonical",
  "form of the numeric kinds."
)

# Text answers. The routines write them in one pass over any input form,
# asked with the reading options after the kind name (src/writer.h), as a
# block: `valid`, one logical per element; `bytes`, the answers one after
# the other; `width`, the one width of every answer, `bytes` being then a
# raw matrix of one column per answer (per element, for the bases to
# complete); or NA, with the answers' offsets in `ends`. R only turns a
# block into an Arrow string array, without one R string (its bytes are the
# data buffer), and, for R input, that array into R strings through
# nanoarrow's conversion.

# The reading options of a text answer of `tipo`: "canonical", and then
# "strict" to read strictly, "valid" for valid documents only, `mask` to
# write them in (a 0 for each value; see src/writer.h) and any `more`.
text_reading <- function(tipo, estrito = FALSE, valid = FALSE, mask = NULL, more = NULL) {
  c(tipo, "canonical", if (estrito) "strict", if (valid) "valid",
    if (!is.null(mask)) paste0("mask=", mask), more)
}

# The usual mask of a kind, as its table writes it.
mask_of <- function(tipo) kind_table$mask[[match(tipo, kinds)]]

# The published mask of a kind: its usual mask with its first and last
# groups of values hidden.
published_mask_of <- function(tipo) {
  mask <- kind_mask[[tipo]]
  k <- length(mask$widths)
  groups <- strrep("0", mask$widths)
  groups[c(1L, k)] <- strrep("*", mask$widths[c(1L, k)])
  paste0(groups, c(mask$separators, ""), collapse = "")
}

text_block <- function(valid, bytes, width) {
  dim(bytes) <- c(width, sum(valid))
  list(valid = valid, bytes = bytes, width = width)
}

# Whether a block keeps a slot for every element, answered or not (the
# completed bases); the others hold the answers only.
block_is_full <- function(b) is.null(b$ends) && length(b$bytes) != sum(b$valid) * b$width

block_is_large <- function(b) length(b$bytes) > .Machine$integer.max

# A block as a nanoarrow string array; large_string when its data does not
# fit 32-bit offsets. The slot of an element without an answer is a null
# that keeps its bytes, as Arrow allows.
block_array <- function(b, large = block_is_large(b)) {
  n <- length(b$valid)
  offsets <- block_offsets(b)
  offsets <- if (large) bit64::as.integer64(offsets) else as.integer(offsets)
  array <- nanoarrow::nanoarrow_array_init(
    if (large) nanoarrow::na_large_string() else nanoarrow::na_string()
  )
  bytes <- b$bytes
  dim(bytes) <- NULL
  nanoarrow::nanoarrow_array_modify(array, list(
    length = n, null_count = sum(!b$valid),
    buffers = list(validity_buffer(b$valid), nanoarrow::as_nanoarrow_buffer(offsets),
                   nanoarrow::as_nanoarrow_buffer(bytes))
  ), validate = FALSE)
}

# Where each element's answer ends in the bytes of a block, from a 0.
block_offsets <- function(b) {
  if (!is.null(b$ends)) {
    return(b$ends)
  }
  if (block_is_full(b) || all(b$valid)) {
    # Whole numbers while they fit, so that no copy is made of them.
    from <- if (block_is_large(b)) 0 else 0L
    return(seq.int(from, by = b$width, length.out = length(b$valid) + 1L))
  }
  c(0, cumsum(b$valid * as.double(b$width)))
}

# A block as a character vector, `NA` where there is no answer: nanoarrow's
# conversion, made a plain character vector at once.
block_strings <- function(b) {
  nanoarrow::convert_array(block_array(b), character())[]
}

# A validity bitmap, least significant bit first; NULL when nothing is missing.
validity_buffer <- function(valid) {
  if (all(valid)) {
    return(NULL)
  }
  bits <- c(valid, logical((8L - length(valid) %% 8L) %% 8L))
  nanoarrow::as_nanoarrow_buffer(packBits(bits, "raw"))
}

# The text answer of `x` for the reading options `options`: Arrow for
# Arrow input (see arrow_texts()), else the character vector of the block,
# with the names of `x`; or, given `r_value`, what it makes of the block.
text_answer <- function(x, options, call, coluna = NULL, r_value = NULL, ...) {
  if (is_arrow(x)) {
    return(arrow_texts(x, call, coluna, answer_block(options), ...))
  }
  b <- valida_ra(check_x(x, call), options, FALSE)
  if (!is.null(r_value)) {
    return(r_value(b))
  }
  with_names_of(block_strings(b), x)
}

answer_block <- function(options) function(v) valida_ra(v, options, FALSE)

# The answer of `block` over Arrow input, as Arrow: an array for an array or
# a vctr, a stream of the batches' answers for a stream, each batch's answer
# made as the batch is read and the input released at the end. nanoarrow
# makes streams only over arrays already made, so the answer stream holds
# the answers (their buffers, no R strings) and no input. `array_of` makes
# an array of a block; `schema` is the answers' schema.
arrow_texts <- function(x, call, coluna, block, array_of = block_array,
                        schema = function(large) {
                          if (large) nanoarrow::na_large_string() else nanoarrow::na_string()
                        }) {
  x <- arrow_input(x)
  one <- function(a, ...) arrow_call(block(a), call)
  if (inherits(x, "nanoarrow_array_stream")) {
    return(stream_texts(read_batches(x, call, coluna, one), coluna, array_of, schema))
  }
  if (!is.null(coluna)) x <- arrow_column(x, coluna, call)
  b <- one(x)
  array_of(b, large = block_is_large(b))
}

# The answer stream of the blocks of a stream's batches, `read` as
# read_batches() gives them. Record batches in, record batches out, of one
# column named as the one read: an Arrow IPC file holds record batches only,
# so the answer can be written into one as it comes.
stream_texts <- function(read, coluna, array_of, schema) {
  large <- any(vapply(read$batches, block_is_large, NA))
  arrays <- lapply(read$batches, array_of, large = large)
  out_schema <- schema(large)
  name <- if (!is.null(coluna)) coluna else batch_column_name(read$schema)
  if (!is.null(name) && !identical(out_schema$format, "+s")) {
    arrays <- lapply(arrays, one_column_batch, name = name)
    out_schema <- nanoarrow::na_struct(structure(list(out_schema), names = name))
  }
  nanoarrow::basic_array_stream(arrays, schema = out_schema, validate = FALSE)
}

# The canonical CNPJs of a block in the columns of the open CNPJ data, as
# arrays: the rows of the block's matrix that each column holds.
partes_arrays <- function(b) {
  part <- function(rows) {
    block_array(text_block(b$valid, b$bytes[rows, , drop = FALSE], length(rows)), large = FALSE)
  }
  # The head office is establishment 0001.
  matriz <- rep(NA, length(b$valid))
  at <- function(row, digit) b$bytes[row, ] == charToRaw(digit)
  matriz[b$valid] <- at(9L, "0") & at(10L, "0") & at(11L, "0") & at(12L, "1")
  list(basico = part(1:8), ordem = part(9:12), dv = part(13:14),
       matriz = nanoarrow::as_nanoarrow_array(matriz))
}

# doc_cnpj_partes() of a block of valid CNPJs: a struct array of its four
# columns.
partes_array <- function(b, large = FALSE) {
  nanoarrow::nanoarrow_array_modify(nanoarrow::nanoarrow_array_init(partes_schema()),
                                    list(length = length(b$valid), null_count = 0,
                                         children = partes_arrays(b)),
                                    validate = FALSE)
}

partes_schema <- function(large = FALSE) {
  nanoarrow::na_struct(list(basico = nanoarrow::na_string(), ordem = nanoarrow::na_string(),
                            dv = nanoarrow::na_string(), matriz = nanoarrow::na_bool()))
}

# The name of the one column of a record batch schema; NULL for any other.
batch_column_name <- function(schema) {
  if (!identical(schema$format, "+s") || length(schema$children) != 1L) {
    return(NULL)
  }
  schema$children[[1L]]$name %||% ""
}

`%||%` <- function(a, b) if (is.null(a)) b else a

# A record batch of the one column `array`, named `name`.
one_column_batch <- function(array, name) {
  schema <- nanoarrow::na_struct(
    structure(list(nanoarrow::infer_nanoarrow_schema(array)), names = name)
  )
  nanoarrow::nanoarrow_array_modify(
    nanoarrow::nanoarrow_array_init(schema),
    list(length = array$length, null_count = 0, children = structure(list(array), names = name)),
    validate = FALSE
  )
}
