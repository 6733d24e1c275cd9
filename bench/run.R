# Speed and memory of quintarel's four functions, as ratios against baselines
# measured in the same run on the same data. See bench/README.md.
#
#   R_LIBS=<library with quintarel> Rscript bench/run.R [options]
#
#   --large           also measure 1e7 elements
#   --scaling         measure 1e5, 1e6 and 1e7 elements and add a scaling table
#   --sizes=1e5,...   measure exactly these sizes
#   --kinds=cpf,...   only these kinds (default: all five)
#   --iterations=N    timed runs per figure, the median is reported (default 5)
#   --plain-r-up-to=N plain-R baselines on text only up to N elements (default 1e6)
#   --out=FILE        where the markdown goes (default bench/RESULTS.md)
#
# Targets are judged at 1e6 elements when that size is measured, else at the
# first size.

suppressPackageStartupMessages({
  library(quintarel)
  library(bit64)
  library(bench)
})

script_path <- function() {
  arg <- grep("^--file=", commandArgs(FALSE), value = TRUE)
  if (length(arg) == 0L) return(file.path(getwd(), "bench", "run.R"))
  normalizePath(sub("^--file=", "", arg[1L]))
}
bench_dir <- dirname(script_path())
root_dir <- dirname(bench_dir)
source(file.path(bench_dir, "helpers.R"))

# Options -------------------------------------------------------------------

args <- commandArgs(TRUE)
all_kinds <- c("cpf", "cnpj", "pis", "cei", "cns")
sizes <- 1e6
if ("--large" %in% args) sizes <- c(1e6, 1e7)
if ("--scaling" %in% args) sizes <- c(1e5, 1e6, 1e7)
sizes <- numbers_option("sizes", paste(sizes, collapse = ","))
kinds <- strsplit(option("kinds", paste(all_kinds, collapse = ",")), ",")[[1L]]
stopifnot(all(kinds %in% all_kinds), all(sizes >= 1e3))
iterations <- as.integer(option("iterations", "5"))
stopifnot(iterations >= 5L)
out_file <- option("out", file.path(bench_dir, "RESULTS.md"))
# Plain R on text makes a dozen strings per element, and R's string cache makes
# each of them dearer the more strings are alive: at 1e7 CPF texts that is
# hours, so by default those baselines stop at 1e6.
plain_r_up_to <- as.numeric(option("plain-r-up-to", "1e6"))
target_size <- if (1e6 %in% sizes) 1e6 else sizes[1L]

started <- Sys.time()
load_start <- load_average()

# The limit: compiled here with R's own flags, the same as the package's.
say("compiling bench/limit.cpp and bench/inputs.cpp")
Rcpp::sourceCpp(file.path(bench_dir, "limit.cpp"))
Rcpp::sourceCpp(file.path(bench_dir, "inputs.cpp"))

# Document kinds ------------------------------------------------------------
#
# Each kind: its size, its base length, a formatted mask ('d' for a digit),
# and how its check digits follow from a base. The inputs are made with this
# code, not with the package, so that a fault in the package shows up in the
# checks below instead of in the data.

weighted <- function(b, len, w) {
  s <- 0
  for (i in seq_len(len)) s <- s + w[i] * ((b %/% 10^(len - i)) %% 10)
  s
}

mod11_times_ten <- function(s) (s * 10) %% 11 %% 10
cnpj_digit <- function(s) {
  r <- s %% 11
  (11 - r) * (r >= 2)
}

