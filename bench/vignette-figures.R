# Writes the figures the vignette's "How fast" section shows, from the last benchmark run:
# the ratio table of bench/RESULTS.md at 1e6 elements, with the run's date and machine, into
# vignettes/bench-results.csv. The vignette only reads that file, so building it (on a check
# machine, say) measures nothing.
#
#   Rscript bench/vignette-figures.R [RESULTS.md] [output.csv]
#
# Run it from the root of the source tree after bench/run.R has written RESULTS.md.

args <- commandArgs(TRUE)
results <- if (length(args) >= 1L) args[1L] else file.path("bench", "RESULTS.md")
out <- if (length(args) >= 2L) args[2L] else file.path("vignettes", "bench-results.csv")
md <- readLines(results, encoding = "UTF-8")

# The lines of a section, from its heading to the next heading.
section <- function(heading) {
  start <- match(heading, md)
  if (is.na(start)) stop(results, " has no section '", heading, "'", call. = FALSE)
  next_heading <- which(startsWith(md, "#") & seq_along(md) > start)
  md[(start + 1L):(c(next_heading, length(md) + 1L)[1L] - 1L)]
}

machine <- grep("^- ", section("## Machine"), value = TRUE)
keep <- grepl("^- (Date:|CPU:|R version|quintarel) ", machine)
if (sum(keep) != 4L) stop("the Machine section of ", results, " has changed", call. = FALSE)
machine <- sub("^- ", "", machine[keep])
machine <- sub(" \\(shared with other work; .*\\)$", " (shared with other work)", machine)
machine <- sub("^(quintarel \\S+) from \\S+", "\\1", machine)

rows <- grep("^\\|", section("## Ratios at 1e+06 elements"), value = TRUE)
# strsplit() drops empty cells at the end of a row: put them back.
cells <- lapply(strsplit(sub("^\\| *", "", rows), " *\\| *"), trimws)
header <- cells[[1L]]
cells <- lapply(cells, function(r) c(r, rep("", length(header) - length(r))))
wanted <- c("kind", "function", "form", "M elements/s", "bytes/element", "time / limit",
            "plain R time / time", "time / R strings")
if (!identical(header, wanted)) stop("the ratio table of ", results, " has changed", call. = FALSE)
body <- do.call(rbind, cells[-(1:2)])
number <- function(v) as.numeric(replace(v, v == "", NA))
table <- data.frame(body[, 1:3], lapply(4:8, function(j) number(body[, j])))
names(table) <- c("kind", "fun", "form", "million_per_s", "bytes_per_element", "time_vs_limit",
                  "plain_r_vs_time", "time_vs_r_strings")

con <- file(out, "w", encoding = "UTF-8")
writeLines(c(paste("# Written by bench/vignette-figures.R from", basename(results), "of:"),
             paste("#", machine)), con)
utils::write.csv(table, con, row.names = FALSE, na = "")
close(con)
cat("wrote", nrow(table), "rows to", out, "\n")
