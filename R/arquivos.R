#' Audit a register split into files
#'
#' `doc_validar_arquivos()` counts, file by file, the valid, invalid,
#' rejected and missing document values of a register kept in many files.
#' Every file is read as an Arrow stream, batch by batch, straight from its
#' buffers: its values never become R strings, and a process holds one
#' batch of a file at a time. The files can be read one after another here
#' or spread over the R processes of a cluster by `mapa`.
#'
#' @section Beyond one machine:
#' Inside one process a file is read on one thread, and only the checks
#' spread over the threads, so several processes, each reading its own
#' files, audit a register faster than one process on the same cores (2.4
#' times on 100 files of a million CPFs, four processes of two threads
#' against one of eight). `mapa` is any function that applies a function to each path
#' and returns the results as a list, in order, such as [lapply()]: the
#' package schedules nothing itself. The task sent to each worker is small,
#' the paths in and the counts out, and carries nothing of the caller's
#' session; every worker needs quintarel installed and loads it by itself.
#'
#' With mirai, daemons on this machine, then on others through
#' `mirai::ssh_config()`, or under Slurm, SGE, PBS or LSF through
#' `mirai::cluster_config()`, all with the same `mapa`:
#' ```
#' mirai::daemons(4)
#' mirai::everywhere(quintarel::doc_threads(2))
#' mapa <- function(x, f) mirai::mirai_map(x, f)[.stop]
#' doc_validar_arquivos(arquivos, mapa = mapa)
#' mirai::daemons(0)
#' ```
#' R's own sockets, with no other package:
#' ```
#' cl <- parallel::makePSOCKcluster(4)
#' parallel::clusterCall(cl, function() quintarel::doc_threads(2))
#' doc_validar_arquivos(arquivos, mapa = function(x, f) parallel::parLapplyLB(cl, x, f))
#' parallel::stopCluster(cl)
#' ```
#' As measured on 100 files of a million CPFs each: give each worker
#' several files; keep workers times threads within the cores, and add
#' processes before threads; send paths, never rows. Forked workers
#' ([parallel::mclapply()]) run on one thread each.
#'
#' DuckDB reads Parquet and CSV files as Arrow streams; each worker opens
#' its own connection:
#' ```
#' mirai::everywhere({
#'   con <- DBI::dbConnect(duckdb::duckdb())
#'   ler <- function(p) DBI::dbSendQueryArrow(con, sprintf(
#'     "SELECT cpf FROM read_parquet('%s')", p))
#' })
#' doc_validar_arquivos(arquivos, coluna = "cpf",
#'                      ler = function(p) ler(p), mapa = mapa)
#' ```
#'
#' On Spark, with sparklyr, the package has to be installed on every
#' executor (with `packages = FALSE` on Databricks, where it is installed
#' on the cluster; as a bundle of packages on YARN), and `spark_apply()`
#' runs over a Spark data frame of paths, never of rows, which would become
#' R strings; `columns =` gives the result's columns:
#' ```
#' paths <- sparklyr::copy_to(sc, data.frame(arquivo = arquivos), repartition = 8)
#' sparklyr::spark_apply(paths, function(d) {
#'   quintarel::doc_validar_arquivos(d$arquivo)[1:7]
#' }, columns = c(arquivo = "character", linhas = "double", validos = "double",
#'                invalidos = "double", rejeitados = "double", ausentes = "double",
#'                segundos = "double"), packages = FALSE)
#' ```
#'
#' @inheritParams doc_validar
#' @param arquivos Paths of the files, a character vector without `NA`.
#' @param coluna `NULL` (the default) for files of one column, or the name
#'   of the column of document values in files of several.
#' @param ler `NULL` (the default) to read Arrow IPC files (streams) with
#'   nanoarrow, or a function of one path that returns anything
#'   [nanoarrow::as_nanoarrow_array_stream()] takes: a DuckDB result of
#'   `DBI::dbSendQueryArrow()`, an arrow `RecordBatchReader`. It runs where
#'   the file is read.
#' @param mapa `NULL` (the default) to read the files one after another in
#'   this process, on its threads (see [doc_threads()]), or a function like
#'   [lapply()]: called as `mapa(arquivos, f)`, it returns the list of
#'   `f()` of each path, in order.
#' @param continuar `FALSE` (the default): a file that cannot be read is an
#'   error of class `quintarel_error_arquivo` that names it, so that no
#'   count is mistaken for the whole register's. `TRUE`: its row gives the
#'   reason in `falha` and `NA` counts, and the other files are counted.
#' @return A data frame with one row per file, in the order of `arquivos`:
#'   `arquivo`, the path; `linhas`, the values read; `validos`, those valid;
#'   `invalidos`, those with a wrong check digit (status 1 or 2 of
#'   [doc_diagnosticar()]); `rejeitados`, those rejected before any check
#'   (status 3), missing values apart; `ausentes`, the missing values;
#'   `segundos`, the time the file took where it was read; `falha`, `NA`, or
#'   why the file could not be read. Counts and times are doubles.
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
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
                                 mapa = NULL, continuar = FALSE) {
  call <- sys.call()
  tipo <- check_tipo(tipo)
  check_audit(arquivos, coluna, ler, mapa, call)
  continuar <- check_flag(continuar, "continuar", call)
  task <- audit_task(tipo, coluna, ler)
  rows <- if (is.null(mapa)) lapply(arquivos, task) else mapa(arquivos, task)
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
  rows <- Map(checked_row, unname(rows), arquivos)
  failed <- which(!is.na(vapply(rows, `[[`, "", "falha")))
  if (length(failed) > 0L && !continuar) {
    k <- failed[[1L]]
    quintarel_abort(
      gettextf("The file \"%s\" could not be audited: %s", arquivos[[k]], rows[[k]]$falha),
      "quintarel_error_arquivo", call
    )
  }
  counts <- c("linhas", "validos", "invalidos", "rejeitados", "ausentes", "segundos")
  out <- list(arquivo = arquivos)
  for (name in counts) out[[name]] <- vapply(rows, `[[`, 0, name)
  out$falha <- vapply(rows, `[[`, "", "falha")
  structure(out, row.names = c(NA_integer_, -length(arquivos)), class = "data.frame")
}

