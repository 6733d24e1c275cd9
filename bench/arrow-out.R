# The text functions on Arrow input, answering with Arrow text: each one's
# time against doc_validar() on the same input, doc_gerar(arrow = TRUE)
# against doc_validar() of its own output, R's allocation and peak memory
# over a stream, R strings out against the minimal Rf_mkCharLenCE() loop of
# bench/inputs.cpp, and the bytes written with 1, 2 and 4 threads. Ratios
# are taken within each round, so that the load of the shared machine falls
# on both sides. Writes the section "arrow-out" of bench/RESULTS.md.
#
#   R_LIBS=<library with quintarel> Rscript bench/arrow-out.R [--sizes=1e6,1e7]
#     [--rounds=3] [--strings=2e5] [--out=bench/RESULTS.md]

suppressPackageStartupMessages(library(quintarel))
bench_dir <- local({
  file <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1L])
  if (is.na(file)) "bench" else dirname(file)
})
source(file.path(bench_dir, "helpers.R"))
sizes <- numbers_option("sizes", "1e6,1e7")
rounds <- as.integer(option("rounds", "3"))
strings_n <- as.numeric(option("strings", "2e5"))
out_path <- option("out", file.path(bench_dir, "RESULTS.md"))

elapsed <- function(f) {
  gc(FALSE)
  system.time(f())[["elapsed"]]
}

# An array of `n` texts: the `pool` of fixed-width texts repeated, written
# straight into buffers (no R strings for n values).
tiled <- function(pool, n) {
  width <- nchar(pool[[1L]], type = "bytes")
  bytes <- rep_len(charToRaw(paste(pool, collapse = "")), n * width)
  quintarel:::block_array(quintarel:::text_block(rep(TRUE, n), bytes, width))
}

inputs <- function(n) {
  set.seed(19)
  numeric <- function(tipo, formatado) doc_gerar(n, tipo, formatado = formatado, arrow = TRUE)
  alnum <- function(formatado) {
    tiled(doc_gerar(1e5, "cnpj", formatado = formatado, alfanumerico = TRUE), n)
  }
  list(
    list(label = "CPF formatted", tipo = "cpf", x = numeric("cpf", TRUE), target = 20),
    list(label = "CPF bare", tipo = "cpf", x = numeric("cpf", FALSE), target = 20),
    list(label = "CNPJ formatted", tipo = "cnpj", x = numeric("cnpj", TRUE), target = 20),
    list(label = "CNPJ bare", tipo = "cnpj", x = numeric("cnpj", FALSE), target = 20),
    list(label = "alphanumeric CNPJ formatted", tipo = "cnpj", x = alnum(TRUE), target = 100),
    list(label = "alphanumeric CNPJ bare", tipo = "cnpj", x = alnum(FALSE), target = 100)
  )
}

functions <- list(
  doc_normalizar = function(x, tipo) doc_normalizar(x, tipo),
  doc_formatar = function(x, tipo) doc_formatar(x, tipo),
  doc_completar = function(x, tipo) doc_completar(x, tipo),
  doc_anonimizar = function(x, tipo) doc_anonimizar(x, tipo),
  doc_cnpj_partes = function(x, tipo) doc_cnpj_partes(x)
)

rows <- list()
for (n in sizes) {
  # At the largest size one round, and no completion of alphanumeric
  # CNPJs, whose bases go through R strings: the run stays within minutes.
  r <- if (n >= 1e7) 1L else rounds
  for (input in inputs(n)) {
    alnum <- startsWith(input$label, "alphanumeric")
    for (f in names(functions)) {
      if (f == "doc_anonimizar" && input$tipo != "cpf") next
      if (f == "doc_cnpj_partes" && input$tipo != "cnpj") next
      if (f == "doc_completar" && alnum && n >= 1e7) next
      say(size_label(n), input$label, f)
      ratios <- times <- base <- numeric(r)
      for (k in seq_len(r)) {
        base[k] <- elapsed(function() doc_validar(input$x, input$tipo))
        times[k] <- elapsed(function() functions[[f]](input$x, input$tipo))
        ratios[k] <- times[k] / max(base[k], 1e-3)
      }
      rows[[length(rows) + 1L]] <- data.frame(
        n = size_label(n), input = input$label, "function" = f, seconds = median(times),
        validar = median(base), ratio = median(ratios), target = input$target,
        check.names = FALSE
      )
    }
  }
  for (formatado in c(FALSE, TRUE)) {
    say(size_label(n), "doc_gerar", formatado)
    ratios <- times <- base <- numeric(r)
    for (k in seq_len(r)) {
      times[k] <- elapsed(function() g <<- doc_gerar(n, formatado = formatado, arrow = TRUE))
      base[k] <- elapsed(function() doc_validar(g))
      ratios[k] <- times[k] / max(base[k], 1e-3)
    }
    rows[[length(rows) + 1L]] <- data.frame(
      n = size_label(n), input = paste("CPF", if (formatado) "formatted" else "bare"),
      "function" = "doc_gerar(arrow = TRUE)", seconds = median(times), validar = median(base),
      ratio = median(ratios), target = 20, check.names = FALSE
    )
  }
}
timings <- do.call(rbind, rows)

