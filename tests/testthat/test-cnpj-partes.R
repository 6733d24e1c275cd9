split_cases <- data.frame(
  x = c("11.222.333/0001-81", "a1.b2c.3d4/0001-93", "11222333000262", "ABCDEFGH000195",
        "00000000000191", "11222333000191", "11222333", "", NA),
  basico = c("11222333", "A1B2C3D4", "11222333", "ABCDEFGH", "00000000", NA, NA, NA, NA),
  ordem = c("0001", "0001", "0002", "0001", "0001", NA, NA, NA, NA),
  dv = c("81", "93", "62", "95", "91", NA, NA, NA, NA),
  matriz = c(TRUE, TRUE, FALSE, TRUE, TRUE, NA, NA, NA, NA)
)

test_that("a CNPJ splits into root, establishment and check digits; NA rows for the rest", {
  got <- doc_cnpj_partes(split_cases$x)
  expect_identical(got, split_cases[c("basico", "ordem", "dv", "matriz")])
  expect_identical(doc_cnpj_partes(factor(split_cases$x)), got)
})

test_that("numbers get back their leading zeros; rows are numbered, names dropped", {
  expected <- data.frame(basico = c("00000000", "11222333"), ordem = "0001",
                         dv = c("91", "81"), matriz = TRUE)
  expect_identical(doc_cnpj_partes(c(a = 191, b = 11222333000181)), expected)
  expect_identical(doc_cnpj_partes(bit64::as.integer64(c(191, 11222333000181))), expected)
  expect_identical(doc_cnpj_partes(191L), expected[1, ])
  empty <- doc_cnpj_partes(character(0))
  expect_identical(empty, split_cases[0, c("basico", "ordem", "dv", "matriz")])
  expect_identical(.row_names_info(empty), 0L)
})

join_cases <- data.frame(
  basico = c("11222333", "11.222.333", "a1b2c3d4", "ABCDEFGH", "191", "00000191", "0",
             "11222333", "123456789", "11222333", "", NA, "00000000", "11222333"),
  ordem = c("0001", "1", "0001", "0001", "1", "0001", "1",
            "0002", "0001", "00001", "0001", "0001", "0000", NA),
  expected = c("11222333000181", "11222333000181", "A1B2C3D4000193", "ABCDEFGH000195",
               "00000191000191", "00000191000191", "00000000000191",
               "11222333000262", NA, NA, NA, NA, NA, NA)
)

check_cases <- data.frame(
  basico = c("11222333", "11222333", "11222333", "11222333", "0", "abcdefgh", "11222333"),
  ordem = c("0001", "0001", "0001", "0001", "1", "1", "0001"),
  dv = c("81", "82", "8A", "810", "91", "95", NA),
  expected = c("11222333000181", NA, NA, NA, "00000000000191", "ABCDEFGH000195", NA)
)

test_that("the parts make the canonical CNPJ; given check digits are checked", {
  expect_identical(doc_cnpj_juntar(join_cases$basico, join_cases$ordem), join_cases$expected)
  expect_identical(doc_cnpj_juntar(check_cases$basico, check_cases$ordem, check_cases$dv),
                   check_cases$expected)
})

test_that("numbers are parts that lost their leading zeros", {
  expected <- c("11222333000181", "00000191000191", "00000000000191")
  for (num in list(as.double, as.integer, bit64::as.integer64)) {
    got <- doc_cnpj_juntar(num(c(11222333, 191, 0)), num(1), num(c(81, 91, 91)))
    expect_identical(got, expected)
    expect_identical(doc_cnpj_juntar(num(c(11222333, 191, 0)), num(1)), expected)
  }
  expect_identical(doc_cnpj_juntar(191, "0001", factor("91")), "00000191000191")
  expect_identical(doc_cnpj_juntar(c(1.5, -191, 123456789), 1), rep(NA_character_, 3))
  expect_identical(doc_cnpj_juntar(11222333, 10001), NA_character_)
})

test_that("the parts of a valid CNPJ join back to its canonical form", {
  set.seed(61)
  docs <- c(doc_gerar(300, "cnpj"), doc_gerar(300, "cnpj", alfanumerico = TRUE),
            valid_documents("cnpj", 50, zeros = 6L))
  canonical <- doc_normalizar(docs, "cnpj")
  for (form in list(docs, doc_formatar(docs, "cnpj"), tolower(docs))) {
    partes <- doc_cnpj_partes(form)
    expect_identical(doc_cnpj_juntar(partes), canonical)
    expect_identical(doc_cnpj_juntar(partes[c("basico", "ordem")]), canonical)
    expect_identical(partes$matriz, partes$ordem == "0001")
  }
  numeric <- doc_cnpj_partes(docs[c(1:300, 601:650)])
  expect_identical(
    doc_cnpj_juntar(as.numeric(numeric$basico), as.numeric(numeric$ordem),
                    as.numeric(numeric$dv)),
    canonical[c(1:300, 601:650)]
  )
  wrong <- doc_cnpj_partes(docs)
  wrong$dv <- sprintf("%02d", (as.integer(wrong$dv) + sample.int(99, length(docs), TRUE)) %% 100)
  expect_identical(doc_cnpj_juntar(wrong), rep(NA_character_, length(docs)))
})

