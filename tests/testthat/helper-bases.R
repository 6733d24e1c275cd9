# The facts of every kind, written here apart from the package's own table so
# that they check it: the whole document's size, the base that
# doc_completar() reads, the positions of the check digits (counted from 1)
# and the usual mask, one # per value.
reference_kinds <- data.frame(
  name = c("cpf", "cnpj", "pis", "nis", "nit", "pasep", "cei", "cns", "titulo", "cnh",
           "renavam", "certidao", "cnj", "caepf"),
  size = c(11L, 14L, 11L, 11L, 11L, 11L, 12L, 15L, 12L, 11L, 11L, 32L, 20L, 14L),
  base = c(9L, 12L, 10L, 10L, 10L, 10L, 11L, 11L, 10L, 9L, 10L, 30L, 18L, 12L),
  checks = c("10:11", "13:14", "11", "11", "11", "11", "12", "15", "11:12", "10:11", "11",
             "31:32", "8:9", "13:14"),
  mask = c("###.###.###-##", "##.###.###/####-##", rep("###.#####.##-#", 4L),
           "##.###.#####/##", "### #### #### ####", "#### #### ####", "###########",
           "###########", "###### ## ## #### # ##### ### ####### ##",
           "#######-##.####.#.##.####", "###.###.###/###-##"),
  stringsAsFactors = FALSE
)
# The fiscal keys. The boleto, issued whole (no base, three forms of
# different lengths), has no row: test-fiscal.R covers it.
reference_kinds <- rbind(reference_kinds, data.frame(
  name = c("chave_acesso", "cno", "nup", "municipio"),
  size = c(44L, 12L, 17L, 7L),
  base = c(43L, 11L, 15L, 6L),
  checks = c("44", "12", "16:17", "7"),
  mask = c(paste(rep("####", 11L), collapse = " "), "##.###.#####/##", "#####.######/####-##",
           "#######"),
  stringsAsFactors = FALSE
))
# The kinds after the first five, which test-tipos.R checks on their own.
new_kinds <- c("titulo", "cnh", "renavam", "certidao", "cnj", "caepf", "nis", "nit", "pasep")

# Facts of every kind of the reference: the length of the base that
# doc_completar() reads, of the whole document with its check digits, the
# positions of the check digits and the mask.
base_length <- structure(reference_kinds$base, names = reference_kinds$name)
full_size <- structure(reference_kinds$size, names = reference_kinds$name)
check_positions <- lapply(
  structure(strsplit(reference_kinds$checks, ":"), names = reference_kinds$name),
  function(p) seq.int(as.integer(p[1]), as.integer(p[length(p)]))
)
kind_mask <- structure(reference_kinds$mask, names = reference_kinds$name)
# A kind too long for 64 bits has no number form: as a number (double,
# integer64, integer) it is no document. A double holds 15 digits exactly:
# a document of more (a NUP) as a double from 2^53 up is no document either.
has_number_form <- full_size <= 18L
exact_double <- full_size <= 15L

# The kinds of the package's table that need no state in `uf`: the loops of
# the cross-function properties run over them, so that a kind added to the
# table is covered as soon as it has its row in `reference_kinds` and its rule
# in `complete_values` (helper-documentos.R).
# A kind issued whole (the boleto) has no place in them.
table_kinds <- function() {
  k <- quintarel:::kinds[!quintarel:::kind_state & !is.na(quintarel:::kind_base_size)]
  missing <- setdiff(k, intersect(reference_kinds$name, names(complete_values)))
  if (length(missing)) {
    stop("no reference facts or rule for the kinds ", toString(missing),
         " (reference_kinds in helper-bases.R, complete_values in helper-documentos.R)")
  }
  k
}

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
