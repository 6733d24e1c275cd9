pis <- case_table(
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
  expect_cases(pis, "pis")
})

test_that("random PIS validate; another check digit fails the only check", {
  set.seed(303)
  expect_check_positions(valid_documents("pis", 100), "pis", check_positions$pis, 1L)
})
