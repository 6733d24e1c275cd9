#' Large registers: Arrow input
#'
#' [doc_validar()], [doc_diagnosticar()] and [doc_integer64()] read Arrow
#' data straight from its buffers, in C++, so that a register of tens of
#' millions of rows goes from a file to its answers without R ever making
#' one string per value: making R strings of document texts costs 100 to
#' 1000 times the checks themselves, more and more as R's string cache
#' fills.
#'
#' @section Forms:
#' A `nanoarrow_array`, a `nanoarrow_array_stream`, a nanoarrow vctr, and
#' anything [nanoarrow::as_nanoarrow_array_stream()] takes: arrow's `Array`,
#' `ChunkedArray`, `Table` and `RecordBatchReader`, the result of
#' `DBI::dbFetchArrow()` from DuckDB. Arrow types: string, large_string,
#' string_view, dictionaries of them (each dictionary value judged once, as
#' the levels of a factor), int64, uint64, int32 and double, and null (a
#' column of missing values only, as an all-`NA` logical vector is). Nulls
#' are missing values; an array's offset (a slice) is honoured. A record batch
#' (struct) of one column is read as that column; one of several columns is
#' an error of class `quintarel_error_arrow_columns` that names them, and
#' any other type an error of class `quintarel_error_arrow_type` that names
#' it.
#'
#' @section Same answers:
#' A value gets the same result, status code and integer64 whatever form it
#' arrives in: an Arrow string as the R string of the same bytes (Arrow text
#' is UTF-8), an Arrow int64 or uint64 as an `integer64`, an Arrow int32 or
#' double as an R number. A uint64 above the range of `integer64` is no
#' document.
#'
#' @section Streams:
#' A stream is read batch by batch and released at the end: it can be read
#' only once. [doc_validar()] and [doc_integer64()] hold the result and one
#' batch, never the whole input. [doc_diagnosticar()] returns the input in
#' its `dado` column as a nanoarrow vctr, so it reads a stream whole into
#' one first (the batches as they are, without R strings). A stream that
#' fails part-way gives an error of class `quintarel_error_arrow_stream`
#' carrying the producer's message. A user interrupt is honoured between
#' batches and inside long ones.
#'
#' @section Checks:
#' Every array is checked before any of its values is read: a released
#' array or stream, a schema that does not match the array, offsets that
#' decrease, a missing buffer, a null count with no validity bitmap, a
#' negative length or offset, a string view that reaches past its buffer
#' give an error of class `quintarel_error_arrow_invalid`. Every error about
#' the Arrow data itself (`quintarel_error_arrow_invalid`, `_type`,
#' `_columns`, `_stream`) also has the class `quintarel_error_arrow_data`,
#' apart from the errors about arguments, such as `quintarel_error_arrow`
#' for the `arrow` argument of [doc_gerar()]. The Arrow C data interface does not
#' carry the size of a string array's data buffer, so an array whose
#' offsets promise more bytes than its producer wrote cannot be told from a
#' sound one: such an array is trusted, as every Arrow consumer trusts it.
#'
#' @section Functions that make R strings:
#' [doc_normalizar()], [doc_formatar()] and [doc_completar()] take Arrow
#' input too, but their text results are R strings: they convert the input
#' to an R vector first, the slow path. [doc_integer64()] is the compact
#' canonical form of the numeric kinds.
#'
#' @examples
#' # An Arrow IPC file written and read with nanoarrow alone: a record
#' # batch of one column of 1000 formatted CPFs, made without R strings.
#' docs <- doc_gerar(1000, formatado = TRUE, arrow = TRUE)
#' batch <- nanoarrow::nanoarrow_array_modify(
#'   nanoarrow::nanoarrow_array_init(
#'     nanoarrow::na_struct(list(cpf = nanoarrow::na_string()))
#'   ),
#'   list(length = docs$length, null_count = 0, children = list(cpf = docs))
#' )
#' path <- tempfile(fileext = ".arrows")
#' nanoarrow::write_nanoarrow(batch, path)
#' table(doc_validar(nanoarrow::read_nanoarrow(path)))
#' head(doc_integer64(nanoarrow::read_nanoarrow(path)))
#' head(doc_diagnosticar(nanoarrow::read_nanoarrow(path)))
#' unlink(path)
#' @name quintarel-arrow
#' @concept large registers
NULL

