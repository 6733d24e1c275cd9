# What the benchmark scripts share: measuring in rounds, the markdown, the
# machine notes, and writing a section of RESULTS.md without touching the
# rest. Sourced by bench/run.R and bench/large.R.

# The value of the command-line option --name=value (the last one given), or
# `default`; a list of numbers for numbers_option(), as in --sizes=1e5,1e6.
option <- function(name, default, args = commandArgs(TRUE)) {
  hit <- grep(paste0("^--", name, "="), args, value = TRUE)
  if (length(hit) == 0L) default else sub(paste0("^--", name, "="), "", hit[length(hit)])
}
numbers_option <- function(name, default, args = commandArgs(TRUE)) {
  as.numeric(strsplit(option(name, default, args), ",")[[1L]])
}

say <- function(...) cat(format(Sys.time(), "%H:%M:%S"), ..., "\n")
size_label <- function(n) format(n, scientific = TRUE)

load_average <- function() {
  tryCatch(paste(strsplit(readLines("/proc/loadavg", 1L), " ")[[1L]][1:3], collapse = " "),
           error = function(e) NA_character_)
}

cpu_name <- function() {
  tryCatch({
    l <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1L]
    trimws(sub("^[^:]*:", "", l))
  }, error = function(e) NA_character_)
}

source_commit <- function(root) {
  tryCatch(
    system2("git", c("-C", shQuote(root), "rev-parse", "--short", "HEAD"), stdout = TRUE),
    error = function(e) NA_character_, warning = function(w) NA_character_)
}

fmt <- function(v, digits = 3) {
  ifelse(is.na(v), "", trimws(formatC(signif(v, digits), format = "fg", digits = digits)))
}

md_table <- function(df, align = NULL) {
  if (is.null(align)) align <- rep("---", ncol(df))
  c(paste0("| ", paste(names(df), collapse = " | "), " |"),
    paste0("|", paste(align, collapse = "|"), "|"),
    apply(df, 1L, function(r) paste0("| ", paste(r, collapse = " | "), " |")))
}

met_label <- function(met) ifelse(is.na(met), "not judged", ifelse(met, "met", "**not met**"))

# Expressions compared with each other, measured in rounds: each round runs
# every expression for at least `min_time` seconds (at least once), so that a
# change of load on the shared machine falls on both sides of a ratio. Each
# timing is list(name, expr, before): `before()`, when given, runs ahead of
# the expression's turn in every round, outside the timed part. A figure is
# the median of all the runs of its expression; `gc_share` is the share of
# its timed runs spent in R's garbage collector (from gc.time()).
measure_rounds <- function(timings, rounds, env = parent.frame(), min_time = 0.1,
                           max_iterations = 10000L) {
  times <- rep(list(numeric()), length(timings))
  in_gc <- numeric(length(timings))
  for (r in seq_len(rounds)) {
    for (i in seq_along(timings)) {
      if (!is.null(timings[[i]]$before)) timings[[i]]$before()
      gc_before <- gc.time()[1L]
      m <- bench::mark(
        exprs = list(timings[[i]]$expr), env = env, min_iterations = 1L,
        max_iterations = max_iterations, min_time = min_time, check = FALSE, memory = FALSE,
        filter_gc = FALSE, time_unit = "s"
      )
      in_gc[i] <- in_gc[i] + gc.time()[1L] - gc_before
      times[[i]] <- c(times[[i]], as.numeric(m$time[[1L]]))
    }
  }
  data.frame(
    name = vapply(timings, `[[`, "", "name"),
    seconds = vapply(times, stats::median, 0), min = vapply(times, min, 0),
    max = vapply(times, max, 0), runs = lengths(times),
    gc_share = pmin(1, in_gc / vapply(times, sum, 0))
  )
}

gc_label <- function(share) paste0(round(100 * share), " %")

# RESULTS.md is made of the part bench/run.R writes and of sections that
# other scripts write between these markers; each writer replaces only its
# own part.
section_begin <- function(name) paste0("<!-- section: ", name, " -->")
section_end <- function(name) paste0("<!-- end of section: ", name, " -->")

# The marked sections of a file, whole, in their order and a blank line
# apart; empty when there is none or no file.
marked_sections <- function(path) {
  if (!file.exists(path)) return(character())
  lines <- readLines(path)
  begins <- which(startsWith(lines, "<!-- section: "))
  ends <- which(startsWith(lines, "<!-- end of section: "))
  unlist(lapply(seq_along(begins), function(i) {
    to <- ends[ends > begins[i]][1L]
    if (is.na(to)) return(character())
    c(if (i > 1L) "", lines[begins[i]:to])
  }))
}

# Writes `lines` as the section `name` of the file: in place of the section
# of that name, or at the end when there is none yet.
write_section <- function(path, name, lines) {
  old <- if (file.exists(path)) readLines(path) else character()
  block <- c(section_begin(name), "", lines, "", section_end(name))
  from <- match(section_begin(name), old)
  to <- match(section_end(name), old)
  new <- if (is.na(from) || is.na(to) || to < from) {
    c(old, if (length(old) > 0L) "", block)
  } else {
    c(head(old, from - 1L), block, tail(old, -to))
  }
  writeLines(new, path)
}

# Writes the part of bench/run.R, keeping every marked section already there.
write_main_part <- function(path, lines) {
  kept <- marked_sections(path)
  writeLines(c(lines, if (length(kept) > 0L) c("", kept)), path)
}
