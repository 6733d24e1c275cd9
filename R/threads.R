#' Threads used on large registers
#'
#' `doc_threads()` tells how many threads [doc_validar()],
#' [doc_diagnosticar()], [doc_integer64()] and [doc_completar()] (on
#' numbers) use, and sets it. The element loop of a call is spread over the
#' threads once the input has at least 10,000 elements; shorter inputs, and
#' the making of R strings (the text that [doc_completar()],
#' [doc_normalizar()] and [doc_formatar()] return), run on one thread. The
#' result of every function is the same, element by element, whatever the
#' number of threads.
#'
#' The default, set when the package is loaded, is half the logical cores
#' (at least 1), never more than the environment variables
#' `OMP_THREAD_LIMIT` and `QUINTAREL_THREADS` when they are set, and 2
#' during `R CMD check` (when `_R_CHECK_LIMIT_CORES_` is set), as CRAN asks.
#' A number set with `doc_threads()` holds until the session ends or it is
#' set again; it is capped by the logical cores and by `OMP_THREAD_LIMIT`.
#' Where the package was built by a compiler without OpenMP, everything runs
#' on one thread whatever the setting.
#'
#' [doc_validar_arquivos()] and [doc_limpar_arquivos()] with `mapa = NULL`
#' spread the files over forked workers of one thread each: as many as the
#' number given to `doc_threads()` in this session, and until one is given,
#' every logical core but one (within the same limits). Processes, each on
#' its own files, do not wait for one another as the threads of one loop
#' do (below), so they gain up to the cores.
#'
#' @section Why half the cores:
#' The element loop has no shared state to contend for: each thread reads
#' its own elements, with a document object of its own, and writes its own
#' runs of 4,096 results (false sharing only where two runs meet), and the
#' results are allocated once, before the loop. On the 15-core machine the
#' package is measured on, while other work shared it (load average 10 to
#' 15), validating an Arrow array of a million CPFs gained 3.5 to 3.9 times
#' on 4 threads and up to 7.7 times on 8, but on 14 only 2 to 4 times, and
#' it varied from run to run by a factor of two: OpenMP ends every loop
#' when its last thread is done, so a thread that the system takes off its
#' core for other work holds back the whole call, and the more threads, the
#' likelier that is (GNU OpenMP's idle threads also spin a while before they
#' sleep, taking cores from others; `OMP_WAIT_POLICY=passive` made 14
#' threads steady, 3.5 to 4.4 times, and fewer threads slower). Half the
#' cores is where the gains were still near the count of threads, and
#' leaves the other half to the rest of the machine. In a file audit the
#' reading of a file is one thread's work, which threads do not shorten (a
#' file of a million CPFs: 21 ms read, then about 60 ms checked on one
#' thread, 17 on four); processes, each reading its own files, do.
#'
#' @param n `NULL` (the default) to only ask, or the number of threads to
#'   use: a single whole number, at least 1.
#' @return The number of threads in use: when `n` is `NULL`, visibly; when
#'   `n` is given, invisibly and as it was before the call, so that it can
#'   be restored (`old <- doc_threads(1); on.exit(doc_threads(old))`).
#' @seealso `vignette("convencoes")` (in Portuguese) for what every function gives for
#'   missing and invalid values, the status codes and the source of each kind's rule.
#' @examples
#' doc_threads()
#' old <- doc_threads(1)
#' doc_validar(doc_gerar(10))
#' doc_threads(old)
#' @concept large registers
#' @export
doc_threads <- function(n = NULL) {
  if (is.null(n)) {
    return(the$threads)
  }
  if (!is_count(n, 1)) {
    quintarel_abort(gettext("`n` must be `NULL` or a single whole number, at least 1."),
                    "quintarel_error_n", sys.call())
  }
  old <- the$threads
  the$threads <- as.integer(min(n, thread_cap()))
  the$threads_set <- TRUE
  invisible(old)
}

# The package's state: the number of threads, read by the native routines.
the <- new.env(parent = emptyenv())

# The most threads a call may use: the logical cores and OMP_THREAD_LIMIT.
thread_cap <- function() {
  min(the$cores, env_threads("OMP_THREAD_LIMIT"))
}

# Half the logical cores, at least one, within the limits.
default_threads <- function() within_limits(the$cores %/% 2L)

# The forked workers of the file functions: the number the session gave
# doc_threads(), else every logical core but one, within the limits.
# Processes do not wait for one another as the threads of one loop do, so
# the reason for half the cores does not hold for them.
file_workers <- function() {
  if (isTRUE(the$threads_set)) the$threads else within_limits(the$cores - 1L)
}

# `n`, at least one, and no more than either variable nor, during R CMD
# check, 2.
within_limits <- function(n) {
  n <- min(n, env_threads("OMP_THREAD_LIMIT"), env_threads("QUINTAREL_THREADS"))
  check <- Sys.getenv("_R_CHECK_LIMIT_CORES_")
  if (nzchar(check) && !identical(tolower(check), "false")) n <- min(n, 2L)
  as.integer(max(1L, n))
}

# The logical cores, counted once: counting starts a process on some
# systems, and gives NA where it cannot.
count_cores <- function() {
  cores <- parallel::detectCores(logical = TRUE)
  if (is.na(cores) || cores < 1L) 1L else as.integer(cores)
}

# A whole number of threads from an environment variable; Inf when it is
# unset or not a positive whole number.
env_threads <- function(name) {
  value <- suppressWarnings(as.numeric(Sys.getenv(name)))
  if (is.na(value) || value < 1 || value != trunc(value)) Inf else value
}

.onLoad <- function(libname, pkgname) {
  the$cores <- count_cores()
  the$threads <- default_threads()
}
