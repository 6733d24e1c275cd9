tipos <- table_kinds()

# Status of a document of each kind whose last digit is wrong: the second
# check fails, or the only one (a CNJ number ends in its court's unit, which
# its one check covers).
status_ultimo <- c(cpf = 2L, cnpj = 2L, pis = 1L, nis = 1L, nit = 1L, pasep = 1L, cei = 1L,
                   cns = 2L, titulo = 2L, cnh = 2L, renavam = 1L, certidao = 2L, cnj = 1L,
                   caepf = 1L, chave_acesso = 1L, cno = 1L, nup = 2L, municipio = 1L)

# `n` valid documents of `tipo` and the same with their last digit changed,
# so that the forms are compared on failures as well as on successes.
amostra <- function(tipo, n, zeros = 0L) {
  docs <- valid_documents(tipo, n, zeros = zeros)
  pos <- full_size[[tipo]]
  c(docs, replace_at(docs, pos, (as.integer(substr(docs, pos, pos)) + 1L) %% 10L))
}

# The same documents in every form that holds them: numbers only for a
# kind that fits 64 bits.
em_formas <- function(docs, tipo) {
  textos <- list(
    formatado = fill_mask(docs, kind_mask[[tipo]]),
    factor = factor(docs),
    factor_formatado = factor(fill_mask(docs, kind_mask[[tipo]])),
    ordered = factor(docs, ordered = TRUE)
  )
  if (!has_number_form[[tipo]]) {
    return(textos)
  }
  numbers <- list(double = as.double(docs), integer64 = bit64::as.integer64(docs))
  c(textos, if (exact_double[[tipo]] || all(numbers$double < 2^53)) numbers else numbers[2L])
}

# A kind with no number form: its documents as numbers are no document.
expect_no_number_form <- function(docs, tipo) {
  for (x in list(as.double(docs), suppressWarnings(as.integer(docs)))) {
    x <- x[!is.na(x)]
    expect_identical(doc_diagnosticar(x, tipo)$erros, rep(3L, length(x)), label = tipo)
  }
}

expect_same_answer <- function(formas, docs, tipo, n) {
  esperado <- data.frame(
    resultado = rep(c(TRUE, FALSE), each = n),
    erros = rep(c(0L, status_ultimo[[tipo]]), each = n)
  )
  expect_identical(doc_diagnosticar(docs, tipo)[c("resultado", "erros")], esperado)
  for (forma in names(formas)) {
    got <- doc_diagnosticar(formas[[forma]], tipo)
    expect_identical(got[c("resultado", "erros")], esperado, label = paste(tipo, forma))
    expect_identical(doc_validar(formas[[forma]], tipo), esperado$resultado,
                     label = paste(tipo, forma))
  }
}

test_that("every form of a document gives the same answer", {
  set.seed(11)
  for (tipo in tipos) {
    docs <- amostra(tipo, 30)
    expect_same_answer(em_formas(docs, tipo), docs, tipo, 30)
    if (!has_number_form[[tipo]]) expect_no_number_form(docs, tipo)
  }
})

test_that("integers are read as numbers, with the leading zeros they lost", {
  set.seed(12)
  # No CNS begins with a zero: an integer is never one.
  for (tipo in setdiff(tipos, "cns")) {
    # At most nine significant digits, so that every document fits an integer.
    docs <- amostra(tipo, 30, zeros = max(full_size[[tipo]] - 9L, 0L))
    if (!has_number_form[[tipo]]) {
      expect_no_number_form(docs, tipo)
      next
    }
    formas <- c(em_formas(docs, tipo), list(integer = as.integer(docs)))
    expect_same_answer(formas, docs, tipo, 30)
  }
  expect_identical(doc_validar(c(1234567890, 12345678909)), c(TRUE, TRUE))
  expect_identical(doc_validar(1234567890L), TRUE)
  expect_identical(doc_validar(bit64::as.integer64("12345678909")), TRUE)
})

