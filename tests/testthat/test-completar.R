kinds_all <- c("cpf", "cnpj", "pis", "cei", "cns")

# Base and completed document on the same row. Rows whose base holds
# letters, or more digits than the kind's base, have no numeric form.
examples <- data.frame(
  tipo = c(
    rep("cpf", 8), rep("cnpj", 8), rep("pis", 5), rep("cei", 7), rep("cns", 7)
  ),
  base = c(
    "123456789", "111.444.777", "11144477735", "12345678", "987654321",
    "111.444.777-35-1", "1234567890123456", strrep("1234567890", 4),
    "112223330001", "11.222.333/0001-81", "A1B2C3D40001", "a1b2c3d40001",
    "11AA22BB0001", "200000000001", "1122233300018199", "11.aa.22b.b00/01",
    "1203040506", "2010203040", "1234567890", "120.30405.06-1", "1234567890123456",
    "11122233344", "12345678901", "99999999999", "1", "10", "11.122.233.344-3",
    "1234567890123456",
    "10000000000", "20000000000", "10000000008", "10000000002", "11000000000",
    "10000001000", "100000000000007"
  ),
  # A value up to the kind's size is cut to its base; a longer one is no
  # document.
  full = c(
    "12345678909", "11144477735", "11144477735", "01234567890", "98765432100",
    NA, NA, NA,
    "11222333000181", "11222333000181", "A1B2C3D4000193", "A1B2C3D4000193",
    "11AA22BB000104", "20000000000107", NA, "11AA22BB000104",
    "12030405061", "20102030400", "12345678900", "12030405061", NA,
    "111222333443", "123456789010", "999999999995", "000000000016", "000000000103",
    "111222333443", NA,
    "100000000000007", "200000000000003", "100000000080000", "100000000020008",
    "110000000000004", "100000010000018", "100000000000007"
  )
)
examples_digits <- gsub("[^0-9A-Za-z]", "", examples$base)
examples_numeric <- examples[
  !grepl("[A-Za-z]", examples_digits) &
    nchar(examples_digits) <= base_length[examples$tipo],
]

test_that("worked examples complete as text, letters upper-cased", {
  got <- vapply(seq_len(nrow(examples)), function(i) {
    doc_completar(examples$base[i], examples$tipo[i])
  }, character(1))
  expect_identical(got, examples$full)
})

test_that("each kind completes a whole vector as it completes its elements", {
  for (k in kinds_all) {
    rows <- examples$tipo == k
    expect_identical(doc_completar(examples$base[rows], k), examples$full[rows], info = k)
  }
})

test_that("worked examples complete as double and as integer64", {
  for (k in kinds_all) {
    rows <- examples_numeric[examples_numeric$tipo == k, ]
    number <- as.numeric(gsub("[^0-9]", "", rows$base))
    expect_identical(doc_completar(number, k), as.numeric(rows$full), info = k)
    expect_identical(
      doc_completar(bit64::as.integer64(number), k), bit64::as.integer64(rows$full),
      info = k
    )
  }
})

test_that("a short text is read with leading zeros; the number loses them", {
  expect_identical(doc_completar("12345678"), "01234567890")
  expect_identical(doc_completar(12345678), 1234567890)
  expect_identical(
    doc_completar(c("11222333", "000011222333"), "cnpj"),
    rep(doc_completar("000011222333", "cnpj"), 2)
  )
  expect_identical(doc_completar(c(1, 10), "cei"), c(16, 103))
})

test_that("a CNS base that is not definitive gives NA in every form", {
  # First digit 7, 8 or 9 (provisional), 0 or 3 to 6; a short text is
  # widened with a leading 0.
  bases <- c(
    "70000000000", "80000000000", "90000000000", "00000000001", "30000000000",
    "40000000000", "50000000000", "60000000000", "1000000000", "2000000000"
  )
  expect_identical(doc_completar(bases, "cns"), rep(NA_character_, 10))
  expect_identical(doc_completar(as.numeric(bases), "cns"), rep(NA_real_, 10))
  expect_identical(
    doc_completar(bit64::as.integer64(bases), "cns"), bit64::as.integer64(rep(NA, 10))
  )
})

