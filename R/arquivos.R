#' Audit a register split into files
#'
#' `doc_validar_arquivos()` counts, file by file, the valid, invalid,
#' rejected and missing document values of a register kept in many files.
#' Every file is read as an Arrow stream, batch by batch, straight from its
#' buffers: its values never become R strings, and a process holds one
#' batch of a file at a time. By default the files are spread over this
#' machine's cores (see Workers); `mapa` spreads them over the R processes
#' of any cluster.
#'
#' @section Workers:
#' With `mapa = NULL`, a session that has set mirai daemons
#' (`mirai::daemons()`) sends the files to them; otherwise, where R forks
#' (Linux, macOS), [parallel::mclapply()] reads them in forked workers of
#' one thread each: every logical core but one, or the number given to
#' [doc_threads()] in this session, each given its share of the files at
#' once, in turn (the first of fourteen workers the files 1, 15, 29...).
#' One file, one worker, or a platform without forks (Windows) reads the
#' files in this process, one after another, as `mapa = lapply` does. A
#' daemon checks on its own threads: `mirai::everywhere(quintarel::doc_threads(1))`
#' gives each one thread, as forked workers have. An interrupt stops the
#' call and its forked workers; a worker that dies fails its files as any
#' failed file does (see `continuar`). Once mirai's sockets (package
#' nanonext) have been loaded, R's collector runs once before forking
#' (about a tenth of a second), so that no finalizer of a socket the
#' session let go (those of mirai daemons that were reset) runs in a worker.
#'
#' @section Beyond one machine:
#' A process reads a file on one thread, batch by batch, and the checks of a
#' batch gain little past a few threads, so several processes, each reading
#' its own files, audit a register faster than one process on the same
#' cores: on a machine of 15 cores, 10^9 bare CPFs in 1,000 files took about
#' 6 seconds with the defaults. `mapa` is any function that applies a
#' function to each path and returns the results as a list, in order, such
#' as [lapply()]: the package schedules nothing itself. The task sent to each
#' worker is small, the paths in and the counts out, and carries nothing of
#' the caller's session; every worker needs quintarel installed and loads it
#' by itself. With mirai daemons:
#' ```
#' mirai::daemons(4)
#' mirai::everywhere(quintarel::doc_threads(2))
#' doc_validar_arquivos(arquivos, mapa = function(x, f) mirai::mirai_map(x, f)[.stop])
#' mirai::daemons(0)
#' ```
#' `vignette("registros-grandes")` has the other recipes, each written there
#' once: daemons on other machines (SSH) or as jobs (Slurm, SGE, PBS, LSF),
#' R's own PSOCK clusters, Parquet and CSV read through DuckDB, Spark through
#' sparklyr; and the measured figures, with the rules they give for workers
#' and threads.
#'
#' @section Inscrição Estadual:
#' Each state has its own rule (see [quintarel-ie]), so `tipo = "ie"` needs
#' `uf`, which is either one state for every file (`uf = "SP"`, any of the
#' 27 abbreviations, in any case) or, when it is not one, the name of the
#' files' column that holds each row's state (`uf = "uf"`, with `coluna`
#' naming the column of values). In such a column the states are read
#' trimmed and in any case; a row whose state is none of the 27, or null,
#' is rejected (status 3), unless its value is missing. A batch is read in
#' one pass, every value by its own state's rule, and no value or state
#' becomes an R string.
#'
#' @inheritParams doc_validar
#' @param arquivos Paths of the files, a character vector without `NA`.
#' @param coluna `NULL` (the default) for files of one column, or the name
#'   of the column of document values in files of several.
#' @param ler `NULL` (the default) to read Arrow IPC files (streams) with
#'   nanoarrow, or a function of one path that returns anything
#'   [nanoarrow::as_nanoarrow_array_stream()] takes: a DuckDB result of
#'   `DBI::dbSendQueryArrow()`, an arrow `RecordBatchReader`. It runs where
#'   the file is read. A file that is not Arrow IPC, read without `ler`,
#'   fails with a message that says so and points here.
#' @param mapa `NULL` (the default) to spread the files over this machine's
#'   cores by R's own means (see Workers), or a function like [lapply()]:
#'   called as `mapa(arquivos, f)`, it returns the list of `f()` of each
#'   path, in order. `mapa = lapply` reads the files one after another in
#'   this process, on its threads.
#' @param continuar `FALSE` (the default): a file that cannot be read is an
#'   error of class `quintarel_error_arquivo` that names it, so that no
#'   count is mistaken for the whole register's. `TRUE`: its row gives the
#'   reason in `falha` and `NA` counts, and the other files are counted. A
#'   file whose worker died (an error value of mirai, a condition) or gave
#'   anything but a row is such a file too; a `mapa` that fails as a whole
#'   (as R's sockets do when a worker is lost) is an error of class
#'   `quintarel_error_mapa`, whatever `continuar` says.
#' @param uf `NULL` (the default) for every kind but `"ie"`; for `tipo =
#'   "ie"`, required: one state for every file, or the name of the files'
#'   column of states (see Inscrição Estadual).
#' @return A data frame with one row per file, in the order of `arquivos`:
#'   `arquivo`, the path; `linhas`, the values read; `validos`, those valid;
#'   `invalidos`, those with a wrong check digit (status 1 or 2 of
#'   [doc_diagnosticar()]); `rejeitados`, those rejected before any check
#'   (status 3), missing values apart; `ausentes`, the missing values (the
#'   nulls of the rows read, of a sliced batch those of its slice, and the
#'   values whose dictionary entry is null);
#'   `segundos`, the time the file took where it was read; `falha`, `NA`, or
#'   why the file could not be read. Counts and times are doubles.
#' @seealso `r conventions_help`
#' @examples
#' dir <- tempfile()
#' dir.create(dir)
#' for (i in 1:3) {
#'   cpf <- c(doc_gerar(998, formatado = TRUE), "111.444.777-36", NA)
#'   nanoarrow::write_nanoarrow(data.frame(cpf = cpf),
#'                              file.path(dir, sprintf("parte-%d.arrows", i)))
#' }
#' arquivos <- list.files(dir, full.names = TRUE)
#' doc_validar_arquivos(arquivos)
#' # The same, through any lapply-like function.
#' doc_validar_arquivos(arquivos, mapa = lapply)
#' unlink(dir, recursive = TRUE)
#' @concept large registers
#' @export
doc_validar_arquivos <- function(arquivos, tipo = "cpf", coluna = NULL, ler = NULL,
                                 mapa = NULL, continuar = FALSE, uf = NULL) {
  call <- sys.call()
  tipo <- check_tipo(tipo)
  check_audit(arquivos, coluna, ler, mapa, call)
  continuar <- check_flag(continuar, "continuar", call)
  reading <- audit_reading(tipo, uf, call)
  if (!is.null(reading$column) && is.null(coluna)) {
    quintarel_abort(
      gettextf("`coluna` must name the column of document values when `uf` names the files' column of states (\"%s\").", # nolint: line_length_linter.
               reading$column),
      "quintarel_error_coluna", call
    )
  }
  task <- file_task("audit_file", list(kind = reading$kind, coluna = coluna, ler = ler,
                                       uf_column = reading$column))
  rows <- run_tasks(arquivos, task, mapa, call)
  audit_table(rows, arquivos, continuar, call)
}