test_that("a number no document can be is invalid with status 3", {
  set.seed(13)
  for (tipo in tipos) {
    doc <- valid_documents(tipo, 1)
    d <- as.double(doc)
    big <- bit64::as.integer64(doc)
    # A digit before the document: one digit too many, whatever the document.
    longo <- paste0("1", doc)
    impossiveis <- list(
      double = c(-d, Inf, -Inf, d + 0.5, as.double(longo)),
      integer64 = c(-big, bit64::as.integer64(longo),
                    bit64::as.integer64("9223372036854775807")),
      integer = c(-1234L, -.Machine$integer.max)
    )
    expect_identical(doc_validar(d, tipo), has_number_form[[tipo]] && d < 2^53, label = tipo)
    for (forma in names(impossiveis)) {
      x <- impossiveis[[forma]]
      got <- doc_diagnosticar(x, tipo)
      expect_identical(got$resultado, rep(FALSE, length(x)), label = paste(tipo, forma))
      expect_identical(got$erros, rep(3L, length(x)), label = paste(tipo, forma))
    }
  }
  # Numbers that would pass the checks if they were read digit by digit.
  expect_identical(doc_diagnosticar(c(-12345678909, 12345678909.7, 0), "cpf")$erros,
                   c(3L, 3L, 3L))
  expect_identical(doc_diagnosticar(-111222333443, "cei")$erros, 3L)
  expect_identical(doc_diagnosticar(c(-100000000080000, -100000000000007), "cns")$erros,
                   c(3L, 3L))
})

test_that("the diagnosis holds x itself in \"dado\", in its own form", {
  docs <- c("111.444.777-35", "111.444.777-36", "111.111.111-11", NA)
  formas <- list(
    character = docs, factor = factor(docs), ordered = factor(docs, ordered = TRUE),
    double = c(11144477735, 11144477736, 11111111111, NA),
    integer = c(1234567890L, 1234567891L, NA),
    integer64 = bit64::as.integer64(c("11144477735", "11144477736", NA)),
    logical = c(NA, NA)
  )
  for (forma in names(formas)) {
    x <- formas[[forma]]
    got <- doc_diagnosticar(x)
    expect_identical(names(got), c("dado", "resultado", "erros"))
    expect_identical(got$dado, x, label = forma)
    expect_type(got$resultado, "logical")
    expect_type(got$erros, "integer")
  }
  expect_identical(
    doc_diagnosticar(c("012.345.678-90", "111.111.111-11")),
    data.frame(dado = c("012.345.678-90", "111.111.111-11"), resultado = c(TRUE, FALSE),
               erros = c(0L, 3L), stringsAsFactors = FALSE)
  )
})

test_that("doc_validar() keeps the names of x in every form", {
  nomes <- c("ana", "bia", "caio")
  formas <- list(
    character = c("111.444.777-35", "111.444.777-36", NA),
    factor = factor(c("111.444.777-35", "111.444.777-36", NA)),
    double = c(11144477735, 11144477736, NA),
    integer = c(1234567890L, 1234567891L, NA),
    integer64 = bit64::as.integer64(c("11144477735", "11144477736", NA))
  )
  for (forma in names(formas)) {
    x <- formas[[forma]]
    names(x) <- nomes
    expect_identical(doc_validar(x), c(ana = TRUE, bia = FALSE, caio = FALSE), label = forma)
  }
  x <- c(NA, NA)
  names(x) <- c("a", "b")
  expect_identical(doc_validar(x), c(a = FALSE, b = FALSE))
})

test_that("validation leaves the caller's object and its attributes alone", {
  # Each maker builds the object afresh, so the check compares with a value
  # that the calls under test never saw.
  makers <- list(
    character = function() structure(c(a = "111.444.777-35", b = "12"), fonte = "rh"),
    factor = function() structure(factor(c(a = "111.444.777-35", b = "12")), fonte = "rh"),
    ordered = function() factor(c("111.444.777-35", "12"), ordered = TRUE),
    double = function() structure(c(a = 11144477735, b = 12), fonte = "rh"),
    integer = function() structure(c(a = 1234567890L, b = 12L), fonte = "rh"),
    integer64 = function() {
      x <- bit64::as.integer64(c("11144477735", "12"))
      names(x) <- c("a", "b")
      x
    },
    logical = function() c(a = NA, b = NA)
  )
  for (forma in names(makers)) {
    x <- makers[[forma]]()
    doc_validar(x)
    doc_diagnosticar(x)
    expect_identical(x, makers[[forma]](), label = forma)
  }
})

test_that("a vector is judged as each of its elements is judged alone", {
  set.seed(14)
  for (tipo in tipos) {
    docs <- c(amostra(tipo, 10), "", "1", "12", NA, strrep("1", full_size[[tipo]]),
              paste0(valid_documents(tipo, 1), "9"))
    juntos <- doc_diagnosticar(docs, tipo)
    um_a_um <- do.call(rbind, lapply(docs, doc_diagnosticar, tipo = tipo))
    expect_identical(juntos, um_a_um, label = tipo)
    numeros <- c(as.double(amostra(tipo, 10)), NA, -1, 0.5)
    expect_identical(
      doc_validar(numeros, tipo),
      vapply(numeros, doc_validar, logical(1), tipo = tipo),
      label = tipo
    )
  }
})
