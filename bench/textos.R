# The text functions (canonical text, mask, completion, published mask,
# CNPJ parts) against the build before their text engine, in one run:
#
#   R_LIBS=/tmp/quintarel-lib Rscript bench/textos.R [--sizes=1e6,1e7]
#       [--before=<commit>] [--old-lib=/tmp/quintarel-old-lib] [--out=FILE]
#       [--r-up-to=N] [--r-only] [--turns=K]
#
# `--r-up-to` measures R strings only at sizes up to N: at 1e7 each session
# takes minutes to make its R strings, and the build before minutes more to
# answer them. `--r-only` measures the R strings alone, and `--turns` runs
# the two builds' sessions K times in turns (new, old, new, old...), each
# figure the least of its turns, so that a change of the shared machine's
# load falls on both builds.
#
# The quintarel on R_LIBS is the new build. The build before is installed
# from this repository's commit `--before` (by default the last one before
# the text engine) into `--old-lib`, unless it is there already. Both builds
# cannot share one R session, so each is measured in a session of its own,
# on the same inputs (written once as Arrow IPC files); only ratios are
# reported, with the machine's load:
#
# - R strings: each function's new time over its time before (target: at
#   most 1.1);
# - Arrow input of numeric kinds: each answer's time over doc_validar() of
#   the same input, on one thread (target: at most 10) and at the default
#   threads (at most 20);
# - alphanumeric CNPJs from Arrow: each answer's time over the numeric
#   CNPJ's (at most 2).
# Completing alphanumeric bases makes no R string per value: the bases are
# a block of bytes that the routine completes in place, which the time per
# value shows next to the build before's.

args <- commandArgs(TRUE)
option <- function(name, default) {
  hit <- grep(paste0("^--", name, "="), args, value = TRUE)
  if (length(hit) == 0L) default else sub(paste0("^--", name, "="), "", hit[length(hit)])
}
script <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
root <- dirname(dirname(script))

# What each session measures: name, expression, the inputs it reads, the
# threads (1 or the default), and the builds it runs on.
measures <- list(
  list("r_normalizar", quote(doc_normalizar(cpf_r)), "R", "both"),
  list("r_formatar", quote(doc_formatar(cpf_bare_r)), "R", "both"),
  list("r_anonimizar", quote(doc_anonimizar(cpf_r)), "R", "both"),
  list("r_completar", quote(doc_completar(cpf_bases_r)), "R", "both"),
  list("r_cnpj_partes", quote(doc_cnpj_partes(cnpj_r)), "R", "both"),
  list("r_normalizar_alnum", quote(doc_normalizar(alnum_r, "cnpj")), "R", "both"),
  list("validar_cpf", quote(doc_validar(cpf_a)), "A", "new"),
  list("normalizar_cpf", quote(doc_normalizar(cpf_a)), "A", "new"),
  list("normalizar_validos_cpf", quote(doc_normalizar(cpf_a, apenas_validos = TRUE)), "A", "new"),
  list("formatar_cpf", quote(doc_formatar(cpf_a)), "A", "new"),
  list("anonimizar_cpf", quote(doc_anonimizar(cpf_a)), "A", "new"),
  list("validar_bases_cpf", quote(doc_validar(cpf_bases_a)), "A", "new"),
  list("completar_cpf", quote(doc_completar(cpf_bases_a)), "A", "new"),
  list("validar_cnpj", quote(doc_validar(cnpj_a, "cnpj")), "A", "new"),
  list("normalizar_cnpj", quote(doc_normalizar(cnpj_a, "cnpj")), "A", "new"),
  list("formatar_cnpj", quote(doc_formatar(cnpj_a, "cnpj")), "A", "new"),
  list("cnpj_partes", quote(doc_cnpj_partes(cnpj_a)), "A", "new"),
  list("validar_bases_cnpj", quote(doc_validar(cnpj_bases_a, "cnpj")), "A", "new"),
  list("completar_cnpj", quote(doc_completar(cnpj_bases_a, "cnpj")), "A", "new"),
  list("normalizar_alnum", quote(doc_normalizar(alnum_a, "cnpj")), "A", "new"),
  list("formatar_alnum", quote(doc_formatar(alnum_a, "cnpj")), "A", "new"),
  list("cnpj_partes_alnum", quote(doc_cnpj_partes(alnum_a)), "A", "new"),
  list("completar_alnum", quote(doc_completar(alnum_bases_a, "cnpj")), "A", "new")
)