rules <- list(
  cpf = list(
    size = 11L, base = 9L, mask = "ddd.ddd.ddd-dd",
    complete = function(b) {
      d1 <- mod11_times_ten(weighted(b, 9L, 10:2))
      d2 <- mod11_times_ten(weighted(b, 9L, 11:3) + 2 * d1)
      b * 100 + d1 * 10 + d2
    },
    # Plain R on a matrix of digits, one row per element.
    check = function(v) {
      d1 <- mod11_times_ten(drop(v[, 1:9] %*% (10:2)))
      d2 <- mod11_times_ten(drop(v[, 1:10] %*% (11:2)))
      v[, 10L] == d1 & v[, 11L] == d2
    }
  ),
  cnpj = list(
    size = 14L, base = 12L, mask = "dd.ddd.ddd/dddd-dd",
    complete = function(b) {
      d1 <- cnpj_digit(weighted(b, 12L, c(5:2, 9:2)))
      d2 <- cnpj_digit(weighted(b, 12L, c(6:2, 9:3)) + 2 * d1)
      b * 100 + d1 * 10 + d2
    },
    check = function(v) {
      d1 <- cnpj_digit(drop(v[, 1:12] %*% c(5:2, 9:2)))
      d2 <- cnpj_digit(drop(v[, 1:13] %*% c(6:2, 9:2)))
      v[, 13L] == d1 & v[, 14L] == d2
    }
  ),
  pis = list(
    size = 11L, base = 10L, mask = "ddd.ddddd.dd-d",
    complete = function(b) b * 10 + mod11_times_ten(weighted(b, 10L, c(3, 2, 9:2)))
  ),
  cei = list(
    size = 12L, base = 11L, mask = "dd.ddd.ddddd/dd",
    complete = function(b) {
      s <- weighted(b, 11L, c(7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4))
      b * 10 + (10 - ((s %% 10 + (s %% 100) %/% 10) %% 10)) %% 10
    }
  ),
  cns = list(
    size = 15L, base = 11L, mask = "ddd dddd dddd dddd",
    # Definitive numbers only: base, 0, 0, marker, check digit.
    complete = function(b) {
      s <- weighted(b, 11L, 15:5)
      d <- 11 - s %% 11
      d[d == 11] <- 0
      m <- as.numeric(d == 10)
      d[d == 10] <- 11 - (s[d == 10] + 2) %% 11
      b * 1e4 + m * 10 + d
    }
  )
)

base_mask <- function(mask, base) {
  substr(mask, 1L, which(strsplit(mask, "")[[1L]] == "d")[base])
}

# Valid documents from random bases, and the bases themselves, in every form.
# Text forms keep the leading zeros; the numeric forms lose them, as a number
# read from a register does.
make_inputs <- function(kind, n) {
  rule <- rules[[kind]]
  rest <- rule$base - 6L
  b <- (sample.int(10L^rest, n, TRUE) - 1) * 1e6 + (sample.int(1e6, n, TRUE) - 1)
  if (kind == "cns") b <- sample(1:2, n, TRUE) * 1e10 + b %% 1e10
  full <- rule$complete(b)
  check_length <- rule$size - rule$base
  # R's string cache grows its table only when enough of its buckets are
  # taken; valid documents fill few of them, random bases many. Made in
  # this order, the session's table is the size a session reading bases
  # would have, and the same on every run.
  base_bare <- make_texts(b, rule$base, "")
  base_formatted <- make_texts(b, rule$base, base_mask(rule$mask, rule$base))
  bare <- make_texts(full, rule$size, "")
  list(
    formatted = make_texts(full, rule$size, rule$mask), bare = bare,
    double = full, integer64 = as.integer64(full),
    base_formatted = base_formatted, base_bare = base_bare,
    base_double = b, base_integer64 = as.integer64(b),
    suffix = make_texts(full %% 10^check_length, check_length, "")
  )
}

# Plain R, as a user would write it by hand --------------------------------

r_valid_text <- function(x, rule) {
  s <- gsub("[^0-9]", "", x)
  m <- rule$size
  v <- vapply(seq_len(m), function(i) as.integer(substr(s, i, i)), integer(length(s)))
  dim(v) <- c(length(s), m)
  r <- nchar(s) == m & rowSums(v != v[, 1L]) > 0L & rule$check(v)
  !is.na(r) & r
}

r_integer64_text <- function(x) as.integer64(gsub("[^0-9]", "", x))

# Measuring -----------------------------------------------------------------

# One group of expressions that are compared with each other, measured in
# rounds: each round runs every expression for at least `round_time` seconds
# (at least once), so that a change of load on the shared machine falls on
# both sides of a ratio. A figure is the median of all its runs, at least
# `iterations` of them. Memory is what R allocates in one more run of its own;
# the share of the time spent in R's garbage collector comes from gc.time().
round_time <- 0.1
measure_group <- function(n, kind, timings, env = parent.frame()) {
  invisible(gc(full = TRUE))
  mem <- vapply(timings, function(s) {
    if (!isTRUE(s$memory)) return(NA_real_)
    as.numeric(eval(bquote(bench::bench_memory(.(s$expr))), env)$mem_alloc)
  }, numeric(1))
  m <- measure_rounds(timings, iterations, env, min_time = round_time, max_iterations = 1000L)
  for (i in seq_along(timings)) {
    figures[[length(figures) + 1L]] <<- data.frame(
      n = n, kind = kind, what = timings[[i]]$what, form = timings[[i]]$form,
      seconds = m$seconds[i], min = m$min[i], max = m$max[i], runs = m$runs[i], mem = mem[i],
      gc_share = m$gc_share[i]
    )
  }
}

