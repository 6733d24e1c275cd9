#' Clean a register split into files
#'
#' `doc_limpar_arquivos()` writes, for each file of a register, an Arrow IPC
#' stream file in `destino` with every column as it was, the column of
#' document values in canonical form (as [doc_normalizar()] gives it) or
#' formatted (as [doc_formatar()] gives it), and a column of status codes
#' (as [doc_diagnosticar()] gives them). Each file is read and written batch
#' by batch, straight from its buffers: its values never become R strings
#' (those of Inscrição Estadual do, as in [doc_normalizar()]), and a
#' process holds one batch of a file at a time. The files are spread as
#' [doc_validar_arquivos()] spreads them (see its Workers section), and the
#' result is its table of counts.
#'
#' Each output file is named after its input, with the extension `.arrows`
#' (`parte-1.arrows`, `parte-1.parquet` read through `ler` becomes
#' `parte-1.arrows`), and is written under a temporary name first, renamed
#' once whole: a file that fails leaves no part behind. No input is ever
#' overwritten: an output name that is an input's in `destino` (its own
#' folder) is refused, and so are two inputs that would give one output
#' name. An output file of a previous run is replaced.
#'
#' @section Speed:
#' Each value of a batch is read once, for its answer and its status code
#' together, and the batches are written straight from their buffers, byte
#' for byte as nanoarrow writes them: cleaning a register so takes about
#' twice its audit. `vignette("registros-grandes")` has the figures, and the
#' way to write the cleaned files as Parquet or CSV through DuckDB.
#'
#' @inheritParams doc_validar_arquivos
#' @param destino The folder the cleaned files are written in, created when
#'   it does not exist.
#' @param formatado `FALSE` (the default) for the canonical form of each
#'   value, `TRUE` for its usual mask.
#' @param erros The name of the column of status codes, added after the
#'   others: `"erros"` by default. A file that already has a column of that
#'   name fails.
#' @return The table of [doc_validar_arquivos()], one row per input file;
#'   `arquivo` is the input's path. The files written are in `destino`.
#' @seealso `r conventions_help`
#' @examples
#' dir <- tempfile()
#' dir.create(dir)
#' cpf <- c("11144477735", "111.444.777-35", "111.444.777-36", NA)
#' parte <- file.path(dir, "parte.arrows")
#' nanoarrow::write_nanoarrow(data.frame(id = 1:4, cpf = cpf), parte)
#' destino <- tempfile()
#' doc_limpar_arquivos(parte, destino, coluna = "cpf")
#' as.data.frame(nanoarrow::read_nanoarrow(file.path(destino, "parte.arrows")))
#' unlink(c(dir, destino), recursive = TRUE)
#' @concept large registers
#' @export
doc_limpar_arquivos <- function(arquivos, destino, tipo = "cpf", coluna = NULL,
                                formatado = FALSE, erros = "erros", ler = NULL, mapa = NULL,
                                continuar = FALSE, uf = NULL) {
  call <- sys.call()
  tipo <- check_tipo(tipo)
  check_audit(arquivos, coluna, ler, mapa, call)
  formatado <- check_flag(formatado, "formatado", call)
  continuar <- check_flag(continuar, "continuar", call)
  if (!is_column_name(erros)) {
    quintarel_abort(gettext("`erros` must be the name of one column."),
                    "quintarel_error_erros", call)
  }
  reading <- audit_reading(tipo, uf, call)
  if (!is.null(reading$column)) {
    quintarel_abort(
      gettext("`doc_limpar_arquivos()` takes one state in `uf`, not a column of states."),
      "quintarel_error_uf", call
    )
  }
  saidas <- output_paths(arquivos, destino, call)
  state <- if (kind_state[[tipo]]) toupper(trimws(uf)) else NULL
  task <- file_task("clean_file", list(
    saidas = structure(as.list(saidas), names = arquivos), tipo = tipo, kind = reading$kind,
    state = state, coluna = coluna, formatado = formatado, erros = erros, ler = ler
  ))
  rows <- run_tasks(arquivos, task, mapa, call)
  audit_table(rows, arquivos, continuar, call)
}

