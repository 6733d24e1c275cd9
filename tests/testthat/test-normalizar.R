text_cases <- data.frame(
  tipo = c(
    "cpf", "cpf", "cpf", "cpf", "cpf", "cpf", "cpf", "cpf", "cpf", "cpf", "cpf",
    "cnpj", "cnpj", "cnpj", "cnpj", "cnpj",
    "pis", "pis", "cei", "cei", "cns", "cns", "cns"
  ),
  x = c(
    "111.444.777-35", "012.345.678-90", "1234567890", " 123 456 789 0 ", "-12",
    "111.444.777-36", "0", "111.444.777-35-1", "1234567890X", "", "--",
    "11.222.333/0001-81", "a1.b2c.3d4/0001-93", "1B2C3D4000193", "112223330001811", "AB",
    "120.30405.06-1", "120304050612", "12.345.67890/12", "1234567890123",
    "100 0000 0000 0007", "7", "1000000000000070"
  ),
  expected = c(
    "11144477735", "01234567890", "01234567890", "01234567890", "00000000012",
    "11144477736", "00000000000", NA, NA, NA, NA,
    "11222333000181", "A1B2C3D4000193", "01B2C3D4000193", NA, NA,
    "12030405061", NA, "123456789012", NA,
    "100000000000007", "000000000000007", NA
  )
)

test_that("text: bare, leading zeros restored, NA when it cannot be the kind", {
  got <- mapply(doc_normalizar, text_cases$x, text_cases$tipo, USE.NAMES = FALSE)
  expect_identical(got, text_cases$expected)
})

test_that("numbers: leading zeros restored, NA for what cannot be the kind", {
  expect_identical(
    doc_normalizar(c(1234567890, 11144477735, 0, -0, 99999999999, 1e11, -1, 1.5, Inf,
                     -Inf, NaN, NA)),
    c("01234567890", "11144477735", "00000000000", "00000000000", "99999999999",
      rep(NA, 7))
  )
  expect_identical(doc_normalizar(c(191L, NA, -5L)), c("00000000191", NA, NA))
  expect_identical(
    doc_normalizar(c(100000000000007, 999999999999999, 1e15), "cns"),
    c("100000000000007", "999999999999999", NA)
  )
  expect_identical(
    doc_normalizar(bit64::as.integer64(c("1234567890", "-5", NA, "123456789012"))),
    c("01234567890", NA, NA, NA)
  )
  expect_identical(
    doc_normalizar(bit64::as.integer64("11222333000181"), "cnpj"),
    "11222333000181"
  )
})

test_that("a number, its formatted text and its integer64 give the same text", {
  forms <- list(1234567890, 1234567890L, "012.345.678-90", "1234567890",
                factor("012.345.678-90"), bit64::as.integer64("1234567890"))
  for (form in forms) expect_identical(doc_normalizar(form), "01234567890")
})

test_that("a character outside ASCII makes NA unless it is a separator", {
  accented <- "1\xe9 2.3"
  Encoding(accented) <- "latin1"
  invalid_utf8 <- "4\xff5"
  as_bytes <- "6\xe97"
  Encoding(as_bytes) <- "bytes"
  expect_identical(doc_normalizar(c(accented, as_bytes)), c(NA_character_, NA))
  expect_identical(doc_normalizar(c("1\uff12", "12\u00b2", "a1b2c3d4\u00e90001-93"), "cnpj"),
                   rep(NA_character_, 3))
  expect_identical(doc_normalizar("111\u00a0444\u00a0777\u201335"), "11144477735")
  skip_if_not(l10n_info()[["UTF-8"]], "not a UTF-8 session")
  expect_identical(doc_normalizar(invalid_utf8), NA_character_)
})

test_that("names are kept and every other attribute dropped", {
  x <- c(a = "111.444.777-35", b = NA, c = "12")
  expect_identical(doc_normalizar(x), c(a = "11144477735", b = NA, c = "00000000012"))
  expect_identical(doc_normalizar(c(a = 191, b = -1)), c(a = "00000000191", b = NA))
  expect_identical(doc_normalizar(matrix(c("1", "2"), 1L)), c("00000000001", "00000000002"))
  expect_identical(doc_normalizar(factor(c(x = "191"))), c(x = "00000000191"))
})

test_that("empty and all-missing input", {
  expect_identical(doc_normalizar(character(0)), character(0))
  expect_identical(doc_normalizar(numeric(0), "cnpj"), character(0))
  expect_identical(doc_normalizar(bit64::integer64(0)), character(0))
  expect_identical(doc_normalizar(c(NA, NA)), c(NA_character_, NA_character_))
})

test_that("normalising changes no verdict but that of short texts of equal values", {
  # Equal values are judged as written, before the leading zeros: "22" is
  # rejected, while its canonical form holds zeros and twos.
  expect_identical(doc_diagnosticar("22", "cei")$erros, 3L)
  expect_identical(doc_normalizar("22", "cei"), "000000000022")
  expect_true(doc_validar("000000000022", "cei"))

  set.seed(11)
  for (k in c("cpf", "cnpj", "pis", "cei", "cns")) {
    valid <- doc_gerar(50, k)
    typo <- valid
    substr(typo, 3, 3) <- as.character((as.integer(substr(typo, 3, 3)) + 1L) %% 10L)
    x <- c(valid, doc_formatar(valid, k), sub("^0+", "", valid), typo,
           paste0(valid, "9"), paste0("x", valid), "", NA, "1", "00.000.000/0000-00")
    expect_identical(doc_validar(doc_normalizar(x, k), k), doc_validar(x, k), info = k)
    numbers <- c(as.double(valid[1:5]), -1, 0.5, Inf, NA)
    expect_identical(doc_validar(doc_normalizar(numbers, k), k), doc_validar(numbers, k),
                     info = k)
  }
})

test_that("arguments are checked like everywhere else", {
  expect_error(doc_normalizar("1", "rg"), class = "quintarel_error_tipo")
  expect_error(doc_normalizar(list("1")), class = "quintarel_error_x")
  expect_error(doc_normalizar(TRUE), class = "quintarel_error_x")
})