test_that("Arrow input splits and joins like the same R values", {
  stream <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array(split_cases$x)))
  expect_identical(from_arrow(doc_cnpj_partes(stream)),
                   split_cases[c("basico", "ordem", "dv", "matriz")])
  got <- doc_cnpj_juntar(nanoarrow::as_nanoarrow_array(check_cases$basico),
                         nanoarrow::as_nanoarrow_array(check_cases$ordem),
                         nanoarrow::as_nanoarrow_array(check_cases$dv))
  expect_identical(from_arrow(got), check_cases$expected)
  expect_identical(from_arrow(doc_cnpj_juntar(nanoarrow::as_nanoarrow_array(c(11222333L, 0L)),
                                              1L)),
                   c("11222333000181", "00000000000191"))
})

test_that("a part of length 1 is recycled; names of `basico` are kept", {
  expect_identical(doc_cnpj_juntar(c(a = "11222333", b = "0"), "0001"),
                   c(a = "11222333000181", b = "00000000000191"))
  expect_identical(doc_cnpj_juntar("11222333", c(1, 2)), c("11222333000181", "11222333000262"))
  expect_identical(doc_cnpj_juntar(c(x = "11222333"), c(1, 2)),
                   c("11222333000181", "11222333000262"))
  expect_identical(doc_cnpj_juntar(character(0), "0001"), character(0))
  expect_identical(doc_cnpj_juntar("11222333", "0001", character(0)), character(0))
  expect_identical(doc_cnpj_juntar(c("11222333", "0"), 1, 81), c("11222333000181", NA))
  expect_identical(doc_cnpj_juntar(NA, NA), NA_character_)
})

test_that("arguments are checked, with a class for each, at the user's call", {
  err <- expect_error(doc_cnpj_juntar(list("11222333"), "0001"), class = "quintarel_error_basico")
  expect_identical(conditionCall(err), quote(doc_cnpj_juntar(list("11222333"), "0001")))
  expect_error(doc_cnpj_juntar("11222333", Sys.Date()), class = "quintarel_error_ordem")
  expect_error(doc_cnpj_juntar("11222333", "0001", TRUE), class = "quintarel_error_dv")
  expect_error(doc_cnpj_juntar("11222333"), class = "quintarel_error_ordem")
  expect_error(doc_cnpj_juntar(c("1", "2"), c("1", "2", "3")), class = "quintarel_error_ordem")
  expect_error(doc_cnpj_juntar("1", c("1", "2"), character(0)), class = "quintarel_error_dv")
  partes <- doc_cnpj_partes("11222333000181")
  expect_error(doc_cnpj_juntar(partes, "0001"), class = "quintarel_error_ordem")
  expect_error(doc_cnpj_juntar(partes, dv = "81"), class = "quintarel_error_dv")
  expect_error(doc_cnpj_juntar(partes["basico"]), class = "quintarel_error_basico")
  err <- expect_error(doc_cnpj_partes(list(1)), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_cnpj_partes(list(1))))
})

test_that("error messages", {
  expect_snapshot(error = TRUE, {
    doc_cnpj_juntar(list("11222333"), "0001")
    doc_cnpj_juntar("11222333")
    doc_cnpj_juntar(c("1", "2"), c("1", "2", "3"))
    doc_cnpj_juntar(doc_cnpj_partes("11222333000181"), "0001")
    doc_cnpj_juntar(data.frame(cnpj_basico = "11222333"))
  })
})

test_that("a NULL root or establishment is refused, naming it", {
  expect_error(doc_cnpj_juntar("11222333", NULL), class = "quintarel_error_ordem")
  expect_error(doc_cnpj_juntar(NULL, "0001"), class = "quintarel_error_basico")
  expect_snapshot(error = TRUE, doc_cnpj_juntar("11222333", NULL))
})

test_that("a part is read like a text of the parts, letters kept, masks refused", {
  expect_identical(doc_cnpj_juntar(c("a1b2c3d4", "ABCDEFGH", "1122****"), "0001"),
                   c("A1B2C3D4000193", "ABCDEFGH000195", NA))
})
