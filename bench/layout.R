# The layout check of an Arrow input (the reading option "layout" of the
# validation routine, which the text functions run before they read an
# array their own way) against a whole validation of the same array: 1e6
# formatted CPFs as one Arrow string array by default. Both are timed in
# each round, so that the load of the shared machine falls on both sides;
# prints the median of the rounds' ratios.
#
#   R_LIBS=<library with quintarel> Rscript bench/layout.R [--sizes=1e6] [--rounds=11]

suppressPackageStartupMessages(library(quintarel))
bench_dir <- local({
  file <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1L])
  if (is.na(file)) "bench" else dirname(file)
})
source(file.path(bench_dir, "helpers.R"))
sizes <- numbers_option("sizes", "1e6")
rounds <- as.integer(option("rounds", "11"))
valida_ra <- getFromNamespace("valida_ra", "quintarel")

elapsed <- function(f) {
  gc(FALSE)
  system.time(for (k in 1:20) f())[["elapsed"]] / 20
}

say("load average", load_average(), "; threads", doc_threads())
for (n in sizes) {
  set.seed(27)
  a <- doc_gerar(n, "cpf", formatado = TRUE, arrow = TRUE)
  stopifnot(identical(valida_ra(a, c("cpf", "layout"), FALSE), logical(0)))
  times <- t(vapply(seq_len(rounds), function(r) {
    c(layout = elapsed(function() valida_ra(a, c("cpf", "layout"), FALSE)),
      whole = elapsed(function() valida_ra(a, "cpf", FALSE)))
  }, numeric(2)))
  ratio <- times[, "layout"] / pmax(times[, "whole"], 1e-9)
  say(sprintf(paste("%s formatted CPFs, one string array: layout check %.3g ms, whole",
                    "validation %.3g ms (medians); layout / whole = %.4f (median of %d",
                    "rounds, range %.4f to %.4f)"),
              size_label(n), 1e3 * median(times[, "layout"]), 1e3 * median(times[, "whole"]),
              median(ratio), rounds, min(ratio), max(ratio)))
}
