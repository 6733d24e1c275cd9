cnpj <- case_table(
  "11.222.333/0001-81",   TRUE,  0,
  "11222333000181",       TRUE,  0,
  "20000000000107",       TRUE,  0,
  "A1B2C3D4000193",       TRUE,  0,  # alphanumeric: a letter counts as its code minus 48
  "a1b2c3d4000193",       TRUE,  0,  # lower case reads as upper case
  "A1.B2C.3D4/0001-93",   TRUE,  0,
  "11AA22BB000104",       TRUE,  0,
  "11222333000191",       FALSE, 1,
  "11222333000192",       FALSE, 1,  # both check digits wrong: the first is reported
  "11222333000182",       FALSE, 2,
  "A1B2C3D40001A3",       FALSE, 3,  # check digits are digits, in both forms
  "A1B2C3D400019A",       FALSE, 3,
  "11.222.333/0001-8l",   FALSE, 3,
  "112223330001AB",       FALSE, 3,
  "NA",                   FALSE, 3,  # the unparsed missing values of exported registers
  "NULL",                 FALSE, 3,
  "12",                   FALSE, 1,  # twelve zeros, then 1 and 2
  "11111111111111",       FALSE, 3,  # all values equal
  "AAAAAAAAAAAAAA",       FALSE, 3,
  "00000000000000",       FALSE, 3,
  "7",                    FALSE, 3,
  "",                     FALSE, 3,
  "11222333000181999",    FALSE, 3,  # more values than a CNPJ has
  "A1B2C3D4000193X",      FALSE, 3,
  NA,                     FALSE, 3
)

test_that("CNPJ: result and status of each row", {
  expect_cases(cnpj, "cnpj")
})

test_that("random CNPJs validate; another digit in a check position fails that check", {
  set.seed(202)
  docs <- c(valid_documents("cnpj", 60), valid_documents("cnpj", 60, letters = TRUE))
  expect_check_positions(c(docs, tolower(docs)), "cnpj", check_positions$cnpj, 1:2)
})