check_audit <- function(arquivos, coluna, ler, mapa, call) {
  if (!is.character(arquivos) || anyNA(arquivos)) {
    quintarel_abort(gettext("`arquivos` must be a character vector of paths, without `NA`."),
                    "quintarel_error_arquivos", call)
  }
  if (!is.null(coluna) && !is_column_name(coluna)) {
    quintarel_abort(gettext("`coluna` must be `NULL` or the name of one column."),
                    "quintarel_error_coluna", call)
  }
  check_function(ler, "ler", call)
  check_function(mapa, "mapa", call)
}

# What the routines are given for `tipo` and `uf`: `kind`, a kind name the
# routines know whole ("cpf", "ie_sp"), or NULL when each row's state is in
# the files' column `column`. The fallback of the native factory for a name
# it does not know is never reached from here.
audit_reading <- function(tipo, uf, call) {
  if (!kind_state[[tipo]]) {
    check_no_uf(uf, tipo, call)
    return(list(kind = tipo, column = NULL))
  }
  if (!is_column_name(uf)) {
    quintarel_abort(
      gettext(
        "`tipo = \"ie\"` needs `uf`: the state of every file, such as \"SP\", or the name of the files' column that holds each row's state." # nolint: line_length_linter.
      ),
      "quintarel_error_uf", call
    )
  }
  state <- state_codes(toupper(trimws(uf)))
  if (is.na(state)) {
    return(list(kind = NULL, column = uf))
  }
  list(kind = ie_kind(ie_states$uf[[state]]), column = NULL)
}