# Where each input is written: `destino`/its name with the extension
# .arrows. Built from the base name only, so that no part of an input's
# path can lead the output elsewhere; refused when an output would be an
# input, or two inputs one output.
output_paths <- function(arquivos, destino, call) {
  if (!is_column_name(destino)) {
    quintarel_abort(gettext("`destino` must be the path of one folder."),
                    "quintarel_error_destino", call)
  }
  if (file.exists(destino) && !dir.exists(destino)) {
    quintarel_abort(gettextf("`destino` (\"%s\") is a file, not a folder.", destino),
                    "quintarel_error_destino", call)
  }
  dir.create(destino, showWarnings = FALSE, recursive = TRUE)
  names <- sub("(\\.[^.]*)?$", ".arrows", basename(arquivos))
  saidas <- file.path(destino, names)
  twice <- unique(names[duplicated(names)])
  if (length(twice)) {
    quintarel_abort(
      gettextf("Two input files would be written to one file in `destino`: \"%s\".", twice[[1L]]),
      "quintarel_error_destino", call
    )
  }
  inputs <- normalizePath(arquivos, mustWork = FALSE)
  same <- normalizePath(saidas, mustWork = FALSE) %in% inputs
  if (any(same)) {
    quintarel_abort(
      gettextf("`destino` is the folder of the input \"%s\": its cleaned file would overwrite it.", # nolint: line_length_linter.
               arquivos[same][[1L]]),
      "quintarel_error_destino", call
    )
  }
  saidas
}

# One file cleaned into its output in `saidas`, and its row (as
# file_row() gives it): a failure leaves no output.
clean_file <- function(arquivo, saidas, tipo, kind, state, coluna, formatado, erros, ler) {
  saida <- saidas[[arquivo]]
  partial <- paste0(saida, ".part")
  on.exit(unlink(partial))
  file_row(function() {
    counts <- write_clean(arquivo, partial, tipo, kind, state, coluna, formatado, erros, ler)
    if (!file.rename(partial, saida)) {
      stop(gettextf("the cleaned file could not be written to \"%s\".", saida), call. = FALSE)
    }
    counts
  })
}

# The batches of one file, each written as it comes: the record batch with
# its column of values answered and the status codes added. An Arrow IPC
# stream is its schema, its batches and an end mark: the schema is written
# once, each batch is the body of a stream of its own.
write_clean <- function(arquivo, path, tipo, kind, state, coluna, formatado, erros, ler) {
  stream <- open_file(arquivo, ler)
  on.exit(nanoarrow::nanoarrow_pointer_release(stream))
  call <- sys.call()
  not_ipc_as_such(arquivo, ler, {
    schema <- tryCatch(stream$get_schema(), error = stream_failed)
    if (!identical(schema$format, "+s")) {
      stop(gettext("the file must hold record batches, with a named column of values."),
           call. = FALSE)
    }
    if (is.null(coluna) && length(schema$children) == 1L) coluna <- names(schema$children)
    k <- column_index(schema, coluna, call)
    names <- names(schema$children)
    if (erros %in% names) {
      stop(gettextf("the file already has a column \"%s\" (`erros`).", erros), call. = FALSE)
    }
    arrow_call(valida_ra(nanoarrow::basic_array_stream(list(), schema = schema$children[[k]]),
                         c("cpf", "layout"), FALSE), call)
    reading <- clean_reading(tipo, kind, state, formatado)
    children <- schema$children
    children[[k]] <- nanoarrow::na_string()
    children[[erros]] <- nanoarrow::na_int32()
    out_schema <- nanoarrow::na_struct(children)
    con <- file(path, "w+b")
    on.exit(close(con), add = TRUE)
    writer <- clean_writer(con, out_schema)
    n <- numeric(5)
    repeat {
      batch <- tryCatch(stream$get_next(schema, validate = FALSE), error = stream_failed)
      if (is.null(batch)) break
      made <- clean_batch(batch, k, reading, kind, tipo, state, formatado)
      n <- n + made$counts
      writer(batch$length, made$parts, function() {
        columns <- made$columns
        if (!is.null(made$answer)) columns[[k]] <- block_answer(made$block)
        columns[[erros]] <- nanoarrow::as_nanoarrow_array(made$status)
        names(columns) <- names(children)
        nanoarrow::nanoarrow_array_modify(
          nanoarrow::nanoarrow_array_init(out_schema),
          list(length = batch$length, null_count = 0, children = columns), validate = FALSE
        )
      })
      nanoarrow::nanoarrow_pointer_release(batch)
    }
    file_counts(n)
  })
}

