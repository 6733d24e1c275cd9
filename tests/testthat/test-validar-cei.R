cei <- casos(
  "11.122.233.344-3", TRUE,  0,
  "111222333443",     TRUE,  0,
  "123456789010",     TRUE,  0,  # units and tens of the sum add up to 10: check digit 0
  "999999999995",     TRUE,  0,
  "000000000103",     TRUE,  0,
  "16",               TRUE,  0,  # read as 000000000016
  "111222333444",     FALSE, 1,
  "111222333440",     FALSE, 1,
  "1234",             FALSE, 1,  # read as 000000001234, whose check digit is 9
  "111111111111",     FALSE, 3,  # all values equal
  "999999999999",     FALSE, 3,
  "4",                FALSE, 3,
  "",                 FALSE, 3,
  "1112223334431234", FALSE, 3,  # more values than a CEI has
  "11122233344A",     FALSE, 3,  # a letter
  NA,                 FALSE, 3
)

test_that("CEI: result and status of each row", {
  got <- doc_diagnosticar(cei$x, "cei")
  expect_identical(got$resultado, cei$valid)
  expect_identical(got$erros, cei$status)
  expect_identical(doc_validar(cei$x, "cei"), cei$valid)
})

test_that("random CEIs validate; another check digit fails the only check", {
  set.seed(404)
  docs <- documentos_validos("cei", 100)
  got <- doc_diagnosticar(docs, "cei")
  expect_true(all(got$resultado))
  expect_identical(got$erros, rep(0L, 100))
  got <- doc_diagnosticar(com_outro_digito(docs, posicoes_dv$cei), "cei")
  expect_false(any(got$resultado))
  expect_identical(got$erros, rep(1L, 900))
})
