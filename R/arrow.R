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
#' the levels of a factor), int64, uint64, int32 and double. Nulls are
#' missing values; an array's offset (a slice) is honoured. A record batch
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
#' decrease, a missing buffer, a negative length or offset, a string view
#' that reaches past its buffer give an error of class
#' `quintarel_error_arrow_invalid`. The Arrow C data interface does not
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
#' # An Arrow IPC file written and read with nanoarrow alone.
#' path <- tempfile(fileext = ".arrows")
#' docs <- doc_gerar(1000, formatado = TRUE, arrow = TRUE)
#' nanoarrow::write_nanoarrow(docs, path)
#' stream <- nanoarrow::read_nanoarrow(path)
#' table(doc_validar(stream))
#' head(doc_integer64(nanoarrow::read_nanoarrow(path)))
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
# without turning the values into R strings. A stream is read whole into it.
arrow_vctr <- function(x) {
  if (inherits(x, "nanoarrow_vctr")) {
    return(x)
  }
  nanoarrow::as_nanoarrow_vctr(arrow_input(x))
}

# A stream can be read only once; functions that read their input more than
# once (one pass per kind, say) take it through here first. R vectors and
# Arrow arrays pass unchanged.
arrow_reusable <- function(x) {
  if (is_arrow(x) && !inherits(x, c("nanoarrow_array", "nanoarrow_vctr"))) {
    return(arrow_vctr(x))
  }
  x
}

# The R vector that holds the same values, for the functions whose result
# is made of R strings anyway: text stays text, 64-bit integers become
# integer64, a record batch of one column gives that column.
arrow_as_vector <- function(x, call) {
  x <- arrow_reusable(x)
  # The routine checks the type and the buffers before any value is read.
  arrow_call(valida_ra(x, "cpf", FALSE), call)
  schema <- nanoarrow::infer_nanoarrow_schema(x)
  column <- if (identical(schema$format, "+s")) schema$children[[1L]] else schema
  to <- if (column$format %in% c("l", "L") && is.null(column$dictionary)) bit64::integer64()
  out <- nanoarrow::convert_array_stream(nanoarrow::as_nanoarrow_array_stream(x), to = to)
  if (is.data.frame(out)) out <- out[[1L]]
  out
}

# Runs a routine on Arrow input; its refusals of the input become the
# package's classed errors, pointing at the user's call.
arrow_call <- function(expr, call) {
  tryCatch(expr, error = function(e) {
    cls <- class(e)[1L]
    if (!startsWith(cls, "quintarel_error_arrow")) stop(e)
    quintarel_abort(conditionMessage(e), c(cls, "quintarel_error_arrow"), call)
  })
}
