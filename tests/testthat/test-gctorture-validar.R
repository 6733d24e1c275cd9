# Validation and diagnosis under gctorture (helper-gctorture.R).

test_that("validation of every form gives its documented result under gctorture", {
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  i64 <- bit64::as.integer64
  fator_cnpj <- factor(c("11.222.333/0001-81", NA, "A1B2C3D4000193"))
  numeros_cei <- i64(c("111222333443", "111222333444", NA))
  calls <- list(
    validar_texto = function() doc_validar(c(a = "111.444.777-35", b = "111.444.777-36", c = NA)),
    validar_fator = function() doc_validar(fator_cnpj, "cnpj"),
    validar_double = function() doc_validar(c(12030405061, 12030405062, NaN), "pis"),
    validar_integer64 = function() doc_validar(numeros_cei, "cei"),
    diagnosticar = function() {
      doc_diagnosticar(c("100000010000018", "100000000000017", "1"), "cns")
    }
  )
  got <- under_gctorture(calls)

  expect_identical(got$validar_texto, c(a = TRUE, b = FALSE, c = FALSE))
  expect_identical(got$validar_fator, c(TRUE, FALSE, TRUE))
  expect_identical(got$validar_double, c(TRUE, FALSE, FALSE))
  expect_identical(got$validar_integer64, c(TRUE, FALSE, FALSE))
  expect_identical(got$diagnosticar, data.frame(
    dado = c("100000010000018", "100000000000017", "1"),
    resultado = c(TRUE, FALSE, FALSE),
    erros = c(0L, 2L, 3L)
  ))
})
