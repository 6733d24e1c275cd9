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
#' (struct) of one column is read as that column; of several columns, the
#' one that `coluna` names is read where it is (a null of the batch itself
#' is a missing value), and without `coluna` they are an error of class
#' `quintarel_error_arrow_columns` that names them. Any other type is an
#' error of class `quintarel_error_arrow_type` that names it.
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
#' batch, never the whole input; the text functions hold their answers and
#' one batch. [doc_diagnosticar()] returns the input in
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
#' @section Text answers as Arrow:
#' R's global string cache hashes document numbers badly (a million
#' formatted CPFs take 24 to 48 seconds to become R strings), so the functions
#' whose answers are text, [doc_normalizar()], [doc_formatar()],
#' [doc_completar()], [doc_anonimizar()], [doc_cnpj_partes()] and
#' [doc_cnpj_juntar()], answer Arrow input with Arrow text: a
#' nanoarrow string array (for [doc_cnpj_partes()] a struct array of its
#' four columns) of the input's length, null where the same R values give
#' `NA`, and the same values. The routines that read the values write the
#' answers straight into the answer's data buffer, on the threads of
#' [doc_threads()], without one R string: a few times the time of
#' [doc_validar()] here. An array or a vctr gives an array
#' (a string array, or large_string when its data passes 2 GiB); a stream
#' gives a stream of the batches' answers, each made as its batch is read,
#' the input released at the end, and record batches of one column, named
#' as the column read, when the input is record batches, so that
#' `nanoarrow::write_nanoarrow(doc_normalizar(nanoarrow::read_nanoarrow(a)), b)`
#' cleans a file into another. nanoarrow makes streams only of arrays already
#' made, so the answer stream holds the answers, 11 to 18 bytes a value with
#' their offsets, and none of the input. A dictionary gives a plain array,
#' each dictionary value answered once. A NUL byte in an Arrow string is
#' punctuation, as everywhere else in the reading rule.
#'
#' An Inscrição Estadual read by a column of states, and
#' [doc_cnpj_juntar()], give an array for a stream too. [doc_integer64()]
#' is the most compact canonical form of the numeric kinds, 8 bytes a value.
#'
#' @section Registers split into files:
#' [doc_validar_arquivos()] counts the valid, invalid, rejected and missing
#' values of each of many files, here or on the workers of a cluster.
#'
#' @seealso `r conventions_help`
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
arrow_vctr <- function(x, call, coluna = NULL) {
  if (!is.null(coluna)) x <- arrow_column(x, coluna, call)
  if (inherits(x, "nanoarrow_vctr")) {
    return(one_column(x))
  }
  if (inherits(x, "nanoarrow_array")) {
    # Checked by the routine first: nanoarrow's own refusals of a broken
    # array are less clear.
    arrow_call(valida_ra(x, c("cpf", "layout"), FALSE), call)
    return(one_column(nanoarrow::as_nanoarrow_vctr(x)))
  }
  read <- read_batches(arrow_input(x), call)
  stream <- nanoarrow::basic_array_stream(read$batches, schema = read$schema, validate = FALSE)
  one_column(nanoarrow::as_nanoarrow_vctr(stream))
}

# Every batch of a stream, and its schema; the stream is released at the
# end, whether it ends well or not. A failure of the producer is an error of
# the package's class that carries the producer's message. With `coluna`,
# each batch is that column of the record batch, and the schema its schema;
# `each` is applied to each batch as it comes (and to the whole record
# batch), so that a caller that keeps only what `each` returns holds one
# batch at a time.
read_batches <- function(stream, call, coluna = NULL, each = function(b, batch) b) {
  check_released(stream, call)
  on.exit(nanoarrow::nanoarrow_pointer_release(stream))
  failed <- function(e) {
    quintarel_abort(gettextf("The Arrow stream failed: %s", conditionMessage(e)),
                    c("quintarel_error_arrow_stream", "quintarel_error_arrow_data"), call)
  }
  schema <- tryCatch(stream$get_schema(), error = failed)
  k <- column_index(schema, coluna, call)
  column_schema <- if (is.null(k)) schema else schema$children[[k]]
  arrow_call(
    valida_ra(nanoarrow::basic_array_stream(list(), schema = column_schema), c("cpf", "layout"),
              FALSE),
    call
  )
  batches <- list()
  repeat {
    batch <- tryCatch(stream$get_next(schema, validate = FALSE), error = failed)
    if (is.null(batch)) break
    batches[[length(batches) + 1L]] <- each(if (is.null(k)) batch else batch_column(batch, k),
                                            batch)
  }
  list(schema = column_schema, batches = batches)
}

