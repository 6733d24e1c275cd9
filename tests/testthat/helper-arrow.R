# Arrow input for the tests, made with nanoarrow alone: arrays of every type
# the package reads, built from R values or from raw buffers, and the same
# values in every form the package takes.

# A validity bitmap, least significant bit first; NULL when no value is
# missing.
validity_bitmap <- function(valid) {
  if (all(valid)) {
    return(NULL)
  }
  bits <- c(valid, logical((8L - length(valid) %% 8L) %% 8L))
  nanoarrow::as_nanoarrow_buffer(packBits(bits, "raw"))
}

# An array of `schema` from its buffers after the validity bitmap of `valid`.
# With `validate = FALSE` nanoarrow lets an array through that breaks the
# format.
array_from_buffers <- function(schema, valid, buffers, dictionary = NULL, validate = TRUE) {
  values <- list(length = length(valid), null_count = sum(!valid),
                 buffers = c(list(validity_bitmap(valid)), buffers))
  if (!is.null(dictionary)) values$dictionary <- dictionary
  nanoarrow::nanoarrow_array_modify(nanoarrow::nanoarrow_array_init(schema), values,
                                    validate = validate)
}

# A uint64 array holding the bits of an integer64 vector: a negative number
# becomes a value above 2^63 - 1. Missing values are nulls.
uint64_array <- function(x) {
  array_from_buffers(nanoarrow::na_uint64(), !is.na(x), list(nanoarrow::as_nanoarrow_buffer(x)))
}

# A double array in which NaN is a value, as in R; NA is a null.
double_array <- function(x) {
  array_from_buffers(nanoarrow::na_double(), !is.na(x) | is.nan(x),
                     list(nanoarrow::as_nanoarrow_buffer(as.double(x))))
}

# Little-endian integers of `width` bytes.
int_bytes <- function(x, width) {
  if (width == 8L) {
    return(nanoarrow::as_nanoarrow_buffer(bit64::as.integer64(x)))
  }
  nanoarrow::as_nanoarrow_buffer(writeBin(as.integer(x), raw(), size = width, endian = "little"))
}

# The texts `x` as a dictionary with indices of type `index` (a nanoarrow
# integer schema) into `values`, an array of the distinct texts in the order
# they come unless given.
dictionary_array <- function(x, index = nanoarrow::na_int32(),
                             values = nanoarrow::as_nanoarrow_array(unique(x[!is.na(x)]))) {
  width <- c(c = 1L, C = 1L, s = 2L, S = 2L, i = 4L, I = 4L, l = 8L, L = 8L)[[index$format]]
  codes <- match(x, nanoarrow::convert_array(values)) - 1L
  valid <- !is.na(codes)
  codes[!valid] <- 0L
  schema <- nanoarrow::na_dictionary(nanoarrow::infer_nanoarrow_schema(values), index)
  array_from_buffers(schema, valid, list(int_bytes(codes, width)), dictionary = values)
}

# A record batch (struct) of one column, `v`, holding `column`.
record_batch <- function(column) {
  schema <- nanoarrow::infer_nanoarrow_schema(column)
  batch <- nanoarrow::na_struct(list(v = schema))
  if (identical(schema$format, "vu")) {
    # nanoarrow moves only the fixed buffers of a type into a struct, so a
    # column of string views is built from its values.
    return(nanoarrow::as_nanoarrow_array(
      data.frame(v = nanoarrow::convert_array(column), stringsAsFactors = FALSE), schema = batch
    ))
  }
  nanoarrow::nanoarrow_array_modify(
    nanoarrow::nanoarrow_array_init(batch),
    list(length = column$length, null_count = 0, children = list(v = column))
  )
}

# The `n` elements of `array` from position `from` (0-based), as a slice
# that keeps the buffers whole: a non-zero offset.
slice_array <- function(array, from, n) {
  nanoarrow::nanoarrow_array_modify(array, list(
    offset = array$offset + from, length = n,
    null_count = if (identical(array$null_count, 0L)) 0 else -1
  ))
}