check_function <- function(f, arg, call) {
  if (!is.null(f) && !is.function(f)) {
    quintarel_abort(gettextf("`%s` must be `NULL` or a function.", arg),
                    paste0("quintarel_error_", arg), call)
  }
}

# The function sent to the workers. Its environment holds the three values
# it needs and has the package's namespace as parent, which R serialises by
# name: the task stays a few hundred bytes, whatever the caller's session
# holds, and a worker loads quintarel from its own library.
audit_task <- function(tipo, coluna, ler) {
  env <- new.env(parent = asNamespace("quintarel"))
  env$tipo <- tipo
  env$coluna <- coluna
  env$ler <- ler
  f <- function(arquivo) audit_file(arquivo, tipo, coluna, ler)
  environment(f) <- env
  f
}

# The counts of one file, or the reason it could not be read: a failure is
# returned, not raised, so that it reaches the caller with its message
# whatever the cluster does with a worker's errors.
audit_file <- function(arquivo, tipo, coluna, ler) {
  start <- proc.time()[["elapsed"]]
  counts <- tryCatch(count_file(arquivo, tipo, coluna, ler), error = conditionMessage)
  if (is.character(counts)) {
    return(failed_row(counts))
  }
  c(as.list(counts), segundos = proc.time()[["elapsed"]] - start, falha = NA_character_)
}

failed_row <- function(reason) {
  list(linhas = NA_real_, validos = NA_real_, invalidos = NA_real_, rejeitados = NA_real_,
       ausentes = NA_real_, segundos = NA_real_, falha = reason)
}

# Status codes counted batch by batch: valid, first or second check
# failed, rejected (missing values among them, told apart by the nulls).
count_file <- function(arquivo, tipo, coluna, ler) {
  if (is.null(ler) && !file.exists(arquivo)) {
    stop("there is no such file.", call. = FALSE)
  }
  input <- if (is.null(ler)) nanoarrow::read_nanoarrow(arquivo) else ler(arquivo)
  stream <- nanoarrow::as_nanoarrow_array_stream(input)
  call <- sys.call()
  schema <- nanoarrow::infer_nanoarrow_schema(stream)
  # A record batch of one column is read as that column.
  if (is.null(coluna) && identical(schema$format, "+s") && length(schema$children) == 1L) {
    coluna <- names(schema$children)[[1L]]
  }
  tally <- function(column) {
    v <- nanoarrow::as_nanoarrow_vctr(column)
    erros <- valida_ra(v, tipo, TRUE)$erros
    missing <- column$null_count
    if (missing < 0L) {
      missing <- sum(!validity_bits(column, column$offset, column$length))
    }
    # R's collector sees the small R objects of a batch, not its buffers:
    # released now, the batch does not wait in memory for a collection.
    nanoarrow::nanoarrow_pointer_release(attr(v, "chunks", exact = TRUE)[[1L]])
    nanoarrow::nanoarrow_pointer_release(column)
    c(tabulate(erros + 1L, 4L), missing)
  }
  parts <- read_batches(stream, call, coluna, tally)$batches
  n <- Reduce(`+`, parts, numeric(5))
  c(linhas = sum(n[1:4]), validos = n[[1L]], invalidos = n[[2L]] + n[[3L]],
    rejeitados = n[[4L]] - n[[5L]], ausentes = n[[5L]])
}

# A worker's result as the row of its file; anything else (the error
# object a cluster gives for a task that died) becomes a failed row that
# says what came back.
checked_row <- function(row, arquivo) {
  fields <- c("linhas", "validos", "invalidos", "rejeitados", "ausentes", "segundos", "falha")
  if (is.list(row) && identical(names(row), fields)) {
    return(row)
  }
  reason <- if (inherits(row, "condition")) {
    conditionMessage(row)
  } else if (inherits(attr(row, "condition"), "condition")) {
    conditionMessage(attr(row, "condition"))
  } else if (inherits(row, c("try-error", "errorValue"))) {
    trimws(paste(as.character(unclass(row)), collapse = " "))
  } else {
    paste("the worker returned", describe_type(row))
  }
  failed_row(paste("its task failed:", reason))
}
