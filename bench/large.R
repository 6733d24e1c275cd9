# Large registers: Arrow input against the minimal C++ loop over the same
# buffers and against R strings, files read end to end, R's allocation over
# a stream, doc_gerar(arrow = TRUE), and time against threads. Every figure
# is a ratio of this run, on the same data. See bench/README.md.
#
#   R_LIBS=<library with quintarel> Rscript bench/large.R [options]
#
#   --sections=arrow,memory,gerar,files,threads   which parts (default: all)
#   --n=1e7                  elements of the arrays, the stream and the threads
#   --iterations=N           rounds within this session (default 5, at least 3)
#   --child-rounds=N         rounds of the measurements in fresh sessions
#                            (files and doc_gerar; default 3)
#   --file-sizes=1e6,4e6     sizes read from a file by both paths
#   --arrow-file-sizes=1e7,1e8   sizes read from a file by the Arrow path only
#   --threads=1,2,4,8,15     thread counts (default 1, 2, 4, 8 and all cores)
#   --passes=2               times the whole scaling is measured
#   --dir=DIR                where the files go (default tempdir())
#   --out=FILE               where the sections go (default bench/RESULTS.md)
#
# Each part writes its own section of RESULTS.md, between marker comments,
# and leaves the rest of the file as it is.

suppressPackageStartupMessages({
  library(quintarel)
  library(bit64)
  library(bench)
  library(nanoarrow)
})

script_path <- function() {
  arg <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(arg) == 0L) return(file.path(getwd(), "bench", "large.R"))
  normalizePath(sub("^--file=", "", arg[1L]))
}
bench_dir <- dirname(script_path())
root_dir <- dirname(bench_dir)
source(file.path(bench_dir, "helpers.R"))

# Options -------------------------------------------------------------------

args <- commandArgs(TRUE)
all_sections <- c("arrow", "memory", "gerar", "files", "threads")
sections <- strsplit(option("sections", paste(all_sections, collapse = ",")), ",")[[1L]]
stopifnot(all(sections %in% all_sections))
n <- as.numeric(option("n", "1e7"))
iterations <- as.integer(option("iterations", "5"))
child_rounds <- as.integer(option("child-rounds", "3"))
stopifnot(n >= 1e6, iterations >= 3L, child_rounds >= 1L)
file_sizes <- numbers_option("file-sizes", "1e6,4e6")
arrow_file_sizes <- numbers_option("arrow-file-sizes", "1e7,1e8")
cores <- parallel::detectCores()
thread_counts <- unique(numbers_option("threads", paste(c(1, 2, 4, 8, cores), collapse = ",")))
thread_counts <- sort(thread_counts[thread_counts <= cores])
passes <- as.integer(option("passes", "2"))
work_dir <- option("dir", tempdir())
out_file <- option("out", file.path(bench_dir, "RESULTS.md"))
rscript <- file.path(R.home("bin"), "Rscript")

# The number of elements from which the package's loops use threads, read
# from the source tree so that the figures near it follow when it moves.
threshold <- local({
  h <- readLines(file.path(root_dir, "src", "threads.h"))
  hit <- regmatches(h, regexpr("parallel_threshold = [0-9]+", h))
  stopifnot(length(hit) == 1L)
  as.numeric(sub(".*= ", "", hit))
})

say("compiling bench/limit.cpp and bench/inputs.cpp")
Rcpp::sourceCpp(file.path(bench_dir, "limit.cpp"))
Rcpp::sourceCpp(file.path(bench_dir, "inputs.cpp"))

# Inputs --------------------------------------------------------------------

kinds <- list(
  cpf = list(size = 11L, mask = "ddd.ddd.ddd-dd", name = "CPF"),
  cnpj = list(size = 14L, mask = "dd.ddd.ddd/dddd-dd", name = "CNPJ")
)

# `count` valid documents of the kind as numbers, from random bases. A base
# whose document the limit rejects (all digits equal) takes the place of
# the first good one, so that every element goes through the whole check.
valid_numbers <- function(kind, count) {
  base <- kinds[[kind]]$size - 2L
  b <- (sample.int(10L^(base - 6L), count, TRUE) - 1) * 1e6 + (sample.int(1e6, count, TRUE) - 1)
  full <- doc_completar(b, kind)
  ok <- get(paste0("limit_valid_", kind, "_double"))(full)
  full[!ok] <- full[ok][1L]
  full
}

# An Arrow string array of the formatted texts of `x`, written straight into
# its buffers: R makes no string.
text_array <- function(x, kind) {
  b <- make_text_buffers(x, kinds[[kind]]$size, kinds[[kind]]$mask)
  nanoarrow_array_modify(nanoarrow_array_init(na_string()), list(
    length = length(x), null_count = 0,
    buffers = list(NULL, as_nanoarrow_buffer(b$offsets), as_nanoarrow_buffer(b$data))
  ))
}

