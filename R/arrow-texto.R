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
block_is_full <- function(b) is.null(b$ends) && NCOL(b$bytes) != sum(b$valid)

block_is_large <- function(b) length(b$bytes) > .Machine$integer.max

# A block as a nanoarrow string array; large_string when its data does not
# fit 32-bit offsets. The slot of an element without an answer is a null
# that keeps its bytes, as Arrow allows.
block_array <- function(b, large = block_is_large(b)) {
  n <- length(b$valid)
  offsets <- if (!is.null(b$ends)) {
    b$ends
  } else if (block_is_full(b) || all(b$valid)) {
    seq.int(0, by = b$width, length.out = n + 1L)
  } else {
    c(0, cumsum(b$valid * as.double(b$width)))
  }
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
  one <- function(a) arrow_call(block(a), call)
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