# Arrow input: nanoarrow's arrays, streams and vctrs, and whatever
# nanoarrow::as_nanoarrow_array_stream() takes (arrow's Array, ChunkedArray,
# Table and RecordBatchReader, a DuckDB result). The routines read such input
# straight from its buffers, so a register never becomes one R string per
# value.

nanoarrow_forms <- c("nanoarrow_array", "nanoarrow_array_stream", "nanoarrow_vctr")

# TRUE for Arrow input. An R data frame is not: it is refused like any other
# R object that is not a vector of document values.
is_arrow <- function(x) {
  if (inherits(x, nanoarrow_forms)) {
    return(TRUE)
  }
  cls <- oldClass(x)
  if (is.null(cls) || inherits(x, "data.frame")) {
    return(FALSE)
  }
  ns <- asNamespace("nanoarrow")
  for (k in cls) {
    if (!is.null(utils::getS3method("as_nanoarrow_array_stream", k, optional = TRUE,
                                    envir = ns))) {
      return(TRUE)
    }
  }
  FALSE
}

# The form the routines read: a nanoarrow array, stream or vctr as it is,
# anything else as a stream.
arrow_input <- function(x) {
  if (inherits(x, nanoarrow_forms)) {
    return(x)
  }
  nanoarrow::as_nanoarrow_array_stream(x)
}

# The values as a nanoarrow vctr, which a data frame can hold as a column
# without turning the values into R strings. A stream is read whole into it,
# batch by batch, and released.
arrow_vctr <- function(x, call) {
  if (inherits(x, "nanoarrow_vctr")) {
    return(one_column(x))
  }
  if (inherits(x, "nanoarrow_array")) {
    # Checked by the routine first: nanoarrow's own refusals of a broken
    # array are less clear.
    arrow_call(valida_ra(x, "cpf", FALSE), call)
    return(one_column(nanoarrow::as_nanoarrow_vctr(x)))
  }
  read <- read_batches(arrow_input(x), call)
  stream <- nanoarrow::basic_array_stream(read$batches, schema = read$schema, validate = FALSE)
  one_column(nanoarrow::as_nanoarrow_vctr(stream))
}

# Every batch of a stream, and its schema; the stream is released at the
# end, whether it ends well or not. A failure of the producer is an error of
# the package's class that carries the producer's message.
read_batches <- function(stream, call) {
  check_released(stream, call)
  on.exit(nanoarrow::nanoarrow_pointer_release(stream))
  failed <- function(e) {
    quintarel_abort(gettextf("The Arrow stream failed: %s", conditionMessage(e)),
                    c("quintarel_error_arrow_stream", "quintarel_error_arrow_data"), call)
  }
  schema <- tryCatch(stream$get_schema(), error = failed)
  arrow_call(valida_ra(nanoarrow::basic_array_stream(list(), schema = schema), "cpf", FALSE),
             call)
  batches <- list()
  repeat {
    batch <- tryCatch(stream$get_next(schema, validate = FALSE), error = failed)
    if (is.null(batch)) break
    batches[[length(batches) + 1L]] <- batch
  }
  list(schema = schema, batches = batches)
}

check_released <- function(stream, call) {
  if (!nanoarrow::nanoarrow_pointer_is_valid(stream)) {
    quintarel_abort(gettext("Invalid Arrow stream: it has been released."),
                    c("quintarel_error_arrow_invalid", "quintarel_error_arrow_data"), call)
  }
}

# A whole vctr of record batches of one column, as the vctr of that column,
# so that a data frame shows the values and not batches. Batches with nulls
# of their own, and slices, stay as they are.
one_column <- function(v) {
  # A broken vctr stays as it is: the routine refuses it with the reason.
  tryCatch(unwrapped(v), error = function(e) v)
}

