funcoes <- list(
  doc_validar = doc_validar, doc_diagnosticar = doc_diagnosticar,
  doc_completar = doc_completar
)

test_that("`tipo` must name one kind", {
  ruins <- list("rg", "pis/pasep", " cpf", "cnpj ", "", NA, NA_character_,
                c("cpf", "cnpj"), 1, 1L, TRUE, NULL, character(0))
  for (f in names(funcoes)) {
    for (tipo in ruins) {
      expect_error(funcoes[[f]]("11144477735", tipo), class = "quintarel_error_tipo",
                   label = paste(f, deparse(tipo)))
    }
  }
  expect_error(doc_validar("11144477735", "rg"), class = "quintarel_error")
})

test_that("`tipo` is read in any case", {
  expect_identical(doc_validar("11.222.333/0001-81", "CNPJ"), TRUE)
  expect_identical(doc_validar("11.222.333/0001-81", "Cnpj"), TRUE)
  expect_identical(doc_validar("111.444.777-35", "CPF"), TRUE)
  expect_identical(doc_diagnosticar("12030405062", "PIS")$erros, 1L)
  expect_identical(doc_diagnosticar("111222333443", "cEi")$erros, 0L)
  expect_identical(doc_validar("100000000000007", "CNS"), TRUE)
  expect_identical(doc_completar("111444777", "CPF"), doc_completar("111444777", "cpf"))
})

test_that("`x` must hold document values", {
  ruins <- list(list("11144477735"), data.frame(x = "11144477735"), NULL, TRUE,
                c(NA, FALSE), 1i, function() "11144477735", as.raw(1),
                # numbers with a meaning of their own are not document numbers
                as.Date("2024-01-01"), Sys.time(), as.difftime(1, units = "secs"))
  for (f in names(funcoes)) {
    for (x in ruins) {
      expect_error(funcoes[[f]](x, "cpf"), class = "quintarel_error_x",
                   label = paste(f, class(x)[1]))
    }
  }
  expect_error(doc_validar(list(), "cpf"), class = "quintarel_error")
})

test_that("an argument error points at the user's call", {
  err <- expect_error(doc_validar(list(1), "cpf"), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_validar(list(1), "cpf")))
  err <- expect_error(doc_diagnosticar("1", tipo = "rg"), class = "quintarel_error_tipo")
  expect_identical(conditionCall(err), quote(doc_diagnosticar("1", tipo = "rg")))
  err <- expect_error(doc_completar(NULL), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_completar(NULL)))
})

test_that("argument errors say what was expected", {
  expect_snapshot(error = TRUE, {
    doc_validar("11144477735", tipo = "rg")
    doc_diagnosticar("11144477735", tipo = c("cpf", "cnpj"))
    doc_validar(list("11144477735"))
    doc_validar(data.frame(x = "11144477735"))
    doc_validar(NULL)
    doc_completar(TRUE)
    doc_diagnosticar(1i)
  })
})

test_that("`estrito` is one TRUE or FALSE, wherever documents are read", {
  leitores <- list(
    doc_validar = function(e) doc_validar("11144477735", estrito = e),
    doc_diagnosticar = function(e) doc_diagnosticar("11144477735", estrito = e),
    doc_normalizar = function(e) doc_normalizar("11144477735", estrito = e),
    doc_formatar = function(e) doc_formatar("11144477735", estrito = e),
    doc_identificar = function(e) doc_identificar("11144477735", estrito = e),
    doc_integer64 = function(e) doc_integer64("11144477735", "cpf", estrito = e),
    doc_anonimizar = function(e) doc_anonimizar("11144477735", estrito = e),
    doc_regiao_fiscal = function(e) doc_regiao_fiscal("11144477735", estrito = e),
    doc_cnpj_partes = function(e) doc_cnpj_partes("11222333000181", estrito = e)
  )
  for (f in names(leitores)) {
    for (e in list(NA, "sim", c(TRUE, FALSE), 1, NULL)) {
      expect_error(leitores[[f]](e), class = "quintarel_error_estrito",
                   label = paste(f, deparse(e)))
    }
  }
  # A strict conversion compares a text with the size of a kind: it needs one.
  expect_error(doc_integer64("1", estrito = TRUE), class = "quintarel_error_tipo")
  expect_error(doc_integer64("1", tipo = "rg"), class = "quintarel_error_tipo")
})

test_that("a typo that drops digits validates widened, and not read strictly", {
  typos <- data.frame(
    x = c("944.276.482-9", "191", "00000000191", "94427648290"),
    widened = c(0L, 0L, 0L, 0L),
    strict = c(3L, 3L, 0L, 0L)
  )
  expect_identical(doc_diagnosticar(typos$x)$erros, typos$widened)
  expect_identical(doc_diagnosticar(typos$x, estrito = TRUE)$erros, typos$strict)
  expect_identical(doc_normalizar(typos$x, estrito = TRUE),
                   c(NA, NA, "00000000191", "94427648290"))
  expect_identical(doc_integer64(typos$x, "cpf", estrito = TRUE),
                   bit64::as.integer64(c(NA, NA, 191, 94427648290)))
  # Numbers hold no leading zeros: they are widened, read strictly or not.
  expect_identical(doc_validar(c(191, 94427648290), estrito = TRUE), c(TRUE, TRUE))
})
