# Valid documents for property tests, made from random bases with each
# kind's rule written out again here in plain R: a fault in the package's
# arithmetic cannot hide behind the same fault in the test data.

# The facts of the kinds (full_size, base_length, check_positions,
# kind_mask) are those of helper-bases.R.

# CPF and PIS: remainder of ten times the sum by 11, where 10 gives 0.
ten_times_mod11 <- function(s) {
  r <- (10 * s) %% 11
  if (r == 10) 0 else r
}

# CNPJ: 11 minus the remainder of the sum by 11; remainders 0 and 1 give 0.
eleven_minus_mod11 <- function(s) {
  r <- s %% 11
  if (r < 2) 0 else 11 - r
}

# Full document values from base values (a letter is its code minus 48).
complete_values <- list(
  cpf = function(b) {
    d1 <- ten_times_mod11(sum(b * 10:2))
    c(b, d1, ten_times_mod11(sum(c(b, d1) * 11:2)))
  },
  pis = function(b) c(b, ten_times_mod11(sum(b * c(3, 2, 9:2)))),
  cnpj = function(b) {
    d1 <- eleven_minus_mod11(sum(b * c(5:2, 9:2)))
    c(b, d1, eleven_minus_mod11(sum(c(b, d1) * c(6:2, 9:2))))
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
  },
  # Título: the remainders themselves, 10 written 0, and 0 written 1 for
  # the state codes 01 (SP) and 02 (MG); the second over the code and d1.
  titulo = function(b) {
    code <- b[9] * 10 + b[10]
    digit <- function(r) if (r == 10) 0 else if (r == 0 && code %in% 1:2) 1 else r
    d1 <- digit(sum(b[1:8] * 2:9) %% 11)
    c(b, d1, digit((b[9] * 7 + b[10] * 8 + d1 * 9) %% 11))
  },
  # CNH: a first remainder of 10 gives 0 and takes the second down by 2.
  cnh = function(b) {
    r1 <- sum(b * 9:1) %% 11
    dsc <- if (r1 >= 10) 2 else 0
    x <- (sum(b * 1:9) %% 11 - dsc) %% 11
    c(b, if (r1 >= 10) 0 else r1, if (x >= 10) 0 else x)
  },
  # Certidão: weights (i + 1) mod 11 and i mod 11, a remainder of 10 written 1.
  certidao = function(b) {
    digit <- function(r) if (r == 10) 1 else r
    d1 <- digit(sum(b * (2:31 %% 11)) %% 11)
    c(b, d1, digit(sum(c(b, d1) * (1:31 %% 11)) %% 11))
  },
  # CNJ: 98 minus the number, with 00 for its check digits at the end, mod
  # 97, the check digits then put after the 7-digit sequence.
  cnj = function(b) {
    r <- Reduce(function(acc, v) (acc * 10 + v) %% 97, c(b, 0, 0), 0)
    dd <- 98 - r
    c(b[1:7], dd %/% 10, dd %% 10, b[8:18])
  },
  # CAEPF: the two CNPJ check digits d1, d2 give (10 d1 + d2 + 12) mod 100.
  caepf = function(b) {
    d1 <- eleven_minus_mod11(sum(b * c(5:2, 9:2)))
    d2 <- eleven_minus_mod11(sum(c(b, d1) * c(6:2, 9:2)))
    dd <- (10 * d1 + d2 + 12) %% 100
    c(b, dd %/% 10, dd %% 10)
  }
)
# PIS's other names, and RENAVAM, whose rule is PIS's.
complete_values[c("nis", "nit", "pasep", "renavam")] <- complete_values["pis"]
# CNO keeps the CEI's rule.
complete_values$cno <- complete_values$cei
# NUP: 11 minus the remainder, 10 and 11 taken down by 10.
complete_values$nup <- function(b) {
  digit <- function(s) {
    x <- 11 - s %% 11
    if (x >= 10) x - 10 else x
  }
  d1 <- digit(sum(b * 16:2))
  c(b, d1, digit(sum(c(b, d1) * 17:2)))
}
# Access key: a base's fields made to hold (a state, a month, an NF-e of
# emission type 1 to 7, its emitter a CNPJ of its own digits), then 11
# minus the remainder, weights 2 to 9 from the right.
complete_values$chave_acesso <- function(b) {
  b[1:2] <- c(3, 5)
  b[5:6] <- c(0, 1 + b[6] %% 9)
  b[7:20] <- complete_values$cnpj(b[7:18])
  if (length(unique(b[7:20])) == 1L) b[7:20] <- c(1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1, 8, 1)
  b[21:22] <- c(5, 5)
  b[35] <- 1 + b[35] %% 7
  c(b, eleven_minus_mod11(sum(b * rev(rep_len(2:9, 43L)))))
}
# Municipality code: a state's code, then weights 1, 2 from the left, the
# digits of each product added, mod 10.
complete_values$municipio <- function(b) {
  states <- c(11:17, 21:29, 31:33, 35, 41:43, 50:53)
  code <- states[1 + (b[1] * 10 + b[2]) %% length(states)]
  b[1:2] <- c(code %/% 10, code %% 10)
  p <- b * c(1, 2, 1, 2, 1, 2)
  c(b, (10 - sum(p %/% 10 + p %% 10) %% 10) %% 10)
}