# A session of one build: reads the inputs of size `n` from `dir`, times
# every measure of the build (the least of `rounds` runs) and writes the
# seconds to `out`.
child <- function(dir, n, build, rounds, out, r_up_to, r_only) {
  suppressMessages(library(quintarel))
  # R's string cache grows its table only when enough of its buckets are
  # taken, and valid documents hash into few of them (the check digits
  # follow the other digits): in a fresh session 1e6 valid bare CPFs take
  # 40 s to become R strings, 1e7 hours, in either build. Random numbers,
  # made and dropped first, grow the table as a session that has read
  # other data would have it (see bench/large.R).
  if (n <= r_up_to) {
    spread <- sprintf("%09d", sample.int(1e9, 2 * n, TRUE) - 1L)
    rm(spread)
    invisible(gc())
  }
  env <- new.env()
  for (name in c("cpf", "cpf_bare", "cpf_bases", "cnpj", "cnpj_bases", "alnum", "alnum_bases")) {
    stream <- nanoarrow::read_nanoarrow(file.path(dir, paste0(name, "-", n, ".arrows")))
    a <- stream$get_next()$children[[1L]]
    nanoarrow::nanoarrow_pointer_release(stream)
    assign(paste0(name, "_a"), a, envir = env)
    # The R strings of the inputs the R measures read.
    if (name %in% c("cpf", "cpf_bare", "cpf_bases", "cnpj", "alnum") && n <= r_up_to) {
      assign(paste0(name, "_r"), nanoarrow::convert_array(a, character())[], envir = env)
    }
  }
  default <- doc_threads()
  seconds <- c()
  for (m in measures) {
    # The build before answers alphanumeric CNPJs in microseconds a value:
    # its completion of them is measured once, at the smaller sizes.
    if (m[[4L]] == "new" && build != "new" && !(m[[1L]] == "completar_alnum" && n < 1e7)) next
    # R strings of 1e7 documents take minutes to make, in each session.
    if (m[[3L]] == "R" && n > r_up_to) next
    if (r_only && m[[3L]] != "R") next
    for (threads in if (m[[3L]] == "A") c(1L, default) else default) {
      doc_threads(threads)
      invisible(gc())
      times <- vapply(seq_len(if (m[[4L]] == "new" && build != "new") 1L else rounds), function(k) {
        system.time(eval(m[[2L]], env), gcFirst = FALSE)[["elapsed"]]
      }, 0)
      seconds[paste(m[[1L]], if (threads == 1L) "1" else "default")] <- min(times)
    }
  }
  doc_threads(NULL)
  saveRDS(list(seconds = seconds, threads = default), out)
}

if (length(hit <- grep("^--child=", args, value = TRUE))) {
  child(sub("^--child=", "", hit), as.numeric(option("n", "1e6")), option("build", "new"),
        as.integer(option("rounds", "3")), option("save", ""),
        as.numeric(option("r-up-to", "1e7")), "--r-only" %in% args)
  quit(save = "no")
}

sizes <- as.numeric(strsplit(option("sizes", "1e6,1e7"), ",")[[1L]])
before <- option("before", "0395a7f")
old_lib <- option("old-lib", "/tmp/quintarel-old-lib")
out_file <- option("out", file.path(root, "bench", "TEXTOS.md"))
new_lib <- dirname(find.package("quintarel"))
r_only <- "--r-only" %in% args
turns <- as.integer(option("turns", "1"))

if (!dir.exists(file.path(old_lib, "quintarel"))) {
  dir.create(old_lib, showWarnings = FALSE, recursive = TRUE)
  src <- tempfile()
  dir.create(src)
  system2("sh", c("-c", shQuote(sprintf("git -C %s archive --prefix=q/ %s | tar -x -C %s",
                                        shQuote(root), before, shQuote(src)))))
  system2(file.path(R.home("bin"), "R"), c("CMD", "INSTALL", "--no-test-load", "-l",
                                           shQuote(old_lib), shQuote(file.path(src, "q"))))
}

# The inputs, valid documents drawn once, written as Arrow IPC files.
suppressMessages(library(quintarel))
dir <- tempfile("textos-")
dir.create(dir)
write <- function(a, name, n) {
  batch <- nanoarrow::nanoarrow_array_modify(
    nanoarrow::nanoarrow_array_init(nanoarrow::na_struct(list(v = nanoarrow::na_string()))),
    list(length = a$length, null_count = 0, children = list(v = a))
  )
  nanoarrow::write_nanoarrow(batch, file.path(dir, paste0(name, "-", n, ".arrows")))
}
# Bases of `width` digits from whole numbers, in `mask`, written by the
# routines' reading of a part of that width.
bases <- function(n, width, mask = NULL) {
  v <- floor(stats::runif(n) * 10^width)
  options <- c("cpf", "canonical", paste0("width=", width),
               if (!is.null(mask)) paste0("mask=", mask))
  quintarel:::block_array(quintarel:::valida_ra(v, options, FALSE))
}
for (n in sizes) {
  set.seed(27)
  cpf <- doc_gerar(n, formatado = TRUE, arrow = TRUE)
  write(cpf, "cpf", n)
  write(doc_normalizar(cpf), "cpf_bare", n)
  write(bases(n, 9L, "000.000.000"), "cpf_bases", n)
  write(doc_gerar(n, "cnpj", formatado = TRUE, arrow = TRUE), "cnpj", n)
  write(bases(n, 12L), "cnpj_bases", n)
  alnum <- doc_gerar(n, "cnpj", formatado = TRUE, alfanumerico = TRUE, arrow = TRUE)
  write(alnum, "alnum", n)
  # The alphanumeric bases: the first 12 positions of the canonical texts.
  b <- quintarel:::valida_ra(alnum, c("cnpj", "canonical"), FALSE)
  write(quintarel:::block_array(quintarel:::text_block(b$valid, b$bytes[1:12, ], 12L)),
        "alnum_bases", n)
  rm(cpf, alnum, b)
}