# A record batch of one column, as a file or a database hands it over.
record_batch <- function(column, name) {
  schema <- na_struct(stats::setNames(list(na_string()), name))
  nanoarrow_array_modify(nanoarrow_array_init(schema), list(
    length = column$length, null_count = 0, children = stats::setNames(list(column), name)
  ))
}

# The batches of `x` in pieces of `rows` elements: record batches of one
# column, or bare string arrays.
batches_of <- function(x, kind, rows, batch = TRUE) {
  starts <- seq(1, length(x), by = rows)
  lapply(starts, function(s) {
    a <- text_array(x[s:min(length(x), s + rows - 1)], kind)
    if (batch) record_batch(a, kind) else a
  })
}

# R's global string cache grows its table only when enough of its buckets
# are taken, and document texts hash into few of them: made into a fresh
# session's table, 1e7 formatted CPFs take the better part of an hour, their
# chains growing all the while. Random bare numbers spread over the buckets
# and grow the table first (as a session that has read other data would
# have it); dropped again, they leave the table grown, and the documents
# then take seconds. Reading strings, which is all that is timed here, does
# not touch the table.
grown_for <- 0
grow_string_table <- function(count) {
  if (count <= grown_for) return(invisible())
  say("growing R's string table with", size_label(2 * count), "random numbers")
  spread <- make_texts(sample.int(1e9, 2 * count, TRUE) - 1, 9L, "")
  rm(spread)
  invisible(gc())
  grown_for <<- count
}

# The inputs of one kind at size `count`, made once and kept: the numbers and
# the Arrow array. R strings are made apart, by strings_of(), and dropped by
# the caller as soon as it is done with them: while millions of them are
# alive every garbage collection walks them all.
inputs <- new.env()
inputs_of <- function(kind, count) {
  key <- paste(kind, count)
  x <- inputs[[key]]
  if (is.null(x)) {
    say(kind, size_label(count), ": numbers and Arrow array")
    set.seed(20240611)
    full <- valid_numbers(kind, count)
    x <- list(double = full, integer64 = as.integer64(full), arrow = text_array(full, kind))
    inputs[[key]] <- x
  }
  x
}

# The same documents as R strings; the time they took to make is attached.
strings_of <- function(kind, count) {
  grow_string_table(count)
  say(kind, size_label(count), ": R strings")
  x <- inputs_of(kind, count)
  seconds <- system.time(
    texts <- make_texts(x$double, kinds[[kind]]$size, kinds[[kind]]$mask)
  )[["elapsed"]]
  attr(texts, "seconds") <- seconds
  texts
}

# A full garbage collection before each expression's turn, outside the timed
# part. Collections are set off by allocation, and every round allocates the
# same, so without it they would fall on the same expression in every round
# and into its median; with 1e7 R strings alive one takes seconds.
collect <- function() invisible(gc(full = TRUE))

# How long one full collection takes now.
collection_seconds <- function() {
  stats::median(vapply(1:3, function(i) system.time(gc(full = TRUE))[["elapsed"]], 0))
}

started <- Sys.time()
commit <- source_commit(root_dir)
problems <- character()
expect <- function(ok, what) if (!isTRUE(ok)) problems <<- c(problems, what)

# The heading of every section: where and when it was measured.
machine_lines <- function(load_start, section_started) {
  c(paste0("Measured ", format(section_started, "%Y-%m-%d %H:%M %Z"), " in ",
           format(round(difftime(Sys.time(), section_started, units = "mins"), 1)),
           " on ", cpu_name(), ", ", cores, " cores shared with other work (load average ",
           load_start, " at the start, ", load_average(), " at the end); ",
           R.version.string, ", quintarel ", packageVersion("quintarel"),
           if (length(commit) == 1L && !is.na(commit)) paste0(" (source tree at ", commit, ")"),
           ", nanoarrow ", packageVersion("nanoarrow"), ". Written by `bench/large.R`."),
    "")
}

# A column `the limit` is shown when some target gives the limit's own
# figure: what the package would reach by sitting at the limit.
targets_table <- function(t) {
  table <- data.frame(target = t$target, row = t$row, measured = t$shown,
                      met = met_label(t$met), check.names = FALSE)
  if (any(t$limit != "")) table[["the limit"]] <- t$limit
  c(paste0(sum(t$met, na.rm = TRUE), " of ", nrow(t), " met."), "", md_table(table), "")
}

target_row <- function(target, row, shown, met, limit = "") {
  data.frame(target = target, row = row, shown = shown, met = met, limit = limit)
}

# Runs an R script in a fresh session and returns what it prints last: a
# fresh session is what a user who reads a file or makes test data starts
# from, and R's string cache is then in the state it would be.
in_fresh_session <- function(code) {
  path <- tempfile(fileext = ".R")
  on.exit(unlink(path))
  writeLines(c("suppressPackageStartupMessages(library(quintarel))", code), path)
  out <- system2(rscript, c("--vanilla", shQuote(path)), stdout = TRUE, stderr = TRUE)
  status <- attr(out, "status")
  if (!is.null(status) && status != 0) stop("fresh session failed:\n", paste(out, collapse = "\n"))
  utils::tail(out, 1L)
}

