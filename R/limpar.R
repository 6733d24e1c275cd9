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
#' @section Parquet and CSV:
#' DuckDB writes what this function wrote in any of its formats, file by
#' file, with the path quoted by DBI:
#' ```
#' con <- DBI::dbConnect(duckdb::duckdb())
#' for (p in list.files(destino, full.names = TRUE)) {
#'   duckdb::duckdb_register_arrow(con, "limpo", nanoarrow::read_nanoarrow(p))
#'   DBI::dbExecute(con, paste0("COPY limpo TO ", DBI::dbQuoteString(con,
#'     sub("arrows$", "parquet", p)), " (FORMAT parquet)"))
#'   duckdb::duckdb_unregister_arrow(con, "limpo")
#' }
#' ```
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
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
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
  task <- clean_task(structure(as.list(saidas), names = arquivos), tipo, reading$kind, state,
                     coluna, formatado, erros, ler)
  rows <- run_tasks(arquivos, task, mapa, call)
  audit_table(rows, arquivos, continuar, call)
}

# The function sent to the workers, small as audit_task()'s: the values it
# needs in an environment whose parent is the package's namespace.
clean_task <- function(saidas, tipo, kind, state, coluna, formatado, erros, ler) {
  env <- new.env(parent = asNamespace("quintarel"))
  list2env(list(saidas = saidas, tipo = tipo, kind = kind, state = state, coluna = coluna,
                formatado = formatado, erros = erros, ler = ler), env)
  f <- function(arquivo) {
    clean_file(arquivo, saidas[[arquivo]], tipo, kind, state, coluna, formatado, erros, ler)
  }
  environment(f) <- env
  f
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

# One file cleaned into `saida`, and its counts (as audit_file() gives
# them); a failure is returned as the file's reason, and leaves no output.
clean_file <- function(arquivo, saida, tipo, kind, state, coluna, formatado, erros, ler) {
  start <- proc.time()[["elapsed"]]
  partial <- paste0(saida, ".part")
  on.exit(unlink(partial))
  counts <- tryCatch(
    write_clean(arquivo, partial, tipo, kind, state, coluna, formatado, erros, ler),
    error = conditionMessage
  )
  if (is.character(counts)) {
    return(failed_row(counts))
  }
  if (!file.rename(partial, saida)) {
    return(failed_row(gettextf("the cleaned file could not be written to \"%s\".", saida)))
  }
  c(as.list(counts), segundos = proc.time()[["elapsed"]] - start, falha = NA_character_)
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
    schema <- tryCatch(stream$get_schema(), error = function(e) {
      stop(gettextf("The Arrow stream failed: %s", conditionMessage(e)), call. = FALSE)
    })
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
                         "cpf", FALSE), call)
    children <- schema$children
    children[[k]] <- nanoarrow::na_string()
    children[[erros]] <- nanoarrow::na_int32()
    out_schema <- nanoarrow::na_struct(children)
    # Each batch is written into the file as a stream of its own (schema,
    # batch, end mark), laid over the end of what the file holds so far so
    # that its schema covers the last bytes there and its batch follows the
    # previous one; those bytes are then put back. The file is one stream,
    # its schema once and one end mark, and each batch goes straight to the
    # file (copied out of R's buffers and cut by its indices, it cost more
    # than its writing).
    con <- file(path, "w+b")
    on.exit(close(con), add = TRUE)
    schema_length <- length(stream_bytes(
      nanoarrow::basic_array_stream(list(), schema = out_schema)
    )) - 8L
    end <- NULL
    write_batches <- function(batches) {
      stream <- nanoarrow::basic_array_stream(batches, schema = out_schema, validate = FALSE)
      if (is.null(end)) {
        nanoarrow::write_nanoarrow(stream, con)
      } else {
        at <- end - schema_length
        seek(con, at, rw = "read")
        kept <- readBin(con, "raw", schema_length)
        seek(con, at, rw = "write")
        nanoarrow::write_nanoarrow(stream, con)
      }
      last <- seek(con, rw = "write") - 8
      if (!is.null(end)) {
        seek(con, at, rw = "write")
        writeBin(kept, con)
      }
      end <<- last
    }
    n <- numeric(5)
    repeat {
      batch <- tryCatch(stream$get_next(schema, validate = FALSE), error = function(e) {
        stop(gettextf("The Arrow stream failed: %s", conditionMessage(e)), call. = FALSE)
      })
      if (is.null(batch)) break
      columns <- lapply(seq_along(names), function(i) exact_nulls(batch_column(batch, i)))
      column <- columns[[k]]
      v <- nanoarrow::as_nanoarrow_vctr(column)
      status <- valida_ra(v, kind, TRUE)$erros
      n <- n + c(status_counts(status), missing_values(column))
      columns[[k]] <- answer_array(column, tipo, state, formatado)
      columns[[erros]] <- nanoarrow::as_nanoarrow_array(status)
      names(columns) <- names(children)
      out <- nanoarrow::nanoarrow_array_modify(
        nanoarrow::nanoarrow_array_init(out_schema),
        list(length = batch$length, null_count = 0, children = columns), validate = FALSE
      )
      write_batches(list(out))
      nanoarrow::nanoarrow_pointer_release(batch)
    }
    # A file of no batch: its schema and end mark.
    if (is.null(end)) write_batches(list())
    c(linhas = sum(n[1:4]), validos = n[[1L]], invalidos = n[[2L]] + n[[3L]],
      rejeitados = n[[4L]] - n[[5L]], ausentes = n[[5L]])
  })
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

# The bytes of an Arrow IPC stream.
stream_bytes <- function(stream) {
  con <- rawConnection(raw(0), "wb")
  on.exit(close(con))
  nanoarrow::write_nanoarrow(stream, con)
  rawConnectionValue(con)
}