# `coluna` as the user gave it: NULL, or the name of one column of Arrow
# record batches.
check_coluna <- function(coluna, x, call) {
  if (is.null(coluna)) {
    return(NULL)
  }
  if (!is_column_name(coluna)) {
    quintarel_abort(gettext("`coluna` must be `NULL` or the name of one column."),
                    "quintarel_error_coluna", call)
  }
  if (!is_arrow(x)) {
    quintarel_abort(gettext("`coluna` names a column of Arrow data, and `x` is not Arrow data."),
                    "quintarel_error_coluna", call)
  }
  coluna
}

is_column_name <- function(coluna) {
  is.character(coluna) && length(coluna) == 1L && !is.na(coluna) && nzchar(coluna)
}

# The position of `coluna` among the columns of a record batch's schema;
# NULL when no column is named. Any other type, or a name that is not
# there, is an error that names the columns there are.
column_index <- function(schema, coluna, call) {
  if (is.null(coluna)) {
    return(NULL)
  }
  columns_error <- function(message) {
    quintarel_abort(message, c("quintarel_error_arrow_columns", "quintarel_error_arrow_data"),
                    call)
  }
  if (!identical(schema$format, "+s")) {
    columns_error(gettextf(
      "`coluna` is \"%s\", but the Arrow data is one column, not record batches.", coluna
    ))
  }
  names <- vapply(schema$children, function(s) if (is.null(s$name)) "" else s$name, "")
  k <- match(coluna, names)
  if (is.na(k)) {
    shown <- paste0('"', utils::head(names, 20L), '"', collapse = ", ")
    if (length(names) > 20L) shown <- paste0(shown, ", ...")
    columns_error(gettextf("The record batch has no column \"%s\"; its columns are %s.",
                          coluna, shown))
  }
  k
}

# Column `k` of a record batch, sliced as the batch is, without copying its
# values. A null of the batch itself (rare: readers and databases do not
# write them) is a null of the column: only the validity bitmap is made
# anew for that.
batch_column <- function(batch, k) {
  column <- batch$children[[k]]
  from <- column$offset + batch$offset
  n <- batch$length
  # A column of type null has no validity bitmap to take the batch's nulls:
  # it is all nulls anyway.
  if (batch$null_count == 0L || length(column$buffers) == 0L) {
    if (from == column$offset && n == column$length) {
      return(column)
    }
    return(nanoarrow::nanoarrow_array_modify(column, list(offset = from, length = n)))
  }
  valid <- validity_bits(batch, batch$offset, n) & validity_bits(column, from, n)
  bits <- c(logical(from), valid)
  bits <- c(bits, logical((8L - length(bits) %% 8L) %% 8L))
  buffers <- column$buffers
  buffers[[1L]] <- nanoarrow::as_nanoarrow_buffer(packBits(bits, "raw"))
  nanoarrow::nanoarrow_array_modify(
    column, list(offset = from, length = n, null_count = sum(!valid), buffers = buffers)
  )
}

# The validity of the `n` elements of an array from buffer position `from`:
# TRUE where the element is not null. An array of type null has no buffers
# and every element null.
validity_bits <- function(array, from, n) {
  if (length(array$buffers) == 0L) {
    return(rep(identical(array$null_count, 0L), n))
  }
  if (identical(array$null_count, 0L)) {
    return(rep(TRUE, n))
  }
  bits <- nanoarrow::convert_buffer(array$buffers[[1L]])
  if (length(bits) == 0L) {
    return(rep(TRUE, n))
  }
  bits[from + seq_len(n)]
}