# Arrow arrays against the limit and against R strings ---------------------

arrow_section <- function() {
  section_started <- Sys.time()
  load_start <- load_average()
  old <- doc_threads(1)
  on.exit(doc_threads(old))
  rows <- list()
  targets <- list()
  made <- numeric()
  gc_cost <- numeric()
  for (kind in names(kinds)) {
    x <- inputs_of(kind, n)
    arr <- x$arrow
    texts <- strings_of(kind, n)
    made[kind] <- attr(texts, "seconds")
    gc_cost[kind] <- collection_seconds()
    limit_valid <- get(paste0("limit_valid_", kind, "_arrow"))
    limit_valid_texts <- get(paste0("limit_valid_", kind, "_text"))
    expect(all(limit_valid(arr)), paste(kind, "limit on Arrow"))
    expect(all(doc_validar(arr, kind)), paste(kind, "doc_validar on Arrow"))
    expect(all(doc_validar(texts[1:1e5], kind)), paste(kind, "doc_validar on R strings"))
    expect(identical(doc_integer64(arr), x$integer64), paste(kind, "doc_integer64 on Arrow"))
    expect(identical(limit_integer64_arrow(arr), x$integer64), paste(kind, "limit conversion"))
    expect(identical(doc_integer64(texts[1:1e5]), x$integer64[1:1e5]),
           paste(kind, "doc_integer64 on R strings"))
    say(kind, ": measuring validation")
    v <- measure_rounds(list(
      list(name = "doc_validar, Arrow", expr = quote(doc_validar(arr, kind)), before = collect),
      list(name = "limit, Arrow", expr = quote(limit_valid(arr)), before = collect),
      list(name = "doc_validar, R strings", expr = quote(doc_validar(texts, kind)),
           before = collect),
      list(name = "limit, R strings", expr = quote(limit_valid_texts(texts)), before = collect)
    ), iterations)
    say(kind, ": measuring conversion")
    k <- measure_rounds(list(
      list(name = "doc_integer64, Arrow", expr = quote(doc_integer64(arr)), before = collect),
      list(name = "limit, Arrow", expr = quote(limit_integer64_arrow(arr)), before = collect),
      list(name = "doc_integer64, R strings", expr = quote(doc_integer64(texts)),
           before = collect),
      list(name = "limit, R strings", expr = quote(limit_integer64_text(texts)),
           before = collect)
    ), iterations)
    rows[[kind]] <- rbind(cbind(what = "validation", v), cbind(what = "conversion", k))
    rm(texts)
    r <- function(m, a, b) m$seconds[m$name == a] / m$seconds[m$name == b]
    label <- paste(kinds[[kind]]$name, "formatted")
    targets[[length(targets) + 1L]] <- rbind(
      target_row("doc_validar on Arrow: at most 1.3 times the limit over the same buffers",
                 label, sprintf("%.2f x", r(v, "doc_validar, Arrow", "limit, Arrow")),
                 r(v, "doc_validar, Arrow", "limit, Arrow") <= 1.3),
      target_row("doc_validar on Arrow: at least 1.5 times faster than on R strings", label,
                 sprintf("%.2f x faster", r(v, "doc_validar, R strings", "doc_validar, Arrow")),
                 r(v, "doc_validar, R strings", "doc_validar, Arrow") >= 1.5,
                 sprintf("limit on R strings / limit on Arrow: %.2f x",
                         r(v, "limit, R strings", "limit, Arrow"))),
      target_row("doc_integer64 on Arrow: at most 1.3 times the limit over the same buffers",
                 label, sprintf("%.2f x", r(k, "doc_integer64, Arrow", "limit, Arrow")),
                 r(k, "doc_integer64, Arrow", "limit, Arrow") <= 1.3)
    )
  }
  figures <- do.call(rbind, lapply(names(rows), function(kind) cbind(kind = kind, rows[[kind]])))
  reference <- mapply(function(kind, what, name) {
    own <- figures[figures$kind == kind & figures$what == what, ]
    limit <- if (endsWith(name, "Arrow")) "limit, Arrow" else "limit, R strings"
    own$seconds[own$name == limit]
  }, figures$kind, figures$what, figures$name)
  arrow_time <- mapply(function(kind, what) {
    own <- figures[figures$kind == kind & figures$what == what, ]
    own$seconds[startsWith(own$name, "doc_") & endsWith(own$name, "Arrow")]
  }, figures$kind, figures$what)
  collect()
  gc_none <- collection_seconds()
  c("## Arrow arrays: the limit over the same buffers, and R strings", "",
    machine_lines(load_start, section_started),
    paste0(size_label(n), " valid formatted documents of each kind, the same values as an ",
           "Arrow string array (32-bit offsets, no nulls, written straight into its buffers ",
           "by `bench/inputs.cpp`) and as R strings (made once by `make_texts()`, in ",
           paste0(names(made), " ", round(made), " s", collapse = ", "), " once R's string ",
           "table had been grown). One thread (`doc_threads(1)`) throughout, since the limit ",
           "(`bench/limit.cpp`) is one plain loop: for Arrow it reads each element's bytes ",
           "between two offsets, skips the validity bitmap when the array has no nulls, and ",
           "takes the package's cheap decisions (nulls, letters, length, all digits equal; ",
           "for conversion: no digit, a letter, too many digits). Each figure is the median ",
           "of the runs of ", iterations, " rounds that alternate between the expressions ",
           "compared, with a full garbage collection before each turn, outside the timed ",
           "part (`in GC`: the share of the timed runs spent in collections all the same). ",
           "That leaves out a cost of the R-string path: with the ", size_label(n),
           " strings alive a full collection took ",
           paste0(sprintf("%.1f s", gc_cost), " (", names(gc_cost), ")", collapse = " and "),
           ", against ", sprintf("%.2f s", gc_none), " with the Arrow arrays alone, and ",
           "every allocation in such a session pays for it sooner or later. R strings made ",
           "one after another lie one after another in R's heap, so reading them costs ",
           "little more than reading an Arrow buffer: the column `the limit` gives what the ",
           "limit itself gains from the Arrow buffers, the most `doc_validar()` can gain by ",
           "reading them. What Arrow saves is making the strings (see the section on files)."),
    "",
    targets_table(do.call(rbind, targets)),
    md_table(data.frame(
      kind = figures$kind, measured = figures$what, expression = figures$name,
      runs = figures$runs, "median ms" = fmt(figures$seconds * 1e3),
      "min ms" = fmt(figures$min * 1e3), "max ms" = fmt(figures$max * 1e3),
      "M elements/s" = fmt(n / figures$seconds / 1e6),
      "time / its limit" = fmt(figures$seconds / reference),
      "time / doc_ on Arrow" = fmt(figures$seconds / arrow_time),
      "in GC" = gc_label(figures$gc_share), check.names = FALSE
    ), c("---", "---", "---", rep("---:", 8))))
}