# One timed expression: what it measures, on which form, and whether its
# memory is measured.
timing <- function(what, form, expr, memory = TRUE) {
  list(name = paste(what, form), what = what, form = form, expr = substitute(expr),
       memory = memory)
}

# Cross-checks on the first elements, outside the timed part: every baseline
# and every function must agree with the data before their times mean anything.
cross_check <- function(kind, x, limits) {
  rule <- rules[[kind]]
  k <- seq_len(min(1e4, length(x$bare)))
  h <- lapply(x, function(v) v[k])
  bad <- character()
  expect <- function(ok, what) if (!isTRUE(ok)) bad <<- c(bad, paste(kind, what))
  for (form in c("formatted", "bare", "double", "integer64")) {
    expect(all(doc_validar(h[[form]], kind)), paste("doc_validar", form))
    expect(all(doc_diagnosticar(h[[form]], kind)$erros == 0L), paste("doc_diagnosticar", form))
    expect(identical(as.double(doc_integer64(h[[form]])), h$double),
           paste("doc_integer64", form))
  }
  expect(identical(doc_completar(h$base_formatted, kind), h$bare), "doc_completar formatted")
  expect(identical(doc_completar(h$base_bare, kind), h$bare), "doc_completar bare")
  expect(identical(doc_completar(h$base_double, kind), h$double), "doc_completar double")
  expect(identical(doc_completar(h$base_integer64, kind), h$integer64),
         "doc_completar integer64")
  expect(identical(paste0(h$base_bare, h$suffix), h$bare), "R strings")
  if (!is.null(limits)) {
    expect(all(limits$text(h$formatted)), "limit text")
    expect(all(limits$double(h$double)), "limit double")
    expect(all(limits$integer64(h$integer64)), "limit integer64")
    expect(identical(limits$complete_double(h$base_double), h$double), "limit completion double")
    expect(identical(limits$complete_integer64(h$base_integer64), h$integer64),
           "limit completion integer64")
    expect(identical(limit_integer64_text(h$formatted), h$integer64), "limit conversion")
    expect(all(r_valid_text(h$formatted, rule)), "plain R text")
    expect(identical(r_integer64_text(h$formatted), h$integer64), "plain R conversion")
  }
  bad
}

limit_functions <- function(kind) {
  if (!kind %in% c("cpf", "cnpj")) return(NULL)
  f <- function(what) get(paste0("limit_", what), mode = "function")
  list(
    text = f(paste0("valid_", kind, "_text")),
    double = f(paste0("valid_", kind, "_double")),
    integer64 = f(paste0("valid_", kind, "_integer64")),
    complete_double = f(paste0("complete_", kind, "_double")),
    complete_integer64 = f(paste0("complete_", kind, "_integer64"))
  )
}

forms <- c("formatted", "bare", "double", "integer64")
figures <- list()
problems <- character()
input_seconds <- list()

