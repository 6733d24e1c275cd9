cpf <- case_table(
  "111.444.777-35",   TRUE,  0,
  "11144477735",      TRUE,  0,
  " 111 444 777 35 ", TRUE,  0,
  "123.456.789-09",   TRUE,  0,
  "98765432100",      TRUE,  0,
  "012.345.678-90",   TRUE,  0,
  "1234567890",       TRUE,  0,  # ten values, read with a leading zero
  "11144477745",      FALSE, 1,
  "11144477746",      FALSE, 1,  # both check digits wrong: the first is reported
  "11144477736",      FALSE, 2,
  "01234567891",      FALSE, 2,
  "12",               FALSE, 1,  # nine zeros, then 1 and 2
  "111.111.111-11",   FALSE, 3,  # the arithmetic holds, but all values are equal
  "00000000000",      FALSE, 3,
  "5",                FALSE, 3,
  "55",               FALSE, 3,
  "",                 FALSE, 3,
  ".-/ ",             FALSE, 3,
  "111.444.777-35-1", FALSE, 3,  # more values than a CPF has
  "111444777350",     FALSE, 3,
  "11144477A35",      FALSE, 3,  # a letter
  "1114447773a",      FALSE, 3,
  "NA",               FALSE, 3,  # the text of two letters, not a missing value
  NA,                 FALSE, 3
)

test_that("CPF: result and status of each row", {
  expect_cases(cpf, "cpf")
})

test_that("CPF is the default kind", {
  expect_identical(doc_diagnosticar(cpf$x), doc_diagnosticar(cpf$x, "cpf"))
})

test_that("random CPFs validate; another digit in a check position fails that check", {
  set.seed(101)
  expect_check_positions(valid_documents("cpf", 100), "cpf", check_positions$cpf, 1:2)
})