# R's allocation over a stream -----------------------------------------------

memory_section <- function() {
  section_started <- Sys.time()
  load_start <- load_average()
  x <- inputs_of("cpf", n)
  counts <- c(100, 200)
  rows <- list()
  for (batches in counts) {
    say("memory:", batches, "batches")
    pieces <- batches_of(x$double, "cpf", ceiling(n / batches), batch = FALSE)
    stream <- function() basic_array_stream(pieces, schema = na_string(), validate = FALSE)
    expect(all(doc_validar(stream())), "memory: doc_validar over the stream")
    path <- file.path(work_dir, "quintarel-stream.arrows")
    write_nanoarrow(basic_array_stream(lapply(pieces, record_batch, name = "cpf"),
                                       validate = FALSE), path)
    for (what in c("doc_validar", "doc_integer64")) {
      f <- get(what)
      mem_of <- function(make) {
        invisible(gc(full = TRUE))
        s <- make()
        as.numeric(bench::bench_memory(f(s))$mem_alloc)
      }
      rows[[length(rows) + 1L]] <- data.frame(
        what = what, source = c("stream of arrays in memory", "IPC file (read_nanoarrow)"),
        batches = batches,
        bytes = c(mem_of(stream), mem_of(function() read_nanoarrow(path))),
        per_value = if (what == "doc_validar") 4 else 8
      )
    }
    unlink(path)
    rm(pieces)
  }
  m <- do.call(rbind, rows)
  m$excess <- m$bytes - m$per_value * n
  m$per_batch <- m$excess / m$batches
  # The excess is per batch when it grows with the number of batches and not
  # with the values: twice the batches, about twice the excess; and it stays
  # small beside the result.
  own <- m[m$what == "doc_validar" & m$source == "stream of arrays in memory", ]
  growth <- own$excess[2L] / own$excess[1L]
  met <- own$excess[1L] <= 0.01 * 4 * n && growth < counts[2L] / counts[1L] * 1.25
  targets <- target_row(
    paste("R's allocation of doc_validar() over a stream: the result (4 bytes/value) plus",
          "per-batch constants"),
    paste(size_label(n), "values in", counts[1L], "and in", counts[2L], "batches"),
    sprintf("result + %s bytes; result + %s bytes", format(own$excess[1L], big.mark = ","),
            format(own$excess[2L], big.mark = ",")), met)
  c("## R's allocation over a stream", "",
    machine_lines(load_start, section_started),
    paste0("`bench::bench_memory()` of one call over a stream of ", size_label(n),
           " formatted CPFs, in batches of equal length: a stream of Arrow string arrays ",
           "held in memory (`basic_array_stream()`), and the same batches written to an ",
           "IPC file and read with `read_nanoarrow()` (whose reader's own R allocations ",
           "count too). `excess` is what is allocated beyond the result (4 bytes a value ",
           "for doc_validar(), 8 for doc_integer64()). The package also holds one byte a ",
           "value outside R (the verdicts until the stream's end tells its length), which ",
           "R does not count."), "",
    targets_table(targets),
    md_table(data.frame(
      "function" = m$what, stream = m$source, batches = m$batches,
      "bytes allocated" = format(m$bytes, big.mark = ","),
      "bytes/value" = fmt(m$bytes / n, 4), "excess bytes" = format(m$excess, big.mark = ","),
      "excess/batch" = fmt(m$per_batch), check.names = FALSE
    ), c("---", "---", rep("---:", 5))))
}