# A stream of the arrays that `make` builds from consecutive pieces of `x`,
# cut at random, some pieces empty when `empty` is TRUE.
random_stream <- function(x, make, empty = TRUE) {
  n <- length(x)
  ends <- c(0L, sort(sample.int(n + 1L, sample(1:5, 1L), replace = TRUE) - 1L), n)
  if (!empty) ends <- unique(ends)
  pieces <- lapply(seq_len(length(ends) - 1L), function(k) {
    make(x[seq.int(ends[k] + 1L, length.out = ends[k + 1L] - ends[k])])
  })
  nanoarrow::basic_array_stream(pieces, schema = nanoarrow::infer_nanoarrow_schema(pieces[[1]]))
}

# The values `x` in every Arrow form the package reads, each a function
# that makes the input afresh (a stream is read only once): an array, a
# slice of a longer one, a record batch and a slice of one, a vctr and a
# slice of a chunked one, streams of arrays and of record batches.
# `make(values)` builds an array of the type under test. Random values of
# `x` pad the slices.
arrow_forms <- function(x, make, empty = TRUE) {
  n <- length(x)
  before <- x[sample.int(n, sample(1:4, 1L), replace = TRUE)]
  after <- x[sample.int(n, sample(0:4, 1L), replace = TRUE)]
  longer <- c(before, x, after)
  inside <- length(before) + seq_len(n)
  forms <- list(
    array = function() make(x),
    slice = function() slice_array(make(longer), length(before), n),
    record_batch = function() record_batch(make(x)),
    record_batch_of_slice = function() record_batch(slice_array(make(longer), length(before), n)),
    record_batch_slice = function() slice_array(record_batch(make(longer)), length(before), n),
    vctr = function() nanoarrow::as_nanoarrow_vctr(make(x)),
    vctr_slice = function() {
      nanoarrow::as_nanoarrow_vctr(random_stream(longer, make, empty))[min(inside):max(inside)]
    },
    stream = function() random_stream(x, make, empty),
    stream_of_batches = function() random_stream(x, function(v) record_batch(make(v)), empty)
  )
  if (identical(nanoarrow::infer_nanoarrow_schema(make(x[1]))$format, "vu")) {
    # nanoarrow cannot slice a record batch of string views.
    forms$record_batch_slice <- NULL
  }
  forms
}

# Writes the length (`field = "length"`) or the offset of an array in place,
# or of its dictionary or first column (`part`), to values nanoarrow refuses
# to make, such as negative ones. Compiled on first use; the test is skipped
# where there is no compiler.
set_array_field <- local({
  lib <- NULL
  function(array, field, value, part = c("array", "dictionary", "column")) {
    if (is.null(lib)) {
      dir <- tempfile("arrow-field")
      dir.create(dir)
      src <- file.path(dir, "arrow_field.c")
      writeLines(c(
        "#include <stdint.h>",
        "#include <Rinternals.h>",
        "struct ArrowArray {",
        "  int64_t length, null_count, offset, n_buffers, n_children;",
        "  const void** buffers;",
        "  struct ArrowArray** children;",
        "  struct ArrowArray* dictionary;",
        "  void (*release)(struct ArrowArray*);",
        "  void* private_data;",
        "};",
        "SEXP set_array_field(SEXP x, SEXP part, SEXP field, SEXP value) {",
        "  struct ArrowArray* a = (struct ArrowArray*) R_ExternalPtrAddr(x);",
        "  if (asInteger(part) == 1) a = a->dictionary;",
        "  if (asInteger(part) == 2) a = a->children[0];",
        "  if (asInteger(field) == 0) a->length = (int64_t) asReal(value);",
        "  else a->offset = (int64_t) asReal(value);",
        "  return R_NilValue;",
        "}"
      ), src)
      out <- suppressWarnings(system2(file.path(R.home("bin"), "R"),
                                      c("CMD", "SHLIB", shQuote(src)), stdout = TRUE,
                                      stderr = TRUE))
      so <- sub("\\.c$", .Platform$dynlib.ext, src)
      testthat::skip_if_not(file.exists(so), paste(c("no C compiler:", out), collapse = "\n"))
      lib <<- dyn.load(so)
    }
    parts <- c("array", "dictionary", "column")
    .Call(lib$set_array_field, array, match(match.arg(part), parts) - 1L,
          as.integer(field != "length"), as.double(value))
    invisible(array)
  }
})