for (n in sizes) {
  for (kind in kinds) {
    say("n =", size_label(n), kind, ": making the inputs")
    set.seed(20240601)
    input_seconds[[paste(kind, size_label(n))]] <- system.time(x <- make_inputs(kind, n))[[3L]]
    invisible(gc(full = TRUE))
    rule <- rules[[kind]]
    limits <- limit_functions(kind)
    problems <- c(problems, cross_check(kind, x, limits))
    say("n =", size_label(n), kind, ": measuring")

    for (form in forms) {
      v <- x[[form]]
      text <- form %in% c("formatted", "bare")
      lim <- limits[[if (text) "text" else form]]
      measure_group(n, kind, c(
        list(timing("doc_validar", form, doc_validar(v, kind)),
             timing("doc_diagnosticar", form, doc_diagnosticar(v, kind))),
        if (!is.null(limits)) list(timing("limit: validation", form, lim(v))),
        if (!is.null(limits) && text && n <= plain_r_up_to) {
          list(timing("plain R: validation", form, r_valid_text(v, rule), memory = FALSE))
        }
      ))
      measure_group(n, kind, c(
        list(timing("doc_integer64", form, doc_integer64(v))),
        if (!is.null(limits) && text) {
          list(timing("limit: conversion", form, limit_integer64_text(v)))
        },
        if (!is.null(limits) && text && n <= plain_r_up_to) {
          list(timing("plain R: conversion", form, r_integer64_text(v), memory = FALSE))
        },
        if (!is.null(limits) && !text) {
          list(timing("plain R: conversion", form, as.integer64(v)))
        }
      ))
    }

    # The same strings made by R itself from the precomputed check digits.
    base_formatted <- x$base_formatted
    base_bare <- x$base_bare
    suffix <- x$suffix
    measure_group(n, kind, list(
      timing("doc_completar", "formatted", doc_completar(base_formatted, kind)),
      timing("doc_completar", "bare", doc_completar(base_bare, kind)),
      timing("R strings: completion", "text", paste0(base_bare, suffix))
    ))
    for (form in c("double", "integer64")) {
      b <- x[[paste0("base_", form)]]
      lim <- limits[[paste0("complete_", form)]]
      measure_group(n, kind, c(
        list(timing("doc_completar", form, doc_completar(b, kind))),
        if (!is.null(limits)) list(timing("limit: completion", form, lim(b)))
      ))
    }
    rm(x, v, b, base_formatted, base_bare, suffix)
  }
}
figures <- do.call(rbind, figures)
load_end <- load_average()

# Ratios --------------------------------------------------------------------

time_of <- function(n, kind, what, form) {
  hit <- figures$n == n & figures$kind == kind & figures$what == what & figures$form == form
  if (any(hit)) figures$seconds[hit][1L] else NA_real_
}

ratio_rows <- function(n) {
  own <- figures[figures$n == n & startsWith(figures$what, "doc_"), ]
  rows <- lapply(seq_len(nrow(own)), function(i) {
    r <- own[i, ]
    text <- r$form %in% c("formatted", "bare")
    limit <- switch(r$what,
      doc_validar = , doc_diagnosticar = "limit: validation",
      doc_completar = if (text) NA else "limit: completion",
      doc_integer64 = if (text) "limit: conversion" else NA
    )
    plain <- switch(r$what,
      doc_validar = , doc_diagnosticar = "plain R: validation",
      doc_integer64 = "plain R: conversion", NA
    )
    t_limit <- if (is.na(limit)) NA else time_of(n, r$kind, limit, r$form)
    t_plain <- if (is.na(plain)) NA else time_of(n, r$kind, plain, r$form)
    t_strings <- if (r$what == "doc_completar" && text) {
      time_of(n, r$kind, "R strings: completion", "text")
    } else {
      NA
    }
    data.frame(
      kind = r$kind, what = r$what, form = r$form, seconds = r$seconds,
      rate = n / r$seconds, bytes = r$mem / n, mem = r$mem,
      x_limit = r$seconds / t_limit, x_plain = t_plain / r$seconds,
      x_strings = r$seconds / t_strings
    )
  })
  do.call(rbind, rows)
}

