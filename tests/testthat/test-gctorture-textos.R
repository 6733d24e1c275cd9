# The text answers and the conversion to integer64 under gctorture
# (helper-gctorture.R).

test_that("the text answers and integer64 give their documented results under gctorture", {
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  i64 <- bit64::as.integer64
  calls <- list(
    normalizar_ie = function() doc_normalizar(c("110042490114", "P011004243002", NA), "ie", "SP"),
    formatar_arrow = function() doc_formatar(nanoarrow::as_nanoarrow_array(c("11144477735", NA))),
    anonimizar = function() doc_anonimizar(c("111.444.777-35", "***444777**", "1")),
    integer64_texto = function() doc_integer64(c("123.456.789-09", "", NA, "1A")),
    integer64_double = function() doc_integer64(c(12345678909, NA))
  )
  got <- under_gctorture(calls)

  expect_identical(got$normalizar_ie, c("110042490114", "P011004243002", NA))
  expect_identical(nanoarrow::convert_array(got$formatar_arrow), c("111.444.777-35", NA))
  expect_identical(got$anonimizar, c("***.444.777-**", "***.444.777-**", NA))
  expect_identical(got$integer64_texto, i64(c("12345678909", NA, NA, NA)))
  expect_identical(got$integer64_double, i64(c("12345678909", NA)))
})