# A batch of a file cleaned: its status codes, their counts (as
# status_counts() and missing_values() give them), its columns (for
# nanoarrow to write), with the answers in place of the values unless they
# are `answer`, their parts; and the parts of each column and of the codes
# (for the package to write; NULL for a column it does not write itself).
clean_batch <- function(batch, k, reading, kind, tipo, state, formatado) {
  columns <- lapply(seq_along(batch$children), function(i) exact_nulls(batch_column(batch, i)))
  column <- columns[[k]]
  v <- nanoarrow::as_nanoarrow_vctr(column)
  answer <- NULL
  b <- NULL
  if (is.null(reading)) {
    status <- valida_ra(v, kind, TRUE)$erros
    columns[[k]] <- answer_array(column, tipo, state, formatado)
  } else {
    b <- valida_ra(v, reading, FALSE)
    status <- b$erros
    if (block_is_large(b) || .Platform$endian != "little") {
      columns[[k]] <- block_answer(b)
    } else {
      answer <- block_parts(b)
    }
  }
  parts <- lapply(seq_along(columns), function(i) {
    if (i == k && !is.null(answer)) answer else array_parts(columns[[i]])
  })
  parts[[length(parts) + 1L]] <- list(length = length(status), nulls = 0,
                                      buffers = list(raw(0), status))
  list(status = status, counts = c(status_counts(status), missing_values(column)),
       columns = columns, answer = answer, block = b, parts = parts)
}

# The writer of one cleaned file on the connection `con`, opened "w+b".
# nanoarrow writes an Arrow IPC stream whole (schema, batches, end mark): it
# first writes the stream of no batch, the schema and the end mark, and each
# batch it writes is then a stream of its own, laid over the end of what the
# file holds so far so that its schema covers the last bytes there and its
# batch follows the previous one; those bytes are then put back. The file
# is one stream, its schema once and one end mark, and each batch goes
# straight to the file (copied out of R's buffers and cut by its indices, it
# cost more than its writing). The package writes a batch itself (see
# batch_message()) once a batch written by nanoarrow has shown that the
# package writes its bytes as nanoarrow does; and a schema already met in
# this process (the files of a register share one) has its bytes and
# template kept, so that such a file is written by the package alone.
clean_writer <- function(con, out_schema) {
  w <- new.env(parent = emptyenv())
  key <- schema_key(out_schema)
  known <- Find(function(t) identical(t$key, key), the$templates)
  by_nanoarrow <- function(batches) {
    nanoarrow::write_nanoarrow(
      nanoarrow::basic_array_stream(batches, schema = out_schema, validate = FALSE), con
    )
  }
  if (is.null(known)) {
    by_nanoarrow(list())
    seek(con, 0, rw = "read")
    schema <- readBin(con, "raw", seek(con, rw = "write") - 8)
  } else {
    schema <- known$schema
    writeBin(c(schema, end_mark), con)
    w$template <- known$template
  }
  # Where the end mark is.
  w$end <- length(schema)
  # The writer of a batch of `rows` rows, its `parts`, or the nanoarrow
  # array that `array()` makes of it. A batch of no rows has a header of
  # another layout (flatbuffers leave out a zero): nanoarrow writes it.
  function(rows, parts, array) {
    own <- rows > 0 && all(lengths(parts) > 0L)
    start <- w$end
    if (own && is.list(w$template)) {
      seek(con, start, rw = "write")
      batch_message(con, w$template, parts)
      writeBin(end_mark, con)
      w$end <- seek(con, rw = "write") - 8
      return(invisible())
    }
    at <- start - length(schema)
    seek(con, at, rw = "read")
    kept <- readBin(con, "raw", length(schema))
    seek(con, at, rw = "write")
    by_nanoarrow(list(array()))
    w$end <- seek(con, rw = "write") - 8
    seek(con, at, rw = "write")
    writeBin(kept, con)
    if (own && is.null(w$template)) {
      w$template <- batch_template(con, start, parts)
      keep_template(key, schema, w$template)
    }
  }
}