# doc_gerar() ----------------------------------------------------------------

gerar_section <- function() {
  section_started <- Sys.time()
  load_start <- load_average()
  calls <- c("doc_gerar(1e7, arrow = TRUE)", "doc_gerar(1e7, formatado = TRUE, arrow = TRUE)",
             "doc_gerar(1e6)", "doc_gerar(1e6, formatado = TRUE)")
  counts <- c(1e7, 1e7, 1e6, 1e6)
  times <- matrix(NA_real_, child_rounds, length(calls))
  for (r in seq_len(child_rounds)) {
    for (i in seq_along(calls)) {
      say("doc_gerar round", r, ":", calls[i])
      times[r, i] <- as.numeric(in_fresh_session(c(
        "set.seed(1)",
        sprintf("t <- system.time(x <- %s)[['elapsed']]", calls[i]),
        "got <- if (inherits(x, 'nanoarrow_array')) x$length else length(x)",
        sprintf("stopifnot(got == %.0f, all(doc_validar(x)))", counts[i]),
        "cat(t, '\\n')")))
    }
  }
  med <- apply(times, 2L, stats::median)
  ratio <- med[1L] / med[3L]
  targets <- target_row(
    "doc_gerar(1e7, arrow = TRUE) takes seconds, less than doc_gerar(1e6) as R strings",
    "CPF, bare", sprintf("%.1f s against %.1f s (%.2f x)", med[1L], med[3L], ratio), ratio < 1)
  c("## doc_gerar(): Arrow against R strings", "",
    machine_lines(load_start, section_started),
    paste0("Each call in a fresh R session (as a user making test data starts), in ",
           child_rounds, " rounds alternating between the calls; the session's start and ",
           "the package's loading are outside the timed part. Times in seconds here: ",
           "each is a whole call, and the ratio is the figure to read."), "",
    targets_table(targets),
    md_table(data.frame(
      call = paste0("`", calls, "`"), "median s" = fmt(med), "min s" = fmt(apply(times, 2L, min)),
      "max s" = fmt(apply(times, 2L, max)), "time / doc_gerar(1e6)" = fmt(med / med[3L]),
      "M documents/s" = fmt(counts / med / 1e6), check.names = FALSE
    ), c("---", rep("---:", 5))))
}

# From a file to the answers -------------------------------------------------

# Stops before writing files that would leave less than 5 GB on the disk.
check_disk <- function(bytes) {
  free <- tryCatch({
    out <- system2("df", c("-Pk", shQuote(work_dir)), stdout = TRUE)
    as.numeric(strsplit(trimws(out[2L]), " +")[[1L]][4L]) * 1024
  }, error = function(e) NA_real_)
  if (!is.na(free) && free - bytes < 5e9) {
    stop(sprintf("%s has %.1f GB free; the files need %.1f GB", work_dir, free / 1e9,
                 bytes / 1e9))
  }
}