# Arrow input reduced to the column `coluna` of its record batches: an
# array as an array, and anything else as a vctr (a stream read whole into
# it, without R strings). Input with no `coluna` is returned as it is.
arrow_column <- function(x, coluna, call) {
  if (is.null(coluna)) {
    return(x)
  }
  if (inherits(x, "nanoarrow_array")) {
    check_released(x, call, "array")
    k <- column_index(nanoarrow::infer_nanoarrow_schema(x), coluna, call)
    return(batch_column(x, k))
  }
  if (inherits(x, "nanoarrow_vctr")) {
    k <- column_index(nanoarrow::infer_nanoarrow_schema(x), coluna, call)
    chunks <- lapply(attr(x, "chunks", exact = TRUE), batch_column, k = k)
    schema <- nanoarrow::infer_nanoarrow_schema(x)$children[[k]]
    stream <- nanoarrow::basic_array_stream(chunks, schema = schema, validate = FALSE)
    out <- nanoarrow::as_nanoarrow_vctr(stream)
    return(if (is_whole(x)) out else out[unclass(x)])
  }
  read <- read_batches(arrow_input(x), call, coluna)
  stream <- nanoarrow::basic_array_stream(read$batches, schema = read$schema, validate = FALSE)
  nanoarrow::as_nanoarrow_vctr(stream)
}

# The result of `routine` over the column `coluna` of Arrow input, the
# results of its batches put together with `c()` after `empty`: a stream is
# read batch by batch, holding one batch and the results, anything else in
# place.
arrow_by_column <- function(x, coluna, routine, empty, call) {
  x <- arrow_input(x)
  if (is.null(coluna) || !inherits(x, "nanoarrow_array_stream")) {
    return(arrow_call(routine(arrow_column(x, coluna, call)), call))
  }
  parts <- read_batches(x, call, coluna, function(b, ...) arrow_call(routine(b), call))$batches
  if (length(parts) == 1L) parts[[1L]] else do.call(c, c(list(empty), parts))
}

check_released <- function(x, call, what = "stream") {
  if (!nanoarrow::nanoarrow_pointer_is_valid(x)) {
    message <- if (what == "stream") {
      gettext("Invalid Arrow stream: it has been read or released. A stream is read once: make it again to read its data again, or give an array or a nanoarrow vctr, which can be read many times.") # nolint: line_length_linter.
    } else {
      gettext("Invalid Arrow array: it has been released.")
    }
    quintarel_abort(message, c("quintarel_error_arrow_invalid", "quintarel_error_arrow_data"),
                    call)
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
  chunks <- attr(v, "chunks", exact = TRUE)
  if (any(vapply(chunks, function(batch) batch$null_count != 0L, NA))) {
    return(v)
  }
  columns <- lapply(chunks, batch_column, k = 1L)
  stream <- nanoarrow::basic_array_stream(columns, schema = schema$children[[1L]],
                                          validate = FALSE)
  nanoarrow::as_nanoarrow_vctr(stream)
}

# TRUE for a vctr that holds all the values of its chunks.
is_whole <- function(v) {
  total <- sum(vapply(attr(v, "chunks", exact = TRUE), function(a) as.double(a$length), 0))
  length(v) == total && (total == 0 || unclass(v)[1L] == 1L)
}

# A stream can be read only once; functions that read their input more than
# once (one pass per kind, say) take it through here first. R vectors and
# Arrow arrays and vctrs pass unchanged.
arrow_reusable <- function(x, call = sys.call(-1), coluna = NULL) {
  if (!is.null(coluna)) x <- arrow_column(x, coluna, call)
  if (is_arrow(x) && !inherits(x, c("nanoarrow_array", "nanoarrow_vctr"))) {
    return(arrow_vctr(x, call))
  }
  x
}

# Arrow input of text (or of missing values only) as it is, its layout
# checked; NULL for Arrow numbers. A record batch of one column is that
# column.
arrow_texts_only <- function(x, call) {
  arrow_call(valida_ra(x, c("cpf", "layout"), FALSE), call)
  schema <- nanoarrow::infer_nanoarrow_schema(x)
  column <- if (identical(schema$format, "+s")) schema$children[[1L]] else schema
  if (!is.null(column$dictionary)) column <- column$dictionary
  if (column$format %in% c("u", "U", "vu", "n")) x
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
