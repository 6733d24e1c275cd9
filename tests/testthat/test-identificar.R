todos <- names(full_size)

identified <- data.frame(
  x = c("111.444.777-35", "11144477735", "11.222.333/0001-81", "a1.b2c.3d4/0001-93",
        "111.444.777-36", "11222333000191", "", NA,
        # Eleven digits may be a CPF, or a CNPJ read with leading zeros;
        # fourteen digits, leading zeros and all, are too many for a CPF.
        "00000000191", "00000000000191"),
  cpf_first = c("cpf", "cpf", "cnpj", "cnpj", NA, NA, NA, NA, "cpf", "cnpj"),
  cnpj_first = c("cpf", "cpf", "cnpj", "cnpj", NA, NA, NA, NA, "cnpj", "cnpj")
)

test_that("a CPF/CNPJ column: each value gets the first kind it is valid under", {
  expect_identical(doc_identificar(identified$x), identified$cpf_first)
  expect_identical(doc_identificar(identified$x, c("cnpj", "cpf")), identified$cnpj_first)
})

test_that("when a value is valid under several kinds, the order of `tipos` decides", {
  both <- c("836.151.594-11", "83615159411")
  expect_true(all(doc_validar(both, "cpf") & doc_validar(both, "pis")))
  expect_identical(doc_identificar(both, c("cpf", "pis")), c("cpf", "cpf"))
  expect_identical(doc_identificar(both, c("pis", "cpf")), c("pis", "pis"))
  # A number that lost its zeros is read at each kind's size.
  expect_identical(doc_identificar(191), "cpf")
  expect_identical(doc_identificar(191, c("cnpj", "cpf")), "cnpj")
  expect_identical(doc_identificar(both, "cnpj"), c(NA_character_, NA_character_))
})

test_that("a generated document is named after its kind when that kind comes first", {
  set.seed(41)
  for (k in todos) {
    x <- doc_gerar(300, k)
    expect_identical(doc_identificar(x, c(k, setdiff(todos, k))), rep(k, 300), label = k)
  }
  alnum <- doc_gerar(300, "cnpj", alfanumerico = TRUE)
  expect_identical(doc_identificar(alnum, c("cnpj", "cpf")), rep("cnpj", 300))
})

test_that("the kind given is valid and no kind before it in `tipos` is", {
  set.seed(42)
  numeric <- unlist(lapply(todos, function(k) doc_gerar(100, k)))
  x <- c(numeric, doc_gerar(100, "cnpj", alfanumerico = TRUE), NA, "",
         with_other_digit(sample(numeric, 100), 11L))
  for (i in 1:5) {
    tipos <- sample(todos, sample.int(5L, 1L))
    got <- doc_identificar(x, toupper(tipos))
    valid <- vapply(tipos, function(k) doc_validar(x, k), logical(length(x)))
    first <- apply(valid, 1L, function(v) if (any(v)) tipos[which(v)[1L]] else NA_character_)
    expect_identical(got, first, label = paste(tipos, collapse = " "))
  }
})

test_that("every input form gives the same kinds; names are kept", {
  docs <- c(cpf = "11144477735", cnpj = "11222333000181", no = "11144477736")
  expected <- c(cpf = "cpf", cnpj = "cnpj", no = NA)
  expect_identical(doc_identificar(docs), expected)
  expect_identical(doc_identificar(factor(docs)), expected)
  expect_identical(doc_identificar(as.double(docs)), unname(expected))
  expect_identical(doc_identificar(bit64::as.integer64(docs)), unname(expected))
  expect_identical(doc_identificar(c(a = 191L)), c(a = "cpf"))
  expect_identical(doc_identificar(matrix(docs[1:2], 1)), c("cpf", "cnpj"))
  expect_identical(doc_identificar(NA), NA_character_)
  expect_identical(doc_identificar(character(0)), character(0))
  expect_identical(doc_identificar(numeric(0), "pis"), character(0))
})

test_that("Arrow arrays and streams, read once per kind, give the answers of R values", {
  x <- c(identified$x, "83615159411")
  expected <- doc_identificar(x, c("pis", "cnpj", "cpf"))
  array <- nanoarrow::as_nanoarrow_array(x)
  halves <- list(nanoarrow::as_nanoarrow_array(x[1:5]), nanoarrow::as_nanoarrow_array(x[-(1:5)]))
  expect_identical(doc_identificar(array, c("pis", "cnpj", "cpf")), expected)
  expect_identical(doc_identificar(nanoarrow::basic_array_stream(halves), c("pis", "cnpj", "cpf")),
                   expected)
  expect_identical(doc_identificar(nanoarrow::as_nanoarrow_array(c(11144477735, 191))),
                   c("cpf", "cpf"))
  bad <- quote(doc_identificar(nanoarrow::as_nanoarrow_array(c(TRUE, FALSE))))
  err <- expect_error(eval(bad), class = "quintarel_error_arrow_type")
  expect_identical(conditionCall(err), bad)
})

test_that("`tipos` is read in any case, and a kind named twice counts once", {
  expect_identical(doc_identificar("11144477735", c("PIS", "Cpf", "pis")), "cpf")
  expect_identical(doc_identificar("83615159411", c("PIS", "cpf", "Pis")), "pis")
})

test_that("arguments are checked, and errors point at the user's call", {
  bad <- list("rg", NA, NA_character_, character(0), NULL, 1, c("cpf", "rg"), c("cpf", NA),
              "", list("cpf"))
  for (tipos in bad) {
    expect_error(doc_identificar("11144477735", tipos), class = "quintarel_error_tipos",
                 label = deparse(tipos))
  }
  err <- expect_error(doc_identificar(list(1)), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_identificar(list(1))))
  err <- expect_error(doc_identificar("1", "rg"), class = "quintarel_error")
  expect_identical(conditionCall(err), quote(doc_identificar("1", "rg")))
})

test_that("error messages", {
  expect_snapshot(error = TRUE, {
    doc_identificar("11144477735", tipos = c("cpf", "rg"))
    doc_identificar(TRUE)
  })
})