# The tasks run by `mapa`, or by the default one: a `mapa` that fails as a
# whole (a cluster that lost a worker, mirai's `[.stop]`) is an error of the
# package's that carries its message.
run_tasks <- function(arquivos, task, mapa, call) {
  if (is.null(mapa)) mapa <- default_mapa(length(arquivos))
  if (is.null(mapa)) {
    return(lapply(arquivos, task))
  }
  tryCatch(mapa(arquivos, task), error = function(e) {
    quintarel_abort(
      gettextf("`mapa` failed before it returned the files' results: %s", conditionMessage(e)),
      "quintarel_error_mapa", call
    )
  })
}

# The mapper of `mapa = NULL` for `n` files: the session's mirai daemons
# when it has set them; else, where R forks, file_workers() forked workers,
# each on one thread (GNU OpenMP's threads do not survive a fork, and one
# thread per process reads and checks a file fastest); else none, and the
# files are read here, one after another. mirai is asked only when it is
# loaded: a session that set daemons has loaded it.
default_mapa <- function(n) {
  if (n < 2L) {
    return(NULL)
  }
  if (isNamespaceLoaded("mirai") && isTRUE(mirai::daemons_set())) {
    return(function(x, f) mirai::mirai_map(x, f)[])
  }
  workers <- min(file_workers(), n)
  if (workers < 2L || .Platform$OS.type != "unix") {
    return(NULL)
  }
  function(x, f) {
    # Each child checks on one thread: the native guard against OpenMP
    # after a fork only knows of forks after the parent's first check, and
    # children of many threads each would take the cores many times over.
    # A child's progress bar would write over its siblings'; it shows none.
    child <- function(p) {
      doc_threads(1)
      options(quintarel.progress = FALSE)
      f(p)
    }
    # What the session no longer reaches is collected here, before the fork,
    # once mirai's sockets (nanonext's) may be among it: else a child's
    # first collection would run their finalizers, which stop a forked
    # process once the daemons are reset. A full collection takes a tenth of
    # a second, a ninth of an audit of 10^8 values with the defaults, and
    # a session that never loaded nanonext holds no such socket.
    if (isNamespaceLoaded("nanonext")) invisible(gc(verbose = FALSE))
    # A child that died gives NULL and mclapply() a warning; its file's row
    # says so instead.
    suppressWarnings(parallel::mclapply(x, child, mc.cores = workers, mc.preschedule = TRUE))
  }
}

# The rows that came back, one per file, as the result; the first failed
# file is an error unless the audit goes on.
audit_table <- function(rows, arquivos, continuar, call) {
  if (!is.list(rows) || length(rows) != length(arquivos)) {
    quintarel_abort(
      gettextf("`mapa` must return a list of one result per file: it gave %s for %d files.",
              describe_type(rows), length(arquivos)),
      "quintarel_error_mapa", call
    )
  }
  rows <- lapply(unname(rows), checked_row)
  failed <- which(!is.na(vapply(rows, `[[`, "", "falha")))
  if (length(failed) > 0L && !continuar) {
    k <- failed[[1L]]
    quintarel_abort(
      gettextf("The file \"%s\" could not be audited: %s", arquivos[[k]], rows[[k]]$falha),
      "quintarel_error_arquivo", call
    )
  }
  out <- list(arquivo = arquivos)
  for (name in audit_counts) out[[name]] <- vapply(rows, `[[`, 0, name)
  out$falha <- vapply(rows, `[[`, "", "falha")
  structure(out, row.names = c(NA_integer_, -length(arquivos)), class = "data.frame")
}

audit_counts <- c("linhas", "validos", "invalidos", "rejeitados", "ausentes", "segundos")

check_function <- function(f, arg, call) {
  if (!is.null(f) && !is.function(f)) {
    quintarel_abort(gettextf("`%s` must be `NULL` or a function.", arg),
                    paste0("quintarel_error_", arg), call)
  }
}

# The function sent to the workers: the package's function named `run`, of
# each path and of `values`. Its environment holds them and has the
# package's namespace as parent, which R serialises by name: the task stays
# a few hundred bytes, whatever the caller's session holds, and a worker
# loads quintarel from its own library.
file_task <- function(run, values) {
  env <- new.env(parent = asNamespace("quintarel"))
  env$run <- run
  env$values <- values
  f <- function(arquivo) do.call(run, c(list(arquivo), values))
  environment(f) <- env
  f
}

