# Under gctorture() R collects garbage at every allocation, so an object that
# a routine (or Rcpp on its behalf) forgot to protect is freed while still
# in use and the result comes out wrong, or the session crashes. Each call
# below covers one routine and form; the vectors are tiny, since every
# allocation now costs a full collection.

under_gctorture <- function(calls) {
  # A first run outside the torture does the one-time work (lazy loading,
  # method caches) that would otherwise take most of its time.
  lapply(calls, function(f) f())
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  lapply(calls, function(f) f())
}

test_that("every routine and form gives its documented result under gctorture", {
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  i64 <- bit64::as.integer64
  fator_cnpj <- factor(c("11.222.333/0001-81", NA, "A1B2C3D4000193"))
  fator_base <- factor(c("a1b2c3d40001", "11.222.333/0001"))
  numeros_cei <- i64(c("111222333443", "111222333444", NA))
  bases_cei <- i64(c("11122233344", NA))
  calls <- list(
    validar_texto = function() doc_validar(c(a = "111.444.777-35", b = "111.444.777-36", c = NA)),
    validar_fator = function() doc_validar(fator_cnpj, "cnpj"),
    validar_double = function() doc_validar(c(12030405061, 12030405062, NaN), "pis"),
    validar_integer64 = function() doc_validar(numeros_cei, "cei"),
    diagnosticar = function() {
      doc_diagnosticar(c("100000010000018", "100000000000017", "1"), "cns")
    },
    completar_texto = function() doc_completar(c(x = "111.444.777", y = "1", z = NA)),
    completar_fator = function() doc_completar(fator_base, "cnpj"),
    completar_double = function() doc_completar(c(1203040506, NaN, -1), "pis"),
    completar_integer64 = function() doc_completar(bases_cei, "cei"),
    completar_cns = function() doc_completar(c("10000001000", "70000000000"), "cns"),
    normalizar_ie = function() doc_normalizar(c("110042490114", "P011004243002", NA), "ie", "SP"),
    formatar_arrow = function() doc_formatar(nanoarrow::as_nanoarrow_array(c("11144477735", NA))),
    anonimizar = function() doc_anonimizar(c("111.444.777-35", "***444777**", "1")),
    integer64_texto = function() doc_integer64(c("123.456.789-09", "", NA, "1A")),
    integer64_double = function() doc_integer64(c(12345678909, NA))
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
  expect_identical(got$completar_texto, c(x = "11144477735", y = "00000000191", z = NA))
  expect_identical(got$completar_fator, c("A1B2C3D4000193", "11222333000181"))
  expect_identical(got$completar_double, c(12030405061, NaN, NA))
  expect_identical(got$completar_integer64, i64(c("111222333443", NA)))
  expect_identical(got$completar_cns, c("100000010000018", NA))
  expect_identical(got$normalizar_ie, c("110042490114", "P011004243002", NA))
  expect_identical(nanoarrow::convert_array(got$formatar_arrow), c("111.444.777-35", NA))
  expect_identical(got$anonimizar, c("***.444.777-**", "***.444.777-**", NA))
  expect_identical(got$integer64_texto, i64(c("12345678909", NA, NA, NA)))
  expect_identical(got$integer64_double, i64(c("12345678909", NA)))
})