# A stream of the largest size in 100 batches: what R allocates (the
# allocation profiler's total) and the peak of R's memory while the stream
# is normalised, against the answer's own buffers.
n <- max(sizes)
batches <- 100
batch <- doc_gerar(n / batches, formatado = TRUE, arrow = TRUE)
stream <- function() nanoarrow::basic_array_stream(rep(list(batch), batches), validate = FALSE)
say("allocation over a stream of", size_label(n))
log <- tempfile()
gc(reset = TRUE)
before <- sum(gc()[, 2L])
utils::Rprofmem(log, threshold = 0)
answer <- doc_normalizar(stream())
utils::Rprofmem(NULL)
peak <- sum(gc()[, 6L]) - before
lines <- readLines(log)
allocated <- sum(suppressWarnings(as.numeric(sub(" ?:.*", "", lines))), na.rm = TRUE)
pages <- sum(startsWith(lines, "new page"))
unlink(log)
rm(answer)

# R strings out: doc_normalizar() of R strings against the minimal loop
# that makes the same canonical strings with Rf_mkCharLenCE().
say("compiling bench/inputs.cpp")
Rcpp::sourceCpp(file.path(bench_dir, "inputs.cpp"))
set.seed(20)
numbers <- floor(stats::runif(strings_n) * 9e10)
formatted <- make_texts(numbers, 11L, "ddd.ddd.ddd-dd")
string_ratio <- numeric(rounds)
for (k in seq_len(rounds)) {
  # Each side makes strings the global cache does not hold yet.
  shift <- k * 1e3
  ours <- elapsed(function() doc_normalizar(make_texts(numbers + shift, 11L, "ddd.ddd.ddd-dd")))
  floor <- elapsed(function() {
    make_texts(numbers + shift, 11L, "ddd.ddd.ddd-dd")
    make_texts(numbers + shift + 1e5, 11L, "")
  })
  string_ratio[k] <- ours / floor
}

# The same bytes whatever the number of threads.
x <- inputs(1e6)[[1L]]$x
bytes_with <- function(threads) {
  old <- doc_threads(threads)
  on.exit(doc_threads(old))
  as.raw(doc_formatar(x, "cpf")$buffers[[3L]])
}
same_bytes <- identical(bytes_with(1L), bytes_with(2L)) && identical(bytes_with(1L), bytes_with(4L))

lines <- c(
  "## Text answers as Arrow (bench/arrow-out.R)",
  "",
  sprintf("Run on %s, %s, load %s, quintarel at %s, %d round(s) (one at 1e7), default threads.",
          format(Sys.time(), "%Y-%m-%d %H:%M"), cpu_name(), load_average(),
          source_commit(file.path(bench_dir, "..")), rounds),
  "Each text function on Arrow input against `doc_validar()` on the same input, the ratio",
  "taken within each round (median of the rounds); `doc_gerar(arrow = TRUE)` against",
  "`doc_validar()` of its own output.",
  "",
  md_table(data.frame(
    n = timings$n, input = timings$input, "function" = timings[["function"]],
    seconds = fmt(timings$seconds), "doc_validar s" = fmt(timings$validar),
    ratio = fmt(timings$ratio), target = paste0("<= ", timings$target, "x"),
    met = met_label(timings$ratio <= timings$target), check.names = FALSE
  )),
  "",
  paste("Where the targets are missed, the limit is the vectorised writer in R: every",
        "answer is a handful of whole-vector passes (the numbers split into groups of four",
        "digits, a gather from the table of 10,000 groups, the rows bound and, for a mask,",
        "gathered again), each a few tens of milliseconds a million values, against the",
        "10 ms a million of the threaded checks. Completion adds one more reading of the",
        "routines and a pass over the bytes of texts that are neither whole documents nor",
        "bare bases. Alphanumeric CNPJs are read from the bytes of the array, a dozen passes",
        "over every byte, and completed through R strings, one per base."),
  "",
  sprintf(paste("A stream of %s formatted CPFs in %d batches through `doc_normalizar()`: R",
                "allocated %s MB in all (%s bytes a value, freed batch by batch; %d new pages of",
                "small vectors), and R's memory peak (gc(), garbage not yet collected",
                "included) was %s MB above",
                "where it started, for an answer whose buffers are %s MB."),
          size_label(n), batches, fmt(allocated / 1e6), fmt(allocated / n), pages,
          fmt(peak), fmt(n * 15 / 1e6)),
  "",
  sprintf(paste("R strings out: `doc_normalizar()` of %s formatted CPFs as R strings took",
                "%s x the minimal `Rf_mkCharLenCE()` loop that makes the same strings (median",
                "of %d rounds; target <= 1.2x)."), size_label(strings_n), fmt(median(string_ratio)),
          rounds),
  "",
  sprintf("1, 2 and 4 threads wrote %s bytes.", if (same_bytes) "the same" else "**different**")
)
write_section(out_path, "arrow-out", lines)
say("written", out_path)