targets_at <- function(n) {
  rr <- ratio_rows(n)
  out <- list()
  add <- function(target, row, value, shown, met, bound = "") {
    out[[length(out) + 1L]] <<- data.frame(target = target, row = row, value = value,
                                           shown = shown, met = met, bound = bound)
  }
  pick <- function(what, kinds_in, forms_in) {
    rr[rr$what == what & rr$kind %in% kinds_in & rr$form %in% forms_in, ]
  }
  label <- function(r) paste(r$kind, r$form)
  for (i in seq_len(nrow(p <- pick("doc_validar", c("cpf", "cnpj"), forms)))) {
    add("doc_validar: at most 2 times the limit's time", label(p[i, ]), p$x_limit[i],
        sprintf("%.2f x", p$x_limit[i]), p$x_limit[i] <= 2)
  }
  for (i in seq_len(nrow(p <- pick("doc_validar", c("cpf", "cnpj"), forms[1:2])))) {
    add("doc_validar: at least 100 times faster than plain R", label(p[i, ]), p$x_plain[i],
        sprintf("%.0f x faster", p$x_plain[i]), p$x_plain[i] >= 100,
        sprintf("limit: %.0f x faster", p$x_plain[i] * p$x_limit[i]))
  }
  for (i in seq_len(nrow(p <- pick("doc_completar", all_kinds, forms[1:2])))) {
    add("doc_completar on text: at most 1.3 times R's own string making", label(p[i, ]),
        p$x_strings[i], sprintf("%.2f x", p$x_strings[i]), p$x_strings[i] <= 1.3)
  }
  for (i in seq_len(nrow(p <- pick("doc_completar", c("cpf", "cnpj"), forms[3:4])))) {
    add("doc_completar on numbers: at most 2 times the limit's time", label(p[i, ]),
        p$x_limit[i], sprintf("%.2f x", p$x_limit[i]), p$x_limit[i] <= 2)
  }
  for (i in seq_len(nrow(p <- pick("doc_integer64", c("cpf", "cnpj"), forms[1:2])))) {
    add("doc_integer64 on text: at least 20 times faster than as.integer64(gsub())",
        label(p[i, ]), p$x_plain[i], sprintf("%.1f x faster", p$x_plain[i]),
        p$x_plain[i] >= 20, sprintf("limit: %.1f x faster", p$x_plain[i] * p$x_limit[i]))
    add("doc_integer64 on text: at most 3 times the minimal C++ conversion", label(p[i, ]),
        p$x_limit[i], sprintf("%.2f x", p$x_limit[i]), p$x_limit[i] <= 3)
  }
  # Allocation: the result only, 4 bytes a element plus a constant; for the
  # data frame its two new columns (the "dado" column is x itself, not a copy).
  slack <- 64 * 1024
  for (i in seq_len(nrow(p <- pick("doc_validar", all_kinds, forms)))) {
    add("doc_validar allocates only its result (4 bytes/element + constant)", label(p[i, ]),
        p$mem[i], sprintf("%.2f bytes/element", p$bytes[i]), p$mem[i] <= 4 * n + slack)
  }
  for (i in seq_len(nrow(p <- pick("doc_diagnosticar", all_kinds, forms)))) {
    add("doc_diagnosticar allocates only its columns (8 bytes/element + constant)",
        label(p[i, ]), p$mem[i], sprintf("%.2f bytes/element", p$bytes[i]),
        p$mem[i] <= 8 * n + slack)
  }
  do.call(rbind, out)
}

# Report --------------------------------------------------------------------

ratio_table <- function(n) {
  rr <- ratio_rows(n)
  rr <- rr[order(match(rr$kind, all_kinds),
                 match(rr$what, c("doc_validar", "doc_diagnosticar", "doc_completar",
                                  "doc_integer64")),
                 match(rr$form, forms)), ]
  md_table(data.frame(
    kind = rr$kind, "function" = rr$what, form = rr$form,
    "M elements/s" = fmt(rr$rate / 1e6), "bytes/element" = fmt(rr$bytes),
    "time / limit" = fmt(rr$x_limit), "plain R time / time" = fmt(rr$x_plain),
    "time / R strings" = fmt(rr$x_strings), check.names = FALSE
  ), c("---", "---", "---", rep("---:", 5)))
}

baseline_table <- function(n) {
  f <- figures[figures$n == n, ]
  f <- f[order(match(f$kind, all_kinds), f$what, match(f$form, c(forms, "text"))), ]
  md_table(data.frame(
    kind = f$kind, measured = f$what, form = f$form, runs = as.character(f$runs),
    "median ms" = fmt(f$seconds * 1e3), "min ms" = fmt(f$min * 1e3),
    "max ms" = fmt(f$max * 1e3),
    "M elements/s" = fmt(n / f$seconds / 1e6), "bytes/element" = fmt(f$mem / n),
    "in GC" = paste0(round(100 * f$gc_share), " %"), check.names = FALSE
  ), c("---", "---", "---", rep("---:", 7)))
}

scaling_table <- function() {
  key <- unique(figures[, c("kind", "what", "form")])
  cols <- lapply(sizes, function(n) {
    vapply(seq_len(nrow(key)), function(i) {
      time_of(n, key$kind[i], key$what[i], key$form[i]) / n * 1e9
    }, numeric(1))
  })
  names(cols) <- paste("ns/element at", vapply(sizes, size_label, ""))
  growth <- cols[[length(cols)]] / cols[[1L]]
  md_table(data.frame(
    kind = key$kind, measured = key$what, form = key$form,
    lapply(cols, fmt), check.names = FALSE,
    "last / first" = fmt(growth)
  ), c("---", "---", "---", rep("---:", length(sizes) + 1L)))
}