# The row of one file: the counts `count()` gives and the seconds they took,
# or the reason it could not be read: a failure is returned, not raised, so
# that it reaches the caller with its message whatever the cluster does
# with a worker's errors.
file_row <- function(count) {
  start <- proc.time()[["elapsed"]]
  counts <- tryCatch(count(), error = conditionMessage)
  if (is.character(counts)) {
    return(failed_row(counts))
  }
  c(as.list(counts), segundos = proc.time()[["elapsed"]] - start, falha = NA_character_)
}

audit_file <- function(arquivo, kind, coluna, ler, uf_column) {
  file_row(function() count_file(arquivo, kind, coluna, ler, uf_column))
}

failed_row <- function(reason) {
  list(linhas = NA_real_, validos = NA_real_, invalidos = NA_real_, rejeitados = NA_real_,
       ausentes = NA_real_, segundos = NA_real_, falha = reason)
}

# Status codes counted batch by batch: valid, first or second check
# failed, rejected (missing values among them, told apart by the nulls).
count_file <- function(arquivo, kind, coluna, ler, uf_column) {
  stream <- open_file(arquivo, ler)
  call <- sys.call()
  tally <- function(column, states = NULL) {
    v <- nanoarrow::as_nanoarrow_vctr(column)
    # A column of states is read by the routine from its buffers (trimmed, in
    # any case; any other value, or a null, gives the row status 3), each
    # value by its own state's rule.
    input <- if (is.null(states)) list(v, kind) else list(list(v, states), "ie")
    erros <- valida_ra(input[[1L]], input[[2L]], TRUE)$erros
    missing <- missing_values(column)
    # R's collector sees the small R objects of a batch, not its buffers:
    # released now, the batch does not wait in memory for a collection.
    nanoarrow::nanoarrow_pointer_release(attr(v, "chunks", exact = TRUE)[[1L]])
    nanoarrow::nanoarrow_pointer_release(column)
    c(status_counts(erros), missing)
  }
  parts <- not_ipc_as_such(arquivo, ler, if (is.null(uf_column)) {
    schema <- nanoarrow::infer_nanoarrow_schema(stream)
    # A record batch of one column is read as that column.
    if (is.null(coluna) && identical(schema$format, "+s") && length(schema$children) == 1L) {
      coluna <- names(schema$children)[[1L]]
    }
    read_batches(stream, call, coluna, function(column, batch) tally(column))$batches
  } else {
    read_with_states(stream, call, coluna, uf_column, tally)
  })
  file_counts(Reduce(`+`, parts, numeric(5)))
}

# A file's counts from the sums of its batches' status counts and missing
# values (status_counts(), then missing_values()): the missing values are
# among the rejected ones, and counted apart from them.
file_counts <- function(n) {
  c(linhas = sum(n[1:4]), validos = n[[1L]], invalidos = n[[2L]] + n[[3L]],
    rejeitados = n[[4L]] - n[[5L]], ausentes = n[[5L]])
}

# The file as an Arrow stream: read by nanoarrow, or by `ler`, whose result
# must be something nanoarrow makes a stream of.
open_file <- function(arquivo, ler) {
  if (is.null(ler)) {
    if (!file.exists(arquivo)) {
      stop(gettext("there is no such file."), call. = FALSE)
    }
    return(not_ipc_as_such(arquivo, ler, nanoarrow::read_nanoarrow(arquivo)))
  }
  input <- ler(arquivo)
  tryCatch(nanoarrow::as_nanoarrow_array_stream(input), error = function(e) {
    stop(gettextf(
      "`ler` must return an Arrow stream or anything nanoarrow::as_nanoarrow_array_stream() takes (a DuckDB result of DBI::dbSendQueryArrow(), an arrow RecordBatchReader, a nanoarrow stream or array), not %s.", # nolint: line_length_linter.
      describe_type(input)
    ), call. = FALSE)
  })
}

# `expr`, reading a file; when it fails on a file read without `ler` that
# does not begin as Arrow IPC does, the error says so (nanoarrow reads the
# first bytes of any other file as a length, and asks for gigabytes).
not_ipc_as_such <- function(arquivo, ler, expr) {
  if (!is.null(ler)) {
    return(expr)
  }
  tryCatch(expr, error = function(e) {
    if (is_arrow_ipc(arquivo)) stop(e)
    stop(gettext(
      "it is not an Arrow IPC stream. Read other formats with `ler =`, for example Parquet or CSV through DuckDB: ler = function(p) DBI::dbSendQueryArrow(con, paste0(\"SELECT * FROM read_parquet(\", DBI::dbQuoteString(con, p), \")\"))." # nolint: line_length_linter.
    ), call. = FALSE)
  })
}

