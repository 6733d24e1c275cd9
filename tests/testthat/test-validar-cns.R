cns <- case_table(
  # Definitive: base, 0, 0, marker, check digit.
  "100000000000007",     TRUE,  0,
  "100 0000 0000 0007",  TRUE,  0,
  "200000000000003",     TRUE,  0,
  "100000000080000",     TRUE,  0,  # remainder 0: check digit 0, marker 0
  "100000000020008",     TRUE,  0,
  "110000000000004",     TRUE,  0,
  "100000010000018",     TRUE,  0,  # remainder 1: marker 1, check digit 8
  # No card begins with 0 or 3 to 6, whatever its sums; a short text is
  # read with leading zeros, so it begins with 0.
  "300000000000018",     FALSE, 3,
  "500000000000002",     FALSE, 3,
  "600000000000009",     FALSE, 3,
  "000000000010006",     FALSE, 3,
  "10006",               FALSE, 3,
  "100000000000008",     FALSE, 2,  # wrong check digit
  "100000000000017",     FALSE, 2,  # wrong marker
  "100000000000107",     FALSE, 2,  # position 12 not 0
  "100000000001007",     FALSE, 2,  # position 11 not 0
  "100000010000008",     FALSE, 2,  # remainder 1 without its marker
  "100000010000010",     FALSE, 2,
  "1234",                FALSE, 3,
  # Provisional: first digit 7, 8 or 9, weighted sum divisible by 11.
  "700000000000110",     TRUE,  0,
  "700000000000001",     FALSE, 1,
  "800000000000003",     FALSE, 1,
  "111111111111111",     FALSE, 3,  # all values equal
  "9",                   FALSE, 3,
  "",                    FALSE, 3,
  "1000000000000071234", FALSE, 3,  # more values than a CNS has
  "7000000000001101",    FALSE, 3,
  "10000000000000A",     FALSE, 3,  # a letter
  NA,                    FALSE, 3
)

test_that("CNS: result and status of each row", {
  expect_cases(cns, "cns")
})

test_that("random definitive CNS validate; another digit in its last four positions fails", {
  set.seed(505)
  expect_check_positions(valid_documents("cns", 100), "cns", 12:15, rep(2L, 4))
})

test_that("random provisional CNS validate; another last digit fails the sum", {
  set.seed(506)
  docs <- valid_documents("cns", 100, form = "provisional")
  expect_check_positions(docs, "cns", check_positions$cns, 1L)
})

test_that("a CNS that begins with 0 or 3 to 6 is no card in any form", {
  # Each passes the definitive arithmetic of its digits.
  docs <- c("300000000000018", "400000000000006", "500000000000002", "000000000010006")
  forms <- list(docs, factor(docs), as.double(docs), bit64::as.integer64(docs))
  for (x in forms) {
    expect_identical(doc_diagnosticar(x, "cns")$erros, rep(3L, 4), label = class(x)[1])
  }
  # A number below 10^14 is read with a leading zero.
  expect_identical(doc_diagnosticar(c(10006, 99999999999999), "cns")$erros, c(3L, 3L))
})
