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