# The reading options that give a batch's answers and its status codes in
# one pass of the routine: the options of doc_normalizar() or
# doc_formatar(), and "status". NULL where those functions make the answer
# otherwise (Inscrição Estadual, by its state; a boleto's formatted line):
# then the status codes and the answer are two calls.
clean_reading <- function(tipo, kind, state, formatado) {
  if (!is.null(state) || (formatado && tipo == "boleto")) {
    return(NULL)
  }
  text_reading(kind, mask = if (formatado) mask_of(tipo), more = "status")
}

# The answers of a block of clean_reading() as a string array, as
# answer_array() makes them.
block_answer <- function(b) {
  if (block_is_large(b)) {
    return(nanoarrow::as_nanoarrow_array(nanoarrow::convert_array(block_array(b), character())))
  }
  block_array(b, large = FALSE)
}

# The canonical or formatted texts of a column, as a string array: made
# from the array's buffers, except for Inscrição Estadual (one mask per
# state), whose texts are R's.
answer_array <- function(column, tipo, state, formatado) {
  f <- if (formatado) doc_formatar else doc_normalizar
  out <- f(column, tipo, uf = state)
  schema <- nanoarrow::infer_nanoarrow_schema(out)
  if (!identical(schema$format, "u")) {
    # Answers beyond 2 GB of text in one batch: written as R strings.
    out <- nanoarrow::as_nanoarrow_array(nanoarrow::convert_array(out, character()))
  }
  out
}

# An array with its null count taken from its validity over its own slice,
# as the IPC format writes it.
exact_nulls <- function(array) {
  if (identical(array$null_count, 0L) || length(array$buffers) == 0L) {
    return(array)
  }
  nulls <- sum(!validity_bits(array, array$offset, array$length))
  nanoarrow::nanoarrow_array_modify(array, list(null_count = nulls), validate = FALSE)
}

# A batch's message written without nanoarrow's writer, as that writer
# writes it, straight from the batch's R vectors: that writer hands every
# message to R in a vector of 16 MB of its own, and the collections of R's
# heap those vectors bring (two a batch) cost more than the writing. The
# header of a record batch (a flatbuffer) has one layout for every batch of
# a schema that has rows: its numbers (the rows, each column's length and
# nulls, each buffer's place and size, the body's size) are slots of 8
# bytes in it, and only they change. So the header that nanoarrow wrote for
# the first batch is the template of the others, once the package makes
# that batch's message byte for byte as nanoarrow wrote it
# (batch_template()); the body is the buffers in order, each padded with
# zeros to 8 bytes.

# What identifies a schema's bytes: its formats, names, flags and metadata,
# its children's and its dictionary's.
schema_key <- function(schema) {
  list(schema$format, schema$name, schema$flags, schema$metadata,
       lapply(schema$children, schema_key),
       if (!is.null(schema$dictionary)) schema_key(schema$dictionary))
}

# The bytes of a schema's message and its batches' template (FALSE when
# nanoarrow writes them), kept for the last few schemas this process wrote.
keep_template <- function(key, schema, template) {
  kept <- list(key = key, schema = schema, template = template)
  the$templates <- utils::head(c(list(kept), the$templates), 4L)
}

end_mark <- as.raw(c(0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0))

# The parts of a column that the package writes itself: its length, its
# nulls and its buffers as R vectors (raw, or integers written as 4 bytes
# little-endian), in the order of the Arrow format. Those of a block read
# with "status" (its bytes a plain vector).
block_parts <- function(b) {
  n <- length(b$valid)
  answered <- sum(b$valid)
  validity <- if (answered == n) raw(0) else packBits(c(b$valid, logical(-n %% 8L)), "raw")
  list(length = n, nulls = n - answered,
       buffers = list(validity, as.integer(block_offsets(b)), b$bytes))
}