test_that("missing values stay missing, of the input's type, for every kind", {
  for (k in kinds_all) {
    base <- examples_numeric$base[examples_numeric$tipo == k][1]
    full <- examples_numeric$full[examples_numeric$tipo == k][1]
    expect_identical(doc_completar(c(NA, base), k), c(NA, full), info = k)
    # A NaN is missing too, and comes back as R's NA, not as a NaN.
    got <- doc_completar(c(NA, NaN, as.numeric(base)), k)
    expect_identical(got, c(NA, NA, as.numeric(full)), info = k)
    expect_false(any(is.nan(got)), info = k)
    expect_identical(
      doc_completar(bit64::as.integer64(c(NA, base)), k),
      bit64::as.integer64(c(NA, full)),
      info = k
    )
    expect_identical(doc_completar(NA, k), NA_character_, info = k)
  }
})

test_that("a text that cannot be a base gives NA", {
  no_digit <- c("", "...", " - / ", "\u00a0\u2013")
  for (k in kinds_all) {
    expect_identical(doc_completar(no_digit, k), rep(NA_character_, 4), info = k)
    # One value more than the kind has, and a letter or digit outside ASCII.
    longer <- strrep("1", full_size[[k]] + 1L)
    foreign <- c(paste0("12345678\u00e9"), "1234\uff15678", "12\u00b3")
    expect_identical(doc_completar(c(longer, foreign), k), rep(NA_character_, 4), info = k)
  }
  # Letters belong only to CNPJ bases.
  expect_identical(doc_completar(c("12345678a", "A23456789"), "cpf"), c(NA_character_, NA))
  expect_identical(doc_completar("120304050X", "pis"), NA_character_)
  expect_identical(doc_completar("1112223334Z", "cei"), NA_character_)
  expect_identical(doc_completar("1000000000B", "cns"), NA_character_)
})

test_that("a number that cannot be a base gives NA", {
  for (k in kinds_all) {
    too_long <- 10^base_length[[k]]
    bad <- c(-1, -123456789, Inf, -Inf, 1.5, 123456789.5, too_long, 1e300)
    expect_identical(doc_completar(bad, k), rep(NA_real_, length(bad)), info = k)
    bad64 <- bit64::as.integer64(c("-1", "-123456789", format(too_long, scientific = FALSE),
                                   "9223372036854775807"))
    expect_identical(doc_completar(bad64, k), bit64::as.integer64(rep(NA, 4)), info = k)
  }
})

test_that("the largest base of each kind still completes", {
  largest <- c(cpf = 999999999, cnpj = 999999999999, pis = 9999999999,
               cei = 99999999999, cns = 29999999999)
  for (k in kinds_all) {
    got <- doc_completar(largest[[k]], k)
    expect_false(is.na(got), label = k)
    expect_identical(substr(zero_pad(got, full_size[[k]]), 1, base_length[[k]]),
                     zero_pad(largest[[k]], base_length[[k]]), info = k)
    expect_identical(
      doc_completar(bit64::as.integer64(largest[[k]]), k), bit64::as.integer64(got), info = k
    )
  }
})

test_that("an all-equal base completes, though validation rejects the result", {
  expect_identical(doc_completar("111111111"), "11111111111")
  expect_identical(doc_completar(111111111), 11111111111)
  expect_identical(doc_completar(bit64::as.integer64(111111111)),
                   bit64::as.integer64(11111111111))
  expect_false(doc_validar("11111111111"))
})

test_that("the result's type follows the input's", {
  expect_identical(doc_completar(c(123456789L, NA)), c(12345678909, NA))
  f <- factor(c("111444777", "123456789", NA), levels = c("123456789", "111444777"))
  expect_identical(doc_completar(f), c("11144477735", "12345678909", NA))
  expect_identical(doc_completar(factor("112223330001", ordered = TRUE), "cnpj"),
                   "11222333000181")
})

test_that("names are kept in every form", {
  nm <- c("a", "b")
  expect_identical(doc_completar(c(a = "123456789", b = NA)),
                   c(a = "12345678909", b = NA))
  expect_identical(doc_completar(c(a = 123456789, b = 111444777)),
                   c(a = 12345678909, b = 11144477735))
  expect_identical(doc_completar(c(a = 123456789L, b = 111444777L)),
                   c(a = 12345678909, b = 11144477735))
  x64 <- bit64::as.integer64(c(123456789, 111444777))
  names(x64) <- nm
  got <- doc_completar(x64)
  expect_identical(names(got), nm)
  expect_identical(unname(got), bit64::as.integer64(c(12345678909, 11144477735)))
  f <- factor(c("123456789", "111444777"))
  names(f) <- nm
  expect_identical(doc_completar(f), c(a = "12345678909", b = "11144477735"))
})

