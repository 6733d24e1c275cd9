pis <- casos(
  "120.30405.06-1", TRUE,  0,
  "12030405061",    TRUE,  0,
  "20102030400",    TRUE,  0,  # ten times the sum leaves 10: check digit 0
  "12345678900",    TRUE,  0,  # ten times the sum leaves 0: check digit 0
  "12030405062",    FALSE, 1,
  "12030405060",    FALSE, 1,
  "12",             FALSE, 1,  # nine zeros, then 1 and 2
  "11111111111",    FALSE, 3,  # all values equal
  "8",              FALSE, 3,
  "",               FALSE, 3,
  "120304050611",   FALSE, 3,  # more values than a PIS has
  "1203040506A",    FALSE, 3,  # a letter
  "120304O5061",    FALSE, 3,
  NA,               FALSE, 3
)

test_that("PIS: result and status of each row", {
  got <- doc_diagnosticar(pis$x, "pis")
  expect_identical(got$resultado, pis$valid)
  expect_identical(got$erros, pis$status)
  expect_identical(doc_validar(pis$x, "pis"), pis$valid)
})

test_that("random PIS validate; another check digit fails the only check", {
  set.seed(303)
  docs <- documentos_validos("pis", 100)
  got <- doc_diagnosticar(docs, "pis")
  expect_true(all(got$resultado))
  expect_identical(got$erros, rep(0L, 100))
  got <- doc_diagnosticar(com_outro_digito(docs, posicoes_dv$pis), "pis")
  expect_false(any(got$resultado))
  expect_identical(got$erros, rep(1L, 900))
})
