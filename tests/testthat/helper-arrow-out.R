# The R values of the Arrow answers of the text functions: an array or a
# stream of strings, or of record batches of one column of strings, as a
# character vector; the four columns of doc_cnpj_partes() as a data frame.
from_arrow <- function(a) {
  if (inherits(a, "nanoarrow_array_stream")) {
    a <- nanoarrow::convert_array_stream(a)
  } else if (inherits(a, "nanoarrow_array")) {
    a <- nanoarrow::convert_array(a)
  }
  if (is.data.frame(a) && length(a) == 1L) a <- a[[1L]]
  a
}

# What the R path of a text function gives, as the text its Arrow answer
# holds: a completed number is written as its canonical text.
as_text_answer <- function(r, tipo) {
  if (is.numeric(r)) r <- doc_normalizar(r, tipo)
  unname(r)
}

# The pages of small R vectors that calling `f()` takes, as R's allocation
# profiler logs them: R strings of document numbers are small vectors, one
# page for every few dozen of them. Run once beforehand, as r_allocation().
r_small_pages <- function(f) sum(startsWith(profiled_allocations(f), "new page"))