cpu <- cpu_name()
commit <- source_commit(root_dir)
quintarel_path <- find.package("quintarel")

targets <- targets_at(target_size)
lines <- c(
  "# quintarel benchmark results",
  "",
  paste0("Written by `bench/run.R` (see [bench/README.md](README.md) for the method and the ",
         "command). Every figure is the median of at least ", iterations, " timed runs with ",
         "`bench::mark()`, taken in ", iterations, " rounds that alternate between the ",
         "expressions compared; memory is R's allocation (`mem_alloc`) in one further run. ",
         "Ratios compare figures of this one run, on the same data."),
  "",
  "## Machine",
  "",
  paste0("- Date: ", format(started, "%Y-%m-%d %H:%M %Z"), "; run took ",
         format(round(difftime(Sys.time(), started, units = "mins"), 1))),
  paste0("- CPU: ", cpu, "; cores: ", parallel::detectCores(),
         " (shared with other work; load average at start ", load_start, ", at end ",
         load_end, ")"),
  paste0("- ", R.version.string, "; bench ", packageVersion("bench"), ", Rcpp ",
         packageVersion("Rcpp"), ", bit64 ", packageVersion("bit64")),
  paste0("- quintarel ", packageVersion("quintarel"), " from ", quintarel_path,
         if (length(commit) == 1L && !is.na(commit)) paste0(" (source tree at ", commit, ")")),
  paste0("- Making the inputs of each kind (R's string cache at work, outside the timed ",
         "part): ", paste0(names(input_seconds), " ", round(unlist(input_seconds), 1), " s",
                           collapse = ", ")),
  paste0("- Sizes: ", paste(vapply(sizes, size_label, ""), collapse = ", "),
         "; kinds: ", paste(kinds, collapse = ", "), "; targets judged at ",
         size_label(target_size), " elements"),
  "",
  "## Targets",
  "",
  paste0(sum(targets$met), " of ", nrow(targets), " met."),
  "",
  paste0("For the targets against plain R, the last column gives the limit's own ",
         "speed-up: the most a function can reach by sitting at the limit."),
  "",
  md_table(data.frame(target = targets$target, row = targets$row, measured = targets$shown,
                      met = ifelse(targets$met, "met", "**not met**"),
                      "the limit" = targets$bound, check.names = FALSE)),
  ""
)
if (length(problems) > 0L) {
  lines <- c(lines, "## Cross-check failures", "",
             "These results disagree with the data; their times mean little.", "",
             paste0("- ", problems), "")
}
for (n in sizes) {
  lines <- c(lines,
    paste0("## Ratios at ", size_label(n), " elements"), "",
    paste0("`time / limit`: the function's time over the minimal C++ pass (validation, ",
           "completion of numbers, conversion of texts); `plain R time / time`: how many ",
           "times faster than plain R (gsub() + substr() + arithmetic for validation of ",
           "text, as.integer64(gsub()) for conversion of text, as.integer64() for numbers); ",
           "`time / R strings`: doc_completar() on text over paste0() of the same ",
           "strings. Limits and plain R exist for CPF and CNPJ."), "",
    ratio_table(n), "",
    paste0("### Every figure at ", size_label(n), " elements"), "",
    paste0("`in GC`: share of the timed runs spent in R's garbage collector, which the ",
           "allocation of the results sets off; it is part of every figure."), "",
    baseline_table(n), "")
}
if (length(sizes) > 1L) {
  lines <- c(lines, "## Scaling", "",
             "Nanoseconds per element at each size; a flat row scales linearly.", "",
             scaling_table(), "")
}
# The sections that bench/large.R writes into the same file stay as they are.
write_main_part(out_file, lines)
cat(ratio_table(target_size), sep = "\n")
cat("\n")
cat(md_table(data.frame(target = targets$target, row = targets$row,
                        measured = targets$shown, met = ifelse(targets$met, "met", "NOT MET"),
                        "the limit" = targets$bound, check.names = FALSE)), sep = "\n")
if (length(problems) > 0L) cat("\nCross-check failures:", problems, sep = "\n  ")
say("wrote", out_file)