test_that("an empty vector gives an empty vector of the result's type", {
  expect_identical(doc_completar(character()), character())
  expect_identical(doc_completar(double(), "cnpj"), double())
  expect_identical(doc_completar(integer(), "pis"), double())
  expect_identical(doc_completar(bit64::integer64(), "cei"), bit64::integer64())
  expect_identical(doc_completar(factor(character()), "cns"), character())
})

test_that("doc_completar() leaves the caller's vector alone", {
  x <- paste0(c("123456789", "111.444.777"))
  y <- x
  doc_completar(x)
  expect_identical(y, c("123456789", "111.444.777"))
  expect_identical(x, c("123456789", "111.444.777"))

  x <- as.numeric(c("123456789", "111444777"))
  y <- x
  doc_completar(x)
  expect_identical(y, c(123456789, 111444777))

  x <- bit64::as.integer64(c("123456789", "111444777"))
  y <- x
  doc_completar(x)
  expect_identical(y, bit64::as.integer64(c("123456789", "111444777")))
})

test_that("every completed random base validates and starts with its base", {
  set.seed(20240515)
  n <- 300
  for (k in kinds_all) {
    base <- random_bases(k, n)
    full <- doc_completar(base, k)
    expect_identical(nchar(full), rep(full_size[[k]], n), info = k)
    expect_true(all(startsWith(full, base)), info = k)
    expect_identical(doc_validar(full, k), !all_equal_text(full), info = k)

    # A base reads the same written without its leading zeros, as a double
    # and as an integer64.
    expect_identical(doc_completar(sub("^0+(.)", "\\1", base), k), full, info = k)
    full_double <- doc_completar(as.numeric(base), k)
    expect_identical(zero_pad(full_double, full_size[[k]]), full, info = k)
    expect_true(all(full_double < 10^full_size[[k]]), info = k)
    expect_identical(doc_validar(full_double, k), !all_equal_text(full), info = k)
    full64 <- doc_completar(bit64::as.integer64(base), k)
    expect_identical(zero_pad(full64, full_size[[k]]), full, info = k)
    expect_identical(doc_validar(full64, k), !all_equal_text(full), info = k)
  }
})

test_that("every completed random alphanumeric CNPJ base validates", {
  set.seed(20240516)
  base <- random_bases("cnpj", 300, letters = TRUE)
  full <- doc_completar(tolower(base), "cnpj")
  expect_identical(nchar(full), rep(14L, 300))
  expect_true(all(startsWith(full, base)))
  expect_true(all(grepl("^[0-9A-Z]{12}[0-9]{2}$", full)))
  expect_identical(doc_validar(full, "cnpj"), !all_equal_text(full))
})

test_that("the routine completes character and double vectors in place", {
  x <- paste0(c("123456789", "111.444.777", ""))
  expect_null(quintarel:::generate_digit(x, "cpf"))
  expect_identical(x, c("12345678909", "11144477735", NA))

  x <- as.numeric(c("123456789", "12345678"))
  quintarel:::generate_digit(x, "cpf")
  expect_identical(x, c(12345678909, 1234567890))

  x <- bit64::as.integer64(c("112223330001", "-1"))
  quintarel:::generate_digit(x, "cnpj")
  expect_identical(x, bit64::as.integer64(c("11222333000181", NA)))
})

test_that("the routine leaves factors, integers, logicals and lists as they are", {
  f <- factor("123456789")
  quintarel:::generate_digit(f, "cpf")
  expect_identical(f, factor("123456789"))
  i <- c(123456789L, 111444777L)
  quintarel:::generate_digit(i, "cpf")
  expect_identical(i, c(123456789L, 111444777L))
  l <- c(TRUE, NA)
  quintarel:::generate_digit(l, "cpf")
  expect_identical(l, c(TRUE, NA))
  lst <- list(123456789, "123456789")
  quintarel:::generate_digit(lst, "cpf")
  expect_identical(lst, list(123456789, "123456789"))
})

test_that("the routine refuses an empty kind", {
  x <- paste0("123456789")
  expect_error(quintarel:::generate_digit(x, character()), "tipo")
  expect_identical(x, "123456789")
})

test_that("the empty-kind error says what `tipo` needs", {
  expect_snapshot(quintarel:::generate_digit("123456789", character()), error = TRUE)
})
