cei <- case_table(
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
  expect_cases(cei, "cei")
})

test_that("random CEIs validate; another check digit fails the only check", {
  set.seed(404)
  expect_check_positions(valid_documents("cei", 100), "cei", check_positions$cei, 1L)
})