unwrapped <- function(v) {
  schema <- nanoarrow::infer_nanoarrow_schema(v)
  if (!identical(schema$format, "+s") || length(schema$children) != 1L ||
      identical(schema$children[[1L]]$format, "+s") || !is_whole(v)) {
    return(v)
  }
  columns <- lapply(attr(v, "chunks", exact = TRUE), column_of)
  if (any(vapply(columns, is.null, NA))) {
    return(v)
  }
  stream <- nanoarrow::basic_array_stream(columns, schema = schema$children[[1L]],
                                          validate = FALSE)
  nanoarrow::as_nanoarrow_vctr(stream)
}

# TRUE for a vctr that holds all the values of its chunks.
is_whole <- function(v) {
  total <- sum(vapply(attr(v, "chunks", exact = TRUE), function(a) as.double(a$length), 0))
  length(v) == total && (total == 0 || unclass(v)[1L] == 1L)
}

# The column of a record batch of one column, sliced as the batch is; NULL
# for a batch with nulls of its own, unless `nulls` says they are dealt with.
column_of <- function(batch, nulls = FALSE) {
  if (batch$null_count != 0L && !nulls) {
    return(NULL)
  }
  column <- batch$children[[1L]]
  if (batch$offset != 0L || column$length != batch$length) {
    column <- nanoarrow::nanoarrow_array_modify(
      column, list(offset = column$offset + batch$offset, length = batch$length)
    )
  }
  column
}

# A stream can be read only once; functions that read their input more than
# once (one pass per kind, say) take it through here first. R vectors and
# Arrow arrays and vctrs pass unchanged.
arrow_reusable <- function(x, call = sys.call(-1)) {
  if (is_arrow(x) && !inherits(x, c("nanoarrow_array", "nanoarrow_vctr"))) {
    return(arrow_vctr(x, call))
  }
  x
}

# The R vector that holds the same values, for the functions whose result
# is made of R strings anyway. The routine checks the input first, as it
# does before reading any value; 64-bit integers are read by it as
# integer64, and every other type by nanoarrow, batch by batch, a record
# batch of one column as that column.
arrow_as_vector <- function(x, call) {
  x <- arrow_reusable(x, call)
  arrow_call(valida_ra(x, "cpf", FALSE), call)
  schema <- nanoarrow::infer_nanoarrow_schema(x)
  column <- if (identical(schema$format, "+s")) schema$children[[1L]] else schema
  if (is.null(column$dictionary) && column$format %in% c("l", "L")) {
    return(converter_ra_(x))
  }
  chunks <- if (inherits(x, "nanoarrow_vctr")) attr(x, "chunks", exact = TRUE) else list(x)
  out <- do.call(c, lapply(chunks, chunk_values, call = call))
  if (is.null(out)) out <- character(0)
  if (inherits(x, "nanoarrow_vctr")) out <- out[unclass(x)]
  out
}

# The values of one array as an R vector; a record batch gives its column,
# missing where the batch itself has a null.
chunk_values <- function(array, call) {
  missing <- NULL
  if (identical(nanoarrow::infer_nanoarrow_schema(array)$format, "+s")) {
    if (array$null_count != 0L) {
      bits <- nanoarrow::convert_buffer(array$buffers[[1L]])
      missing <- !bits[array$offset + seq_len(array$length)]
    }
    array <- column_of(array, nulls = TRUE)
  }
  # R strings cannot hold a NUL byte: such a text has no R form.
  out <- arrow_call(nanoarrow::convert_array(array), call, "quintarel_error_arrow_invalid")
  if (is.factor(out)) out <- as.character(out)
  if (!is.null(missing)) out[missing] <- NA
  out
}

# Runs a routine on Arrow input; its refusals of the input become the
# package's classed errors, pointing at the user's call. With `other`, any
# other error (nanoarrow's, say) becomes one of that class too.
arrow_call <- function(expr, call, other = NULL) {
  tryCatch(expr, error = function(e) {
    cls <- class(e)[1L]
    if (!startsWith(cls, "quintarel_error_arrow_")) {
      if (is.null(other)) stop(e)
      cls <- other
    }
    quintarel_abort(conditionMessage(e), unique(c(cls, "quintarel_error_arrow_data")), call)
  })
}
