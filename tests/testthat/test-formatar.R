masks <- data.frame(
  tipo = c("cpf", "cpf", "cnpj", "cnpj", "pis", "cei", "cns"),
  x = c("11144477735", "1234567890", "11222333000181", "a1b2c3d4000193", "12030405061",
        "123456789012", "100000000000007"),
  expected = c("111.444.777-35", "012.345.678-90", "11.222.333/0001-81",
               "A1.B2C.3D4/0001-93", "120.30405.06-1", "12.345.67890/12",
               "100 0000 0000 0007")
)

test_that("each kind gets its mask", {
  got <- mapply(doc_formatar, masks$x, masks$tipo, USE.NAMES = FALSE)
  expect_identical(got, masks$expected)
})

test_that("the mask is built on the canonical form, whatever the input form", {
  expect_identical(doc_formatar(1234567890), "012.345.678-90")
  expect_identical(doc_formatar(bit64::as.integer64("1234567890")), "012.345.678-90")
  expect_identical(doc_formatar("012 345 678 90"), "012.345.678-90")
  expect_identical(doc_formatar(1222333000181, "cnpj"), "01.222.333/0001-81")
  expect_identical(doc_formatar(7, "cns"), "000 0000 0000 0007")
})

test_that("NA where the canonical form is NA, names kept", {
  expect_identical(
    doc_formatar(c(a = "111.444.777-35-1", b = "12345678X", c = "", d = NA, e = "191")),
    c(a = NA, b = NA, c = NA, d = NA, e = "000.000.001-91")
  )
  expect_identical(doc_formatar(c(-1, 1.5, NaN), "pis"), rep(NA_character_, 3))
  expect_identical(doc_formatar(character(0), "cei"), character(0))
})

test_that("the canonical form of a formatted value is the canonical form of the value", {
  set.seed(21)
  for (k in c("cpf", "cnpj", "pis", "cei", "cns")) {
    valid <- doc_gerar(100, k)
    x <- c(valid, sub("^0+", "", valid), paste0(valid, "1"), doc_formatar(valid, k), "", NA,
           "12", "1a2")
    expect_identical(doc_normalizar(doc_formatar(x, k), k), doc_normalizar(x, k), info = k)
    expect_identical(doc_validar(doc_formatar(x, k), k), doc_validar(x, k), info = k)
  }
  alnum <- doc_gerar(100, "cnpj", alfanumerico = TRUE)
  x <- c(alnum, tolower(alnum))
  expect_identical(doc_normalizar(doc_formatar(x, "cnpj"), "cnpj"), doc_normalizar(x, "cnpj"))
})

test_that("arguments are checked like everywhere else", {
  expect_error(doc_formatar("1", NA_character_), class = "quintarel_error_tipo")
  expect_error(doc_formatar(list("111.444.777-35")), class = "quintarel_error_x")
})

test_that("an argument error names doc_formatar(), not the function it calls", {
  err <- expect_error(doc_formatar(list(1)), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_formatar(list(1))))
})

test_that("apenas_validos writes valid documents only, on every kind and input form", {
  set.seed(29)
  kinds <- setdiff(quintarel:::kind_table$name, "ie")
  for (k in kinds) {
    valid <- doc_gerar(3, k)
    last <- substring(valid, nchar(valid))
    wrong <- paste0(substr(valid, 1L, nchar(valid) - 1L), (as.integer(last) + 1L) %% 10L)
    # A CPF with a digit too many (its -1 form is a valid NUP).
    x <- c(valid, wrong, "1", "", NA, "111.444.777-35-2")
    ok <- doc_validar(x, k)
    expect_identical(ok, rep(c(TRUE, FALSE), c(3L, 7L)), info = k)
    for (f in list(doc_formatar, doc_normalizar)) {
      all <- f(x, k)
      want <- ifelse(ok, all, NA_character_)
      expect_identical(f(x, k, apenas_validos = TRUE), want, info = k)
      arrow <- f(nanoarrow::as_nanoarrow_array(x), k, apenas_validos = TRUE)
      expect_identical(nanoarrow::convert_array(arrow, character()), want, info = k)
    }
  }
  expect_identical(doc_formatar("1122233300018", "cnpj", apenas_validos = TRUE), NA_character_)
  # A dictionary's values and a stream's batches, each answered as the plain array is.
  x <- c("111.444.777-35", "111.444.777-36", NA, "111.444.777-35")
  want <- c("111.444.777-35", NA, NA, "111.444.777-35")
  dictionary <- nanoarrow::as_nanoarrow_array(factor(x))
  expect_identical(nanoarrow::convert_array(doc_formatar(dictionary, apenas_validos = TRUE),
                                            character()), want)
  stream <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array(data.frame(cpf = x)),
                                               nanoarrow::as_nanoarrow_array(data.frame(cpf = x))))
  expect_identical(as.data.frame(doc_normalizar(stream, apenas_validos = TRUE))$cpf,
                   rep(doc_normalizar(want), 2L))
  expect_identical(doc_formatar(c(a = 11222333000181, b = 11222333000182), "cnpj",
                                apenas_validos = TRUE),
                   c(a = "11.222.333/0001-81", b = NA))
  expect_identical(doc_normalizar(bit64::as.integer64(c("11144477735", "11144477736")),
                                  apenas_validos = TRUE),
                   c("11144477735", NA))
})

test_that("apenas_validos on an Inscrição Estadual reads each value with its uf", {
  x <- c("110042490114", "P011004243002", "0623079040081", "110042490115", "1")
  uf <- c("SP", "SP", "MG", "SP", "SP")
  want <- c("110.042.490.114", "P-01100424.3/002", "062.307.904/0081", NA, NA)
  expect_identical(doc_formatar(x, "ie", uf = uf, apenas_validos = TRUE), want)
  arrow <- doc_formatar(nanoarrow::as_nanoarrow_array(x), "ie", uf = uf, apenas_validos = TRUE)
  expect_identical(nanoarrow::convert_array(arrow, character()), want)
  expect_identical(doc_normalizar(x, "ie", uf = uf, apenas_validos = TRUE),
                   c(doc_normalizar(x[1:3], "ie", uf = uf[1:3]), NA, NA))
  expect_identical(doc_formatar("1", "ie", uf = "SP", apenas_validos = TRUE), NA_character_)
})

test_that("apenas_validos is checked like the other flags", {
  expect_error(doc_formatar("1", apenas_validos = NA), class = "quintarel_error_apenas_validos")
  expect_error(doc_normalizar("1", apenas_validos = "sim"),
               class = "quintarel_error_apenas_validos")
})
