# A valid CPF for each ninth digit, 0 to 9, and the states of its region.
regions <- data.frame(
  x = c("123.456.780-62", "123.456.781-43", "123.456.782-24", "123.456.783-05",
        "123.456.784-96", "123.456.785-77", "123.456.786-58", "123.456.787-39",
        "123.456.788-10", "123.456.789-09"),
  expected = c("RS", "DF/GO/MS/MT/TO", "AC/AM/AP/PA/RO/RR", "CE/MA/PI", "AL/PB/PE/RN",
               "BA/SE", "MG", "ES/RJ", "SP", "PR/SC")
)

test_that("the ninth digit of a CPF names its fiscal region", {
  expect_true(all(doc_validar(regions$x)))
  expect_identical(doc_regiao_fiscal(regions$x), regions$expected)
})

test_that("every input form gives the same region; names are kept", {
  x <- c(a = "01234567032", b = "12345678810")
  expected <- c(a = "RS", b = "SP")
  expect_identical(doc_regiao_fiscal(x), expected)
  expect_identical(doc_regiao_fiscal(factor(x)), expected)
  expect_identical(doc_regiao_fiscal(c(a = 1234567032, b = 12345678810)), expected)
  expect_identical(doc_regiao_fiscal(bit64::as.integer64(unname(x))), unname(expected))
  expect_identical(doc_regiao_fiscal(c(z = 191L)), c(z = "DF/GO/MS/MT/TO"))
})

test_that("Arrow arrays and streams give the regions of the same R values", {
  x <- c(regions$x, "123.456.788-11", NA)
  expected <- c(regions$expected, NA, NA)
  expect_identical(doc_regiao_fiscal(nanoarrow::as_nanoarrow_array(x)), expected)
  stream <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array(x)))
  expect_identical(doc_regiao_fiscal(stream), expected)
})

test_that("a value that is not a valid CPF has no region", {
  x <- c("123.456.788-11", "1234567881", "123456788100", "", NA, "12345678X10")
  expect_identical(doc_regiao_fiscal(x), rep(NA_character_, length(x)))
  expect_identical(doc_regiao_fiscal(c(-1, 1.5, NaN)), rep(NA_character_, 3))
  expect_identical(doc_regiao_fiscal(NA), NA_character_)
  expect_identical(doc_regiao_fiscal(character(0)), character(0))
})

test_that("`x` is checked, and the error points at the user's call", {
  err <- expect_error(doc_regiao_fiscal(list("11144477735")), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_regiao_fiscal(list("11144477735"))))
})

# A record batch of two columns, an id and the values `v`.
batch_of <- function(v) {
  n <- length(v)
  schema <- nanoarrow::na_struct(list(id = nanoarrow::na_int32(), v = nanoarrow::na_string()))
  nanoarrow::nanoarrow_array_modify(nanoarrow::nanoarrow_array_init(schema), list(
    length = n, null_count = 0,
    children = list(id = nanoarrow::as_nanoarrow_array(seq_len(n)),
                    v = nanoarrow::as_nanoarrow_array(v))
  ))
}

test_that("doc_uf_titulo() reads the column `coluna` of a record batch, checked as elsewhere", {
  x <- c("1023 8501 06 71", "905929810116", "102385010672", NA)
  want <- doc_uf_titulo(x)
  expect_identical(want, c("PR", "SP", NA, NA))
  expect_identical(doc_uf_titulo(batch_of(x), coluna = "v"), want)
  expect_identical(doc_uf_titulo(nanoarrow::as_nanoarrow_vctr(batch_of(x)), coluna = "v"), want)
  # The same checks and errors as doc_regiao_fiscal(), pointing at the user's call.
  wrong <- list(
    list(x = batch_of(x), coluna = "w"),
    list(x = batch_of(x), coluna = c("v", "id")),
    list(x = x, coluna = "v")
  )
  for (a in wrong) {
    e1 <- tryCatch(doc_uf_titulo(a$x, coluna = a$coluna), error = identity)
    e2 <- tryCatch(doc_regiao_fiscal(a$x, coluna = a$coluna), error = identity)
    expect_identical(class(e1), class(e2))
    expect_identical(conditionMessage(e1), conditionMessage(e2))
    expect_identical(conditionCall(e1)[[1L]], quote(doc_uf_titulo))
  }
})

test_that("region, state, CNPJ join and Pix type are one for R and Arrow, in any locale", {
  here <- reading_answers()
  expect_identical(here$differ, character(0))
  # The R answers are those of the values without their NUL bytes.
  nul <- bytes_array(c("123.456.78\u00018-10", "***.444.\u0001777-**"))
  expect_identical(doc_regiao_fiscal(nul), c("SP", "ES/RJ"))
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind",
          "under valgrind the child draws other numbers")
  # The C locale in a session of its own: the locale is read when R starts.
  child <- c_locale_answers(c("helper-arrow.R", "helper-arrow-r.R", "helper-arrow-out.R",
                              "helper-motor.R", "helper-regiao.R"), "reading_answers")
  expect_identical(child$status, 0L)
  there <- child$answers
  expect_identical(there$differ, character(0))
  expect_identical(there$answers, here$answers)
})
