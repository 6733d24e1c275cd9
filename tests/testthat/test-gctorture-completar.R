# Completion of every form under gctorture (helper-gctorture.R).

test_that("completion of every form gives its documented result under gctorture", {
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  i64 <- bit64::as.integer64
  fator_base <- factor(c("a1b2c3d40001", "11.222.333/0001"))
  bases_cei <- i64(c("11122233344", NA))
  calls <- list(
    completar_texto = function() doc_completar(c(x = "111.444.777", y = "1", z = NA)),
    completar_fator = function() doc_completar(fator_base, "cnpj"),
    completar_double = function() doc_completar(c(1203040506, NaN, -1), "pis"),
    completar_integer64 = function() doc_completar(bases_cei, "cei"),
    completar_cns = function() doc_completar(c("10000001000", "70000000000"), "cns")
  )
  got <- under_gctorture(calls)

  expect_identical(got$completar_texto, c(x = "11144477735", y = "00000000191", z = NA))
  expect_identical(got$completar_fator, c("A1B2C3D4000193", "11222333000181"))
  expect_identical(got$completar_double, c(12030405061, NaN, NA))
  expect_identical(got$completar_integer64, i64(c("111222333443", NA)))
  expect_identical(got$completar_cns, c("100000010000018", NA))
})