run <- function(n, build, lib) {
  save <- tempfile(fileext = ".rds")
  rounds <- if (n >= 1e7) 1L else 3L
  status <- system2(file.path(R.home("bin"), "Rscript"),
                    c(shQuote(script), paste0("--child=", dir), paste0("--n=", n),
                      paste0("--build=", build), paste0("--rounds=", rounds),
                      paste0("--save=", save),
                      paste0("--r-up-to=", option("r-up-to", "1e7")),
                      if (r_only) "--r-only"),
                    env = paste0("R_LIBS=", shQuote(lib)))
  if (status != 0L) stop("the session of the ", build, " build failed")
  readRDS(save)
}

load <- paste(strsplit(readLines("/proc/loadavg", 1L), " ")[[1L]][1:3], collapse = " ")
lines <- c("# Text functions against the build before their text engine", "",
           sprintf("Commit %s against %s; load average at the start %s.",
                   system2("git", c("-C", shQuote(root), "rev-parse", "--short", "HEAD"),
                           stdout = TRUE), before, load), "")
ratio <- function(a, b) sprintf("%.2f", a / b)
# Each build's least time of each measure over the turns.
least <- function(runs) {
  seconds <- do.call(pmin, lapply(runs, `[[`, "seconds"))
  list(seconds = seconds, threads = runs[[1L]]$threads)
}
for (n in sizes) {
  news <- list()
  olds <- list()
  for (k in seq_len(turns)) {
    news[[k]] <- run(n, "new", new_lib)
    olds[[k]] <- run(n, "old", old_lib)
  }
  new <- least(news)
  old <- least(olds)
  s <- new$seconds
  o <- old$seconds
  d <- "default"
  lines <- c(lines, sprintf("## %s values (default threads: %d; load now %s)", format(n),
                            new$threads, paste(strsplit(readLines("/proc/loadavg", 1L),
                                                        " ")[[1L]][1:3], collapse = " ")),
             "", "R strings, new time over the time before (target at most 1.1):", "",
             "| function | ratio |", "|---|---|")
  for (m in grep("^r_", names(o), value = TRUE)) {
    lines <- c(lines, sprintf("| %s | %s |", sub(" default$", "", m), ratio(s[[m]], o[[m]])))
  }
  if (r_only) {
    lines <- c(lines, "")
    writeLines(lines)
    next
  }
  lines <- c(lines, "", paste("Arrow input, time over doc_validar() of the same input",
                              "(targets: 10 on one thread, 20 at the default threads):"),
             "", "| answer | one thread | default threads |", "|---|---|---|")
  against <- c(normalizar_cpf = "validar_cpf", normalizar_validos_cpf = "validar_cpf",
               formatar_cpf = "validar_cpf", anonimizar_cpf = "validar_cpf",
               completar_cpf = "validar_bases_cpf", normalizar_cnpj = "validar_cnpj",
               formatar_cnpj = "validar_cnpj", cnpj_partes = "validar_cnpj",
               completar_cnpj = "validar_bases_cnpj")
  for (m in names(against)) {
    lines <- c(lines, sprintf("| %s | %s | %s |", m, ratio(s[[paste(m, "1")]],
                                                           s[[paste(against[[m]], "1")]]),
                              ratio(s[[paste(m, d)]], s[[paste(against[[m]], d)]])))
  }
  lines <- c(lines, "", "Alphanumeric CNPJs from Arrow, time over the numeric CNPJ's (target 2):",
             "", "| answer | one thread | default threads |", "|---|---|---|")
  numeric <- c(normalizar_alnum = "normalizar_cnpj", formatar_alnum = "formatar_cnpj",
               cnpj_partes_alnum = "cnpj_partes", completar_alnum = "completar_cnpj")
  for (m in names(numeric)) {
    lines <- c(lines, sprintf("| %s | %s | %s |", m, ratio(s[[paste(m, "1")]],
                                                           s[[paste(numeric[[m]], "1")]]),
                              ratio(s[[paste(m, d)]], s[[paste(numeric[[m]], d)]])))
  }
  per_value <- function(t, k) sprintf("%.2f", 1e6 * t[[paste("completar_alnum", k)]] / n)
  was <- if (n < 1e7) sprintf(" (before: %s and %s)", per_value(o, d), per_value(o, "1")) else ""
  lines <- c(lines, "", sprintf(paste("Completing alphanumeric bases from Arrow: %s microseconds",
                                      "a value at the default threads, %s on one thread%s."),
                                per_value(s, d), per_value(s, "1"), was), "")
  writeLines(lines)
}
writeLines(lines, out_file)
unlink(dir, recursive = TRUE)