# The bytes of each element of the fixed-width formats a column of another
# file may have.
fixed_widths <- c(c = 1, C = 1, s = 2, S = 2, i = 4, I = 4, l = 8, L = 8, e = 2, f = 4, g = 8,
                  tdD = 4, tdm = 8, tts = 4, ttm = 4, ttu = 8, ttn = 8)

# The parts of a column read from a file: of a fixed width, boolean,
# text or binary, unsliced and without a validity buffer when it has no
# nulls (nanoarrow writes none then); NULL for a column of any other
# layout, which nanoarrow writes.
array_parts <- function(array) {
  if (.Platform$endian != "little" || !plain_array(array)) {
    return(NULL)
  }
  n <- array$length
  nulls <- array$null_count
  buffers <- array$buffers
  validity <- buffer_bytes(buffers[[1L]], if (nulls > 0) ceiling(n / 8) else 0)
  data <- data_bytes(nanoarrow::infer_nanoarrow_schema(array)$format, buffers, n)
  if (is.null(validity) || length(data) == 0L || any(vapply(data, is.null, NA))) {
    return(NULL)
  }
  list(length = n, nulls = nulls, buffers = c(list(validity), data))
}

# Whether an array is unsliced, of no children nor dictionary, with its
# nulls counted, and with a validity buffer only when it has nulls.
plain_array <- function(array) {
  flat <- identical(array$offset, 0L) && length(array$buffers) >= 2L &&
    length(array$children) == 0L && is.null(array$dictionary)
  validity <- array$buffers[[1L]]
  flat && (array$null_count > 0 ||
             (array$null_count == 0 && (is.null(validity) || validity$size_bytes == 0)))
}

# The first `size` bytes of a buffer as a raw vector; NULL when it has fewer.
buffer_bytes <- function(buffer, size) {
  if (size == 0) {
    return(raw(0))
  }
  if (is.null(buffer) || buffer$size_bytes < size) {
    return(NULL)
  }
  bytes <- as.raw(buffer)
  if (length(bytes) > size) bytes[seq_len(size)] else bytes
}

# The data buffers of `n` elements of the format `format` as raw vectors:
# NULL, or a list holding a NULL, for a format the package does not write.
data_bytes <- function(format, buffers, n) {
  format <- if (startsWith(format, "ts")) "l" else sub(":.*$", "", format)
  if (format %in% names(fixed_widths)) {
    return(list(buffer_bytes(buffers[[2L]], n * fixed_widths[[format]])))
  }
  if (format == "b") {
    return(list(buffer_bytes(buffers[[2L]], ceiling(n / 8))))
  }
  if (!format %in% c("u", "z") || length(buffers) != 3L) {
    return(NULL)
  }
  offsets <- buffer_bytes(buffers[[2L]], 4 * (n + 1))
  ends <- if (!is.null(offsets)) readBin(offsets, "integer", n + 1L, 4L, endian = "little")
  if (is.null(ends) || ends[[1L]] != 0L) {
    return(NULL)
  }
  list(offsets, buffer_bytes(buffers[[3L]], ends[[n + 1L]]))
}

# A number as 8 bytes little-endian, for each of `x` (whole numbers from 0).
le64 <- function(x) {
  x <- as.vector(x)
  high <- floor(x / 2^32)
  low <- x - high * 2^32
  low <- ifelse(low >= 2^31, low - 2^32, low)
  writeBin(as.integer(rbind(low, high)), raw(), size = 4L, endian = "little")
}

le32 <- function(at, bytes) readBin(bytes[at + 1:4], "integer", size = 4L, endian = "little")

# Where field `k` of the flatbuffer table at `table` is; NA when absent.
table_field <- function(bytes, table, k) {
  vtable <- table - le32(table, bytes)
  size <- readBin(bytes[vtable + 1:2], "integer", size = 2L, signed = FALSE, endian = "little")
  if (4L + 2L * k + 2L > size) {
    return(NA_integer_)
  }
  at <- readBin(bytes[vtable + 4L + 2L * k + 1:2], "integer", size = 2L, signed = FALSE,
                endian = "little")
  if (at == 0L) NA_integer_ else table + at
}