# A provisional CNS: first digit 7, 8 or 9 and a weighted sum (weights 15
# down to 1) divisible by 11. The last digit weighs 1, so it closes the sum
# unless it would have to be 10; such a start is drawn again.
provisional_cns <- function() {
  repeat {
    v <- c(sample(7:9, 1L), sample(0:9, 13L, replace = TRUE))
    d <- (-sum(v * 15:2)) %% 11
    if (d < 10) return(c(v, d))
  }
}

values_to_text <- function(v) intToUtf8(v + 48L)

# `n` valid documents of kind `tipo` as bare text. `zeros` leading zeros in
# the base keep the number small (an integer holds at most 10 digits);
# `letters` lets a CNPJ base hold upper-case letters; `form` picks the
# definitive (first digit 1 or 2, unless `zeros`) or provisional CNS. A base
# of one repeated value is drawn again: the package rejects a document whose
# values are all equal, whatever its check digits.
valid_documents <- function(tipo, n, zeros = 0L, letters = FALSE,
                            form = c("definitive", "provisional")) {
  form <- match.arg(form)
  symbols <- if (letters) c(0:9, 17:42) else 0:9
  one <- function() {
    if (tipo == "cns" && form == "provisional") return(provisional_cns())
    repeat {
      free <- base_length[[tipo]] - zeros
      b <- c(rep(0L, zeros), sample(symbols, free, replace = TRUE))
      if (tipo == "cns" && zeros == 0L) b[1] <- sample(1:2, 1L)
      # A título's base ends in its state code, 01 to 28.
      if (tipo == "titulo") {
        code <- sample.int(28L, 1L)
        b[9:10] <- c(code %/% 10L, code %% 10L)
      }
      if (length(unique(b)) > 1L) return(complete_values[[tipo]](b))
    }
  }
  vapply(seq_len(n), function(i) values_to_text(one()), character(1))
}

# Writes the characters of `doc` into the `#` slots of `mask`.
fill_mask <- function(doc, mask) {
  vapply(doc, function(d) {
    m <- strsplit(mask, "")[[1]]
    m[m == "#"] <- strsplit(d, "")[[1]]
    paste(m, collapse = "")
  }, character(1), USE.NAMES = FALSE)
}

# `doc` with the character at position `pos` replaced by `new`.
replace_at <- function(doc, pos, new) {
  paste0(substr(doc, 1L, pos - 1L), new, substr(doc, pos + 1L, nchar(doc)))
}

# Every document of `docs` with its digit at `pos` replaced by each of the
# nine other digits.
with_other_digit <- function(docs, pos) {
  current <- as.integer(substr(docs, pos, pos))
  unlist(lapply(1:9, function(k) replace_at(docs, pos, (current + k) %% 10L)))
}

# A table of cases written one row per line: input text, expected result,
# expected status.
case_table <- function(...) {
  v <- list(...)
  column <- function(k) unlist(v[seq(k, length(v), by = 3L)])
  data.frame(
    x = as.character(column(1L)), valid = as.logical(column(2L)),
    status = as.integer(column(3L)), stringsAsFactors = FALSE
  )
}

# The rows of a kind's table of cases (from case_table()): the result and
# status doc_diagnosticar() gives each, and doc_validar() agreeing with the
# result.
expect_cases <- function(cases, tipo) {
  got <- doc_diagnosticar(cases$x, tipo)
  expect_identical(got$resultado, cases$valid)
  expect_identical(got$erros, cases$status)
  expect_identical(doc_validar(cases$x, tipo), cases$valid)
}

# The property of a kind's check digits: the valid documents `docs` of kind
# `tipo` validate with status 0, and each of them with another digit at
# `positions[k]` fails with status `statuses[k]`.
expect_check_positions <- function(docs, tipo, positions, statuses) {
  got <- doc_diagnosticar(docs, tipo)
  expect_true(all(got$resultado))
  expect_identical(got$erros, rep(0L, length(docs)))
  for (k in seq_along(positions)) {
    got <- doc_diagnosticar(with_other_digit(docs, positions[k]), tipo)
    expect_false(any(got$resultado))
    expect_identical(got$erros, rep(statuses[k], 9L * length(docs)))
  }
}