files_section <- function() {
  section_started <- Sys.time()
  load_start <- load_average()
  sizes <- sort(unique(c(file_sizes, arrow_file_sizes)))
  rows <- list()
  disk <- list()
  rows_per_batch <- 1e6
  for (size in sizes) {
    with_csv <- size %in% file_sizes
    check_disk(size * 20 * (1 + with_csv))
    say("files:", size_label(size), ": writing")
    set.seed(20240612)
    full <- valid_numbers("cpf", size)
    ipc <- file.path(work_dir, sprintf("quintarel-cpf-%s.arrows", size_label(size)))
    csv <- file.path(work_dir, sprintf("quintarel-cpf-%s.csv", size_label(size)))
    batches <- batches_of(full, "cpf", rows_per_batch)
    write_nanoarrow(basic_array_stream(batches, validate = FALSE), ipc)
    rm(batches)
    if (with_csv) write_text_csv(full, 11L, kinds$cpf$mask, csv, "cpf")
    rm(full)
    invisible(gc())
    paths <- c(arrow = ipc, if (with_csv) c(csv = csv))
    rows_check <- sprintf("stopifnot(length(ok) == %.0f, all(ok))", size)
    code <- list(
      arrow = c(sprintf("path <- '%s'", ipc),
                "t <- system.time(ok <- doc_validar(nanoarrow::read_nanoarrow(path)))",
                rows_check,
                "cat(t[['elapsed']], NA, NA, '\\n')"),
      csv = c(sprintf("path <- '%s'", csv),
              "t1 <- system.time(d <- data.table::fread(path))",
              "stopifnot(is.character(d$cpf))",
              "t2 <- system.time(ok <- doc_validar(d$cpf))",
              rows_check,
              "cat(t1[['elapsed']] + t2[['elapsed']], t1[['elapsed']], t2[['elapsed']], '\\n')")
    )
    for (r in seq_len(child_rounds)) {
      for (path_kind in names(paths)) {
        say("files:", size_label(size), path_kind, "round", r)
        got <- strsplit(trimws(in_fresh_session(code[[path_kind]])), " ")[[1L]]
        got <- suppressWarnings(as.numeric(got))  # "NA" where a part is not timed
        rows[[length(rows) + 1L]] <- data.frame(size = size, path = path_kind, round = r,
                                                seconds = got[1L], read = got[2L],
                                                validate = got[3L])
      }
    }
    disk[[length(disk) + 1L]] <- data.frame(size = size, path = names(paths),
                                            bytes = file.size(paths))
    unlink(paths)
  }
  f <- do.call(rbind, rows)
  disk <- do.call(rbind, disk)
  key <- unique(f[c("size", "path")])
  med <- function(col) mapply(function(s, p) stats::median(f[[col]][f$size == s & f$path == p]),
                              key$size, key$path)
  key$seconds <- med("seconds")
  key$read <- med("read")
  key$validate <- med("validate")
  key$min <- mapply(function(s, p) min(f$seconds[f$size == s & f$path == p]), key$size, key$path)
  key$max <- mapply(function(s, p) max(f$seconds[f$size == s & f$path == p]), key$size, key$path)
  arrow_at <- function(s) key$seconds[key$size == s & key$path == "arrow"]
  csv_at <- function(s) key$seconds[key$size == s & key$path == "csv"]
  key$bytes <- mapply(function(s, p) disk$bytes[disk$size == s & disk$path == p],
                      key$size, key$path)
  key$speedup <- mapply(function(s, p) if (p == "csv") NA else {
    if (s %in% file_sizes) csv_at(s) / arrow_at(s) else NA
  }, key$size, key$path)
  # The R-string path grows faster than the number of rows: R's string cache
  # makes every new string dearer as it fills. Its growth between the two
  # largest sizes measured, as a power of the size, carried to the sizes
  # only the Arrow path reads.
  measured <- sort(file_sizes)
  exponent <- NA_real_
  extrapolated <- NULL
  if (length(measured) >= 2L) {
    a <- utils::tail(measured, 2L)
    exponent <- log(csv_at(a[2L]) / csv_at(a[1L])) / log(a[2L] / a[1L])
    extrapolated <- vapply(arrow_file_sizes, function(s) csv_at(a[2L]) * (s / a[2L])^exponent, 0)
  }
  target_size <- if (4e6 %in% file_sizes) 4e6 else max(file_sizes)
  targets <- target_row(
    paste("From a file: nanoarrow's IPC reader + doc_validar() at least 100 times faster than",
          "fread() + doc_validar()"),
    paste(size_label(target_size), "formatted CPFs"),
    sprintf("%.0f x faster", csv_at(target_size) / arrow_at(target_size)),
    csv_at(target_size) / arrow_at(target_size) >= 100)
  path_name <- c(arrow = "IPC file, `read_nanoarrow()` + `doc_validar()`",
                 csv = "CSV, `data.table::fread()` + `doc_validar()`")
  lines <- c("## From a file to the answers", "",
    machine_lines(load_start, section_started),
    paste0("A file of valid formatted CPFs, one column named `cpf`, read and validated in a ",
           "fresh R session for every run (rounds: ", child_rounds, ", alternating between ",
           "the two paths; the file was just written, so it is read from the page cache in ",
           "both): an Arrow IPC stream file of record batches of ",
           format(rows_per_batch, big.mark = ","), " rows, read with ",
           "`nanoarrow::read_nanoarrow()` and validated batch by batch, against a CSV of ",
           "the same values read with `data.table::fread()` (its default threads) and then ",
           "validated. Default threads for quintarel (", doc_threads(), " here). DuckDB is ",
           "not installed on this machine, so CSV -> DuckDB -> Arrow -> `doc_validar()` is ",
           "not measured here."), "",
    targets_table(targets),
    md_table(data.frame(
      rows = size_label(key$size), path = path_name[key$path],
      "file MB" = fmt(key$bytes / 1e6),
      "median s" = fmt(key$seconds), "min s" = fmt(key$min), "max s" = fmt(key$max),
      "of which fread s" = fmt(key$read), "of which doc_validar s" = fmt(key$validate),
      "M rows/s" = fmt(key$size / key$seconds / 1e6),
      "CSV time / Arrow time" = fmt(key$speedup), check.names = FALSE
    ), c("---:", "---", rep("---:", 8))), "")
  if (!is.null(extrapolated)) {
    lines <- c(lines, paste0(
      "The CSV path's time grows as the number of rows to the power ", sprintf("%.2f", exponent),
      " between ", size_label(a[1L]), " and ", size_label(a[2L]), " rows (R's string cache: ",
      "each new string is dearer the more there are). Carried on at that rate, it would take ",
      paste0(vapply(seq_along(arrow_file_sizes), function(i) {
        sprintf("about %s at %s rows (%.0f times the Arrow path)", human_time(extrapolated[i]),
                size_label(arrow_file_sizes[i]), extrapolated[i] / arrow_at(arrow_file_sizes[i]))
      }, ""), collapse = " and "),
      "; it was not run at those sizes."), "")
  }
  lines
}

