# The R values of the Arrow answers of the text functions: an array or a
# stream of strings as a character vector, a struct as a data frame.
from_arrow <- function(a) {
  if (inherits(a, "nanoarrow_array_stream")) {
    return(nanoarrow::convert_array_stream(a))
  }
  if (inherits(a, "nanoarrow_array")) {
    return(nanoarrow::convert_array(a))
  }
  a
}

# What the R path of a text function gives, as the text its Arrow answer
# holds: a completed number is written as its canonical text.
as_text_answer <- function(r, tipo) {
  if (is.numeric(r)) r <- doc_normalizar(r, tipo)
  unname(r)
}