# The slots of the numbers in the header of a record batch message, or NULL
# when it has any field beyond the rows, nodes and buffers (compression,
# views' counts) or is no record batch.
header_slots <- function(header) {
  message <- le32(0L, header)
  kind <- table_field(header, message, 1L)
  body <- table_field(header, message, 3L)
  at <- table_field(header, message, 2L)
  if (anyNA(c(kind, body, at)) || as.integer(header[[kind + 1L]]) != 3L) {
    return(NULL)
  }
  batch <- at + le32(at, header)
  rows <- table_field(header, batch, 0L)
  nodes <- table_field(header, batch, 1L)
  buffers <- table_field(header, batch, 2L)
  if (anyNA(c(rows, nodes, buffers)) || !is.na(table_field(header, batch, 3L)) ||
        !is.na(table_field(header, batch, 4L))) {
    return(NULL)
  }
  nodes <- nodes + le32(nodes, header)
  buffers <- buffers + le32(buffers, header)
  list(header = header, rows = rows, body = body, nodes = nodes + 4L,
       node_count = le32(nodes, header), buffers = buffers + 4L,
       buffer_count = le32(buffers, header))
}

# The header and body of the batch of `parts` (one element per column) as
# raw vectors: its header made from the template's.
message_header <- function(template, parts) {
  sizes <- unlist(lapply(parts, function(p) {
    vapply(p$buffers, function(v) if (is.raw(v)) length(v) else 4 * length(v), 0)
  }))
  padded <- ceiling(sizes / 8) * 8
  if (length(parts) != template$node_count || length(sizes) != template$buffer_count) {
    return(NULL)
  }
  header <- template$header
  header[template$rows + 1:8] <- le64(parts[[1L]]$length)
  nodes <- vapply(parts, function(p) c(p$length, p$nulls), c(0, 0))
  header[template$nodes + seq_len(16L * length(parts))] <- le64(nodes)
  places <- c(0, cumsum(padded))[seq_along(sizes)]
  header[template$buffers + seq_len(16L * length(sizes))] <- le64(rbind(places, sizes))
  header[template$body + 1:8] <- le64(sum(padded))
  list(header = header, padding = padded - sizes)
}

# Writes the message of the batch of `parts` at the connection's place.
batch_message <- function(con, template, parts) {
  made <- message_header(template, parts)
  writeBin(c(end_mark[1:4], writeBin(length(made$header), raw(), size = 4L, endian = "little"),
             made$header), con)
  k <- 0L
  for (p in parts) {
    for (v in p$buffers) {
      k <- k + 1L
      if (is.raw(v)) writeBin(v, con) else writeBin(v, con, size = 4L, endian = "little")
      if (made$padding[[k]] > 0) writeBin(raw(made$padding[[k]]), con)
    }
  }
}

# The template of the batches of a file, from the batch of `parts` that
# nanoarrow has just written from `start`: its header's slots when the
# package makes that batch's message byte for byte as nanoarrow wrote it,
# else FALSE (nanoarrow writes every batch of the file).
batch_template <- function(con, start, parts) {
  seek(con, start, rw = "read")
  size <- le32(4L, readBin(con, "raw", 8L))
  header <- readBin(con, "raw", size)
  template <- if (length(header) == size) header_slots(header)
  made <- if (!is.null(template)) message_header(template, parts)
  if (is.null(made) || !identical(made$header, header)) {
    return(FALSE)
  }
  seek(con, start, rw = "read")
  written <- readBin(con, "raw", 8 + size + le64_value(header, template$body))
  mine <- rawConnection(raw(0), "wb")
  on.exit(close(mine))
  batch_message(mine, template, parts)
  if (identical(rawConnectionValue(mine), written)) template else FALSE
}

# The number in the 8 bytes of `bytes` from `at`.
le64_value <- function(bytes, at) {
  words <- readBin(bytes[at + 1:8], "integer", 2L, size = 4L, endian = "little")
  (if (words[[1L]] < 0L) words[[1L]] + 2^32 else words[[1L]]) + words[[2L]] * 2^32
}
