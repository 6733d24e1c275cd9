# Lengths of each kind: the base that doc_completar() reads, and the whole
# document with its check digits.
base_length <- c(cpf = 9L, cnpj = 12L, pis = 10L, cei = 11L, cns = 11L)
full_size <- c(cpf = 11L, cnpj = 14L, pis = 11L, cei = 12L, cns = 15L)

# `n` random bases of kind `tipo`, as texts of exactly the base length, so
# that about one in ten starts with a zero. `letters = TRUE` mixes upper-case
# letters into the positions (alphanumeric CNPJ). A CNS base is definitive:
# it starts with 1 or 2.
random_bases <- function(tipo, n, letters = FALSE) {
  len <- base_length[[tipo]]
  chars <- if (letters) c(as.character(0:9), LETTERS) else as.character(0:9)
  m <- matrix(sample(chars, n * len, replace = TRUE), nrow = n)
  if (tipo == "cns") m[, 1] <- sample(c("1", "2"), n, replace = TRUE)
  apply(m, 1L, paste, collapse = "")
}

# A whole number as the text of its `width` digits, leading zeros included.
# Doubles are printed with "%.0f", exact for the 15 digits a document has.
zero_pad <- function(x, width) {
  s <- if (inherits(x, "integer64")) as.character(x) else sprintf("%.0f", x)
  paste0(strrep("0", pmax(width - nchar(s), 0L)), s)
}

# Texts made of one character repeated, which validation rejects by design.
all_equal_text <- function(x) grepl("^(.)\\1*$", x)