human_time <- function(s) {
  if (s < 120) return(sprintf("%.0f s", s))
  if (s < 7200) return(sprintf("%.0f minutes", s / 60))
  if (s < 2 * 86400) return(sprintf("%.1f hours", s / 3600))
  sprintf("%.1f days", s / 86400)
}

# Threads -----------------------------------------------------------------

threads_section <- function() {
  section_started <- Sys.time()
  load_start <- load_average()
  old <- doc_threads()
  on.exit(doc_threads(old))
  x <- inputs_of("cpf", n)
  arr <- x$arrow
  dbl <- x$double
  i64 <- x$integer64
  plain <- quote(limit_valid_cpf_arrow_threads(arr, k))
  # Measured first with no R strings alive, when a collection costs little;
  # then the R strings are made and measured, with the plain loop again as
  # the reference of that part.
  arrays <- list(
    "doc_validar, Arrow" = quote(doc_validar(arr)),
    "doc_validar, double" = quote(doc_validar(dbl)),
    "doc_validar, integer64" = quote(doc_validar(i64)),
    "doc_integer64, Arrow" = quote(doc_integer64(arr)),
    "plain parallel loop: CPF validation, Arrow" = plain
  )
  strings <- list(
    "doc_validar, R strings" = quote(doc_validar(texts)),
    "doc_integer64, R strings" = quote(doc_integer64(texts)),
    "plain parallel loop, beside the R strings" = plain
  )
  set_threads <- function(k) function() {
    collect()
    doc_threads(k)
  }
  scale <- function(exprs, env) {
    lapply(seq_len(passes), function(p) {
      pass_load <- load_average()
      say("threads: pass", p, "of", names(exprs)[1L], "and others; load", pass_load)
      timings <- unlist(lapply(names(exprs), function(e) lapply(thread_counts, function(k) {
        expr <- do.call(substitute, list(exprs[[e]], list(k = k)))
        list(name = paste(e, k, sep = "|"), expr = expr, before = set_threads(k))
      })), recursive = FALSE)
      m <- measure_rounds(timings, iterations, env = env)
      m$expression <- sub("\\|.*", "", m$name)
      m$threads <- as.numeric(sub(".*\\|", "", m$name))
      m$pass <- p
      m$load <- paste(pass_load, "to", load_average())
      m
    })
  }
  for (k in thread_counts) {
    doc_threads(k)
    expect(all(doc_validar(arr)) && identical(doc_integer64(arr), i64) &&
             all(doc_validar(dbl)) && all(doc_validar(i64)) &&
             all(limit_valid_cpf_arrow_threads(arr, k)),
           paste("threads: results at", k, "threads"))
  }
  scaling <- scale(arrays, environment())
  texts <- strings_of("cpf", n)
  for (k in thread_counts) {
    doc_threads(k)
    expect(all(doc_validar(texts)) && identical(doc_integer64(texts), i64),
           paste("threads: results on R strings at", k, "threads"))
  }
  scaling <- c(scaling, scale(strings, environment()))
  rm(texts)
  collect()
  exprs <- c(arrays, strings)
  s <- do.call(rbind, scaling)
  one <- mapply(function(e, p) s$seconds[s$expression == e & s$pass == p & s$threads == 1],
                s$expression, s$pass)
  s$speedup <- one / s$seconds
  s <- s[order(s$pass, match(s$expression, names(exprs))), ]

  # Below the threshold the loop runs on one thread whatever the setting;
  # just above it, threads start to pay.
  doc_threads(old)
  small <- c(0.5, 1, 2, 5, 10) * threshold
  small_rows <- list()
  for (m in small) {
    say("threads: threshold,", size_label(m))
    st <- make_texts(dbl[seq_len(m)], kinds$cpf$size, kinds$cpf$mask)
    sa <- text_array(dbl[seq_len(m)], "cpf")
    sd <- dbl[seq_len(m)]
    forms <- list("R strings" = quote(doc_validar(st)), "Arrow" = quote(doc_validar(sa)),
                  "double" = quote(doc_validar(sd)))
    timings <- unlist(lapply(names(forms), function(f) list(
      list(name = paste(f, "default"), expr = forms[[f]], before = set_threads(old)),
      list(name = paste(f, "one"), expr = forms[[f]], before = set_threads(1))
    )), recursive = FALSE)
    r <- measure_rounds(timings, iterations)
    for (f in names(forms)) {
      small_rows[[length(small_rows) + 1L]] <- data.frame(
        size = m, form = f, default = r$seconds[r$name == paste(f, "default")],
        one = r$seconds[r$name == paste(f, "one")],
        runs = r$runs[r$name == paste(f, "default")])
    }
  }
  small_rows <- do.call(rbind, small_rows)
  small_rows$ratio <- small_rows$default / small_rows$one

  free <- cores - as.numeric(strsplit(load_start, " ")[[1L]][1L])
  targets <- list()
  bounds <- list(list(k = 4, bound = 3, target = "4 threads: at least 3 times one thread"),
                 list(k = 8, bound = 5, target = "8 threads: at least 5 times one thread"),
                 list(k = 2, bound = 1.7, target = paste(
                   "2 threads: at least 1.7 times one thread (the bound for a 2-core",
                   "machine; here on", cores, "cores)")))
  for (b in bounds[vapply(bounds, function(b) b$k %in% thread_counts, NA)]) {
    for (p in seq_len(passes)) {
      for (e in names(exprs)[startsWith(names(exprs), "doc_")]) {
        at <- function(e) s$speedup[s$expression == e & s$pass == p & s$threads == b$k]
        reference <- names(exprs)[startsWith(names(exprs), "plain")][
          if (endsWith(e, "R strings")) 2L else 1L]
        targets[[length(targets) + 1L]] <- target_row(
          b$target, paste0(e, " (pass ", p, ")"),
          sprintf("%.2f x (the plain loop: %.2f x)", at(e), at(reference)), at(e) >= b$bound)
      }
    }
  }
  for (f in unique(small_rows$form)) {
    ratio <- small_rows$ratio[small_rows$size == threshold / 2 & small_rows$form == f]
    targets[[length(targets) + 1L]] <- target_row(
      paste0("Below the threshold (", format(threshold / 2, big.mark = ","), " elements): the ",
             "default threads (", old, ") take the ",
             "time of one thread, within noise (0.9 to 1.1)"), paste("doc_validar,", f),
      sprintf("%.3f x", ratio), ratio >= 0.9 && ratio <= 1.1)
  }
  wide <- unique(s[c("pass", "load", "expression")])
  for (k in thread_counts) {
    wide[[paste(k, if (k == 1) "thread, ms" else "threads")]] <- mapply(function(p, e) {
      hit <- s$pass == p & s$expression == e & s$threads == k
      if (k == 1) fmt(s$seconds[hit] * 1e3) else paste0(fmt(s$speedup[hit]), " x")
    }, wide$pass, wide$expression)
  }
  names(wide)[1:3] <- c("pass", "load average", "expression")
  c("## Threads", "",
    machine_lines(load_start, section_started),
    paste0(size_label(n), " valid formatted CPFs as R strings and as an Arrow array, and ",
           "the same documents as doubles and integer64. The scaling was measured in ", passes,
           " passes, each of ", iterations, " rounds that alternate between the ",
           "thread counts and the expressions; the speed-up is one thread's time over the ",
           "time at that many threads, in the same pass, with a full garbage collection before ",
           "each turn (outside the timed part). The expressions on R strings are measured ",
           "after the others, once the strings are made: while they are alive each ",
           "collection takes seconds. The rows `plain parallel loop` are no function of the ",
           "package: the limit's loop over the Arrow buffers under a plain ",
           "`#pragma omp parallel for` (static schedule), what this machine gives a loop ",
           "that only reads memory and computes, measured beside each group. The machine has ",
           cores, " logical cores; the load average at the start was ", fmt(cores - free),
           " (this run included), so about ", fmt(free), " cores were free: the 8-thread ",
           "figures are judged on a machine with ", if (free >= 8) "at least" else "fewer than",
           " 8 free cores."), "",
    targets_table(do.call(rbind, targets)),
    md_table(wide, c("---:", "---", "---", rep("---:", length(thread_counts)))), "",
    "### Near the threshold", "",
    paste0("`doc_validar()` on the first elements of the same inputs, with the default ",
           "threads (", old, ") and with one; threads start at ",
           format(threshold, big.mark = ","), " elements ",
           "(src/threads.h)."), "",
    md_table(data.frame(
      elements = format(small_rows$size, big.mark = ",", scientific = FALSE),
      form = small_rows$form, runs = small_rows$runs,
      "one thread, µs" = fmt(small_rows$one * 1e6),
      "default threads, µs" = fmt(small_rows$default * 1e6),
      "default / one" = fmt(small_rows$ratio), check.names = FALSE
    ), c("---:", "---", rep("---:", 4))))
}

# Running -------------------------------------------------------------------

writers <- list(arrow = arrow_section, memory = memory_section, gerar = gerar_section,
                files = files_section, threads = threads_section)
for (s in sections) {
  say("section", s, "load", load_average())
  lines <- writers[[s]]()
  if (length(problems) > 0L) {
    lines <- c(lines, "", "Cross-check failures (these figures mean little):", "",
               paste0("- ", problems))
    problems <- character()
  }
  write_section(out_file, paste("large", s), lines)
  cat(lines, sep = "\n")
  say("wrote section", s, "of", out_file)
}