# An Arrow IPC stream begins with the continuation marker 0xFFFFFFFF, and an
# IPC file with "ARROW1". (Writers older than 2019 began with a message's
# length: such a file is only called no IPC when nanoarrow cannot read it.)
is_arrow_ipc <- function(arquivo) {
  head <- tryCatch(readBin(arquivo, "raw", 8L), error = function(e) raw(0))
  if (length(head) < 8L) {
    return(FALSE)
  }
  all(head[1:4] == as.raw(0xff)) || identical(head[1:6], charToRaw("ARROW1"))
}

# The missing values of an array, counted over its own slice: the nulls
# among its elements, and the elements whose dictionary value is null.
missing_values <- function(column) {
  n <- column$length
  dict <- column$dictionary
  dict_nulls <- !is.null(dict) && !identical(dict$null_count, 0L)
  if (identical(column$null_count, 0L) && !dict_nulls) {
    return(0)
  }
  valid <- validity_bits(column, column$offset, n)
  missing <- sum(!valid)
  if (dict_nulls) {
    dict_valid <- validity_bits(dict, dict$offset, dict$length)
    if (!all(dict_valid)) {
      index <- nanoarrow::convert_buffer(column$buffers[[2L]])[column$offset + seq_len(n)]
      missing <- missing + sum(valid & !dict_valid[as.numeric(index) + 1])
    }
  }
  missing
}

# How many status codes are 0, 1, 2 and 3, in that order. tabulate() counts
# from 1: the valid ones are the rest, and no vector of codes plus one is
# made for a batch.
status_counts <- function(erros) {
  wrong <- tabulate(erros, 3L)
  c(length(erros) - sum(wrong), wrong)
}

# The batches of a stream of record batches, `tally` applied to the column
# `coluna` and the column of states `uf_column` of each, once the file is
# known to have a column of states as text.
read_with_states <- function(stream, call, coluna, uf_column, tally) {
  on.exit(nanoarrow::nanoarrow_pointer_release(stream))
  schema <- tryCatch(stream$get_schema(), error = stream_failed)
  names <- vapply(schema$children, function(s) if (is.null(s$name)) "" else s$name, "")
  if (!identical(schema$format, "+s") || !uf_column %in% names) {
    shown <- paste0('"', utils::head(names, 20L), '"', collapse = ", ")
    stop(gettextf(
      "`uf` is neither a state nor a column of the file: it has no column \"%s\" (its columns: %s).", # nolint: line_length_linter.
      uf_column, if (length(names)) shown else "none"
    ), call. = FALSE)
  }
  ku <- match(uf_column, names)
  states <- schema$children[[ku]]
  if (!(states$format %in% c("u", "U", "vu") ||
          (!is.null(states$dictionary) && states$dictionary$format %in% c("u", "U", "vu")))) {
    stop(gettextf("The column \"%s\" of `uf` must hold the states as text.", uf_column),
         call. = FALSE)
  }
  read_batches(stream, call, coluna, function(column, batch) {
    tally(column, batch_column(batch, ku))
  })$batches
}

# The producer's failure while a file is read: an error whose message
# becomes the file's reason.
stream_failed <- function(e) {
  stop(gettextf("The Arrow stream failed: %s", conditionMessage(e)), call. = FALSE)
}

# A worker's result as the row of its file; anything else (the error
# object a cluster gives for a task that died, a row of another shape)
# becomes a failed row that says what came back.
checked_row <- function(row) {
  if (is_file_row(row)) row else failed_row(gettextf("its task failed: %s", task_failure(row)))
}

is_file_row <- function(row) {
  is.list(row) && identical(names(row), c(audit_counts, "falha")) &&
    all(vapply(row[audit_counts], function(v) is.double(v) && length(v) == 1L, NA)) &&
    is.character(row$falha) && length(row$falha) == 1L
}

# What a cluster gave in place of a file's row, said in words.
task_failure <- function(row) {
  if (inherits(row, "condition")) {
    return(conditionMessage(row))
  }
  if (inherits(attr(row, "condition"), "condition")) {
    return(conditionMessage(attr(row, "condition")))
  }
  if (inherits(row, c("try-error", "errorValue"))) {
    return(trimws(paste(as.character(unclass(row)), collapse = " ")))
  }
  gettextf("the worker returned %s, not the row of a file.", describe_type(row))
}
