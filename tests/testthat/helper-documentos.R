# Valid documents for property tests, made from random bases with each
# kind's rule written out again here in plain R: a fault in the package's
# arithmetic cannot hide behind the same fault in the test data.

tamanho_doc <- c(cpf = 11L, cnpj = 14L, pis = 11L, cei = 12L, cns = 15L)
base_doc <- c(cpf = 9L, cnpj = 12L, pis = 10L, cei = 11L, cns = 11L)

# Positions of each kind's check digits, counted from 1.
posicoes_dv <- list(cpf = 10:11, cnpj = 13:14, pis = 11L, cei = 12L, cns = 15L)

mascara_doc <- c(
  cpf = "###.###.###-##", cnpj = "##.###.###/####-##", pis = "###.#####.##-#",
  cei = "##.###.#####/##", cns = "### #### #### ####"
)

# CPF and PIS: remainder of ten times the sum by 11, where 10 gives 0.
dv_dez_vezes <- function(s) {
  r <- (10 * s) %% 11
  if (r == 10) 0 else r
}

# CNPJ: 11 minus the remainder of the sum by 11; remainders 0 and 1 give 0.
dv_cnpj <- function(s) {
  r <- s %% 11
  if (r < 2) 0 else 11 - r
}

# Full document values from base values (a letter is its code minus 48).
completa_valores <- list(
  cpf = function(b) {
    d1 <- dv_dez_vezes(sum(b * 10:2))
    c(b, d1, dv_dez_vezes(sum(c(b, d1) * 11:2)))
  },
  pis = function(b) c(b, dv_dez_vezes(sum(b * c(3, 2, 9:2)))),
  cnpj = function(b) {
    d1 <- dv_cnpj(sum(b * c(5:2, 9:2)))
    c(b, d1, dv_cnpj(sum(c(b, d1) * c(6:2, 9:2))))
  },
  cei = function(b) {
    s <- sum(b * c(7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4))
    a <- 10 - ((s %% 10 + (s %% 100) %/% 10) %% 10)
    c(b, a %% 10)
  },
  cns = function(b) {
    s <- sum(b * 15:5)
    d <- 11 - s %% 11
    m <- 0
    if (d == 11) {
      d <- 0
    } else if (d == 10) {
      d <- 11 - (s + 2) %% 11
      m <- 1
    }
    c(b, 0, 0, m, d)
  }
)

# A provisional CNS: first digit 7, 8 or 9 and a weighted sum (weights 15
# down to 1) divisible by 11. The last digit weighs 1, so it closes the sum
# unless it would have to be 10; such a start is drawn again.
cns_provisorio <- function() {
  repeat {
    v <- c(sample(7:9, 1L), sample(0:9, 13L, replace = TRUE))
    d <- (-sum(v * 15:2)) %% 11
    if (d < 10) return(c(v, d))
  }
}

valores_texto <- function(v) intToUtf8(v + 48L)

# `n` valid documents of kind `tipo` as bare text. `zeros` leading zeros in
# the base keep the number small (an integer holds at most 10 digits);
# `letras` lets a CNPJ base hold upper-case letters; `forma` picks the
# definitive (first digit 1 or 2, unless `zeros`) or provisional CNS. A base
# of one repeated value is drawn again: the package rejects a document whose
# values are all equal, whatever its check digits.
documentos_validos <- function(tipo, n, zeros = 0L, letras = FALSE,
                               forma = c("definitivo", "provisorio")) {
  forma <- match.arg(forma)
  simbolos <- if (letras) c(0:9, 17:42) else 0:9
  um <- function() {
    if (tipo == "cns" && forma == "provisorio") return(cns_provisorio())
    repeat {
      livres <- base_doc[[tipo]] - zeros
      b <- c(rep(0L, zeros), sample(simbolos, livres, replace = TRUE))
      if (tipo == "cns" && zeros == 0L) b[1] <- sample(1:2, 1L)
      if (length(unique(b)) > 1L) return(completa_valores[[tipo]](b))
    }
  }
  vapply(seq_len(n), function(i) valores_texto(um()), character(1))
}

# Writes the characters of `doc` into the `#` slots of `mascara`.
formatar <- function(doc, mascara) {
  vapply(doc, function(d) {
    m <- strsplit(mascara, "")[[1]]
    m[m == "#"] <- strsplit(d, "")[[1]]
    paste(m, collapse = "")
  }, character(1), USE.NAMES = FALSE)
}

# `doc` with the character at position `pos` replaced by `novo`.
trocar <- function(doc, pos, novo) {
  paste0(substr(doc, 1L, pos - 1L), novo, substr(doc, pos + 1L, nchar(doc)))
}

# Every document of `docs` with its digit at `pos` replaced by each of the
# nine other digits.
com_outro_digito <- function(docs, pos) {
  atual <- as.integer(substr(docs, pos, pos))
  unlist(lapply(1:9, function(k) trocar(docs, pos, (atual + k) %% 10L)))
}

# A table of cases written one row per line: input text, expected result,
# expected status.
casos <- function(...) {
  v <- list(...)
  coluna <- function(k) unlist(v[seq(k, length(v), by = 3L)])
  data.frame(
    x = as.character(coluna(1L)), valid = as.logical(coluna(2L)),
    status = as.integer(coluna(3L)), stringsAsFactors = FALSE
  )
}
