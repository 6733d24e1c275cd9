# Inscrição Estadual: every state's vectors, the readings chosen where the
# sources disagree, and the state argument.

ie <- utils::read.delim(test_path("fixtures", "ie-vectors.tsv"), colClasses = "character")

test_that("every state's vectors get their verdict, by one state and by a state column", {
  for (s in unique(ie$uf)) {
    rows <- ie[ie$uf == s, ]
    expect_identical(doc_validar(rows$value, "ie", uf = tolower(s)), as.logical(rows$valid),
                     label = s)
  }
  expect_identical(doc_validar(ie$value, "IE", uf = ie$uf), as.logical(ie$valid))
  expect_length(unique(ie$uf), 27L)
})

test_that("the disputed readings are the documented ones", {
  chosen <- data.frame(
    uf = c("GO", "GO", "GO", "GO", "MS", "DF", "AL", "AM", "PE", "MT"),
    x = c("209935634", "298175606", "110944021", "101056321", "503521418", "0844622240830",
          "241708206", "000000000", "18637302613755", "130000019"),
    valid = c(TRUE, TRUE, FALSE, TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, TRUE)
  )
  expect_identical(doc_validar(chosen$x, "ie", uf = chosen$uf), chosen$valid)
})

test_that("status codes: which check failed, and what is no document", {
  cases <- data.frame(
    uf = c("SP", "SP", "SP", "SP", "SP", "MG", "MG", "BA", "BA", "RJ", "AC", "SP"),
    x = c("110.042.490.114", "110.042.491.114", "110.042.490.115", "P-01100424.3/002",
          "P-01100424.3/999", "062.307.904/0081", "062.307.904/0091", "1234567-48",
          "1234567-58", "99.999.99-4", "02.004.823/001-12", "P-01100424.4/002"),
    status = c(0L, 1L, 2L, 0L, 0L, 0L, 1L, 0L, 2L, 1L, 3L, 1L)
  )
  got <- doc_diagnosticar(cases$x, "ie", uf = cases$uf)
  expect_identical(got$erros, cases$status)
  expect_identical(got$dado, cases$x)
})

test_that("an unknown or missing state: an error alone, no document in a column", {
  expect_error(doc_validar("110042490114", "ie"), class = "quintarel_error_uf")
  expect_error(doc_validar("110042490114", "ie", uf = "XX"), class = "quintarel_error_uf")
  expect_error(doc_validar(c("1", "2", "3"), "ie", uf = c("SP", "MG")),
               class = "quintarel_error_uf")
  expect_error(doc_validar("11144477735", "cpf", uf = "SP"), class = "quintarel_error_uf")
  x <- c(a = "110.042.490.114", b = "110.042.490.114", c = "062.307.904/0081")
  expect_identical(doc_validar(x, "ie", uf = c("SP", NA, "xx")), c(a = TRUE, b = FALSE, c = FALSE))
  expect_identical(doc_diagnosticar(x, "ie", uf = c("SP", NA, "MG"))$erros, c(0L, 3L, 0L))
  expect_identical(doc_formatar(x, "ie", uf = factor(c("SP", NA, "MG"))),
                   c(a = "110.042.490.114", b = NA, c = "062.307.904/0081"))
  expect_snapshot(doc_validar("1", "ie", uf = "XX"), error = TRUE)
})

test_that("completed and generated numbers validate and keep their form", {
  set.seed(27)
  for (s in unique(ie$uf)) {
    g <- doc_gerar(40, "ie", uf = s)
    f <- doc_gerar(40, "ie", uf = s, formatado = TRUE)
    expect_true(all(doc_validar(c(g, f), "ie", uf = s)), label = s)
    expect_identical(doc_normalizar(doc_formatar(g, "ie", uf = s), "ie", uf = s), g, label = s)
    expect_identical(doc_completar(g, "ie", uf = s), g, label = s)
    n <- as.numeric(g)
    expect_identical(doc_validar(n, "ie", uf = s), rep(TRUE, 40L), label = s)
  }
  expect_identical(doc_completar(c("1100424911", "06230790400", "1234567", NA), "ie",
                                 uf = c("SP", "MG", "BA", "SP")),
                   c("110042490114", "0623079040081", "123456748", NA))
  expect_identical(doc_normalizar(c("P-01100424.3/002", "110.042.490.114"), "ie", uf = "SP"),
                   c("P011004243002", "110042490114"))
})

test_that("a changed check digit never validates, in any state", {
  set.seed(9)
  for (s in unique(ie$uf)) {
    g <- doc_gerar(100, "ie", uf = s)
    last <- nchar(g)
    d <- (as.integer(substr(g, last, last)) + sample.int(9L, 100L, TRUE)) %% 10L
    expect_false(any(doc_validar(paste0(substr(g, 1L, last - 1L), d), "ie", uf = s)),
                 label = s)
  }
})

test_that("by a state column, threads and Arrow give what one state at a time gives", {
  set.seed(4)
  states <- sample(unique(ie$uf), 30000, replace = TRUE)
  x <- vapply(split(seq_along(states), states), length, 1L)
  values <- character(length(states))
  for (s in names(x)) values[states == s] <- doc_gerar(x[[s]], "ie", uf = s)
  values[sample.int(30000, 3000)] <- "12345678"
  want <- with_threads(1, doc_diagnosticar(values, "ie", uf = states))
  expect_identical(with_threads(4, doc_diagnosticar(values, "ie", uf = states)), want)
  expect_identical(doc_validar(nanoarrow::as_nanoarrow_array(values), "ie", uf = states),
                   want$resultado)
  for (s in c("SP", "BA")) {
    expect_identical(doc_validar(values[states == s], "ie", uf = s),
                     want$resultado[states == s])
  }
})
