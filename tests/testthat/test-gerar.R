kinds <- data.frame(
  tipo = c("cpf", "cnpj", "pis", "cei", "cns"),
  size = c(11L, 14L, 11L, 12L, 15L),
  mask = c("^\\d{3}\\.\\d{3}\\.\\d{3}-\\d{2}$", "^\\d{2}\\.\\d{3}\\.\\d{3}/\\d{4}-\\d{2}$",
           "^\\d{3}\\.\\d{5}\\.\\d{2}-\\d$", "^\\d{2}\\.\\d{3}\\.\\d{5}/\\d{2}$",
           "^\\d{3} \\d{4} \\d{4} \\d{4}$")
)

test_that("every generated document is valid, bare and of the kind's size", {
  set.seed(31)
  for (i in seq_len(nrow(kinds))) {
    k <- kinds$tipo[i]
    x <- doc_gerar(2000, k)
    expect_type(x, "character")
    expect_length(x, 2000L)
    expect_null(names(x))
    expect_true(all(doc_validar(x, k)), info = k)
    expect_true(all(grepl(sprintf("^[0-9]{%d}$", kinds$size[i]), x)), info = k)
    expect_gt(length(unique(x)), 1990L)
  }
})

test_that("formatado = TRUE writes the kind's mask of valid documents", {
  set.seed(32)
  for (i in seq_len(nrow(kinds))) {
    k <- kinds$tipo[i]
    x <- doc_gerar(200, k, formatado = TRUE)
    expect_true(all(grepl(kinds$mask[i], x, perl = TRUE)), info = k)
    expect_true(all(doc_validar(x, k)), info = k)
  }
})

test_that("leading zeros are kept, and every base digit varies", {
  set.seed(33)
  x <- doc_gerar(5000, "cpf")
  expect_true(any(startsWith(x, "0")))
  digits <- do.call(rbind, strsplit(x, ""))
  for (j in 1:9) expect_setequal(digits[, j], as.character(0:9))
})

test_that("set.seed() reproduces the draw", {
  for (k in kinds$tipo) {
    set.seed(34)
    first <- doc_gerar(20, k)
    set.seed(34)
    expect_identical(doc_gerar(20, k), first, info = k)
    expect_false(identical(doc_gerar(20, k), first), info = k)
  }
  set.seed(35)
  first <- doc_gerar(20, "cnpj", formatado = TRUE, alfanumerico = TRUE)
  set.seed(35)
  expect_identical(doc_gerar(20, "cnpj", formatado = TRUE, alfanumerico = TRUE), first)
})

test_that("a CNS is definitive: its first digit is 1 or 2", {
  set.seed(36)
  x <- doc_gerar(2000, "cns")
  expect_setequal(substr(x, 1, 1), c("1", "2"))
  expect_identical(substr(x, 12, 13), rep("00", 2000))
})

test_that("an alphanumeric CNPJ has letters in its base and digits in its check", {
  set.seed(37)
  x <- doc_gerar(2000, "cnpj", alfanumerico = TRUE)
  expect_true(all(doc_validar(x, "cnpj")))
  expect_true(all(grepl("^[0-9A-Z]{12}[0-9]{2}$", x)))
  expect_true(all(grepl("[A-Z]", substr(x, 1, 12))))
  expect_setequal(unlist(strsplit(substr(x, 1, 12), "")), c(0:9, LETTERS))
  masked <- doc_gerar(5, "cnpj", formatado = TRUE, alfanumerico = TRUE)
  expect_true(all(grepl("^\\w{2}\\.\\w{3}\\.\\w{3}/\\w{4}-\\d{2}$", masked, perl = TRUE)))
})

test_that("draws that validation rejects or that lack a letter are drawn again", {
  # A fake draw that first gives the bases of all-equal numbers and of an
  # alphanumeric base without a letter, then a good base.
  fake <- function(first, then) {
    calls <- 0L
    function(n, tipo) {
      calls <<- calls + 1L
      if (calls == 1L) first[seq_len(n)] else rep(then, n)
    }
  }
  got <- quintarel:::draw_valid(3, "cpf", fake(c(111111111, 0, 123456789), 111444777),
                                letters = FALSE)
  expect_identical(got, c(11144477735, 11144477735, 12345678909))
  got <- quintarel:::draw_valid(2, "cnpj", fake(c("112223330001", "A1B2C3D40001"),
                                                "AB2223330001"), letters = TRUE)
  expect_identical(got[2], "A1B2C3D4000193")
  expect_match(got[1], "^AB2223330001[0-9]{2}$")
})

test_that("n = 0 gives an empty vector; n may be a double or an integer", {
  expect_identical(doc_gerar(0), character(0))
  expect_identical(doc_gerar(0L, "cns", formatado = TRUE), character(0))
  expect_length(doc_gerar(3L, "pis"), 3L)
  expect_length(doc_gerar(2, "CEI"), 2L)
})

test_that("n = 0 with arrow = TRUE is an empty string array for every kind", {
  for (tipo in setdiff(reference_kinds$name, "ie")) {
    for (formatado in c(FALSE, TRUE)) {
      a <- doc_gerar(0, tipo, formatado = formatado, arrow = TRUE)
      expect_s3_class(a, "nanoarrow_array")
      expect_identical(nanoarrow::convert_array(a), character(0), label = tipo)
    }
  }
})

test_that("arguments are checked, with a class for each", {
  for (n in list(-1, 1.5, NA, NaN, Inf, c(1, 2), "3", numeric(0), TRUE)) {
    expect_error(doc_gerar(n), class = "quintarel_error_n")
  }
  for (flag in list(NA, "TRUE", 1, c(TRUE, FALSE), logical(0))) {
    expect_error(doc_gerar(1, formatado = flag), class = "quintarel_error_formatado")
    expect_error(doc_gerar(1, "cnpj", alfanumerico = flag),
                 class = "quintarel_error_alfanumerico")
  }
  for (k in c("cpf", "pis", "cei", "cns")) {
    expect_error(doc_gerar(1, k, alfanumerico = TRUE), class = "quintarel_error_alfanumerico")
  }
  expect_error(doc_gerar(1, "rg"), class = "quintarel_error_tipo")
  expect_error(doc_gerar(-1), class = "quintarel_error")
})

test_that("error messages", {
  expect_snapshot(error = TRUE, cran = TRUE, {
    doc_gerar(-1)
    doc_gerar(2, formatado = NA)
    doc_gerar(2, "cpf", alfanumerico = TRUE)
    doc_gerar(2, "rg")
  })
})

states <- c("AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO")

test_that("a CPF drawn for a state belongs to a region that holds it", {
  set.seed(38)
  for (u in states) {
    x <- doc_gerar(50, "cpf", uf = if (u == "SC") "sc" else u)
    expect_true(all(doc_validar(x)), label = u)
    regions <- strsplit(doc_regiao_fiscal(x), "/", fixed = TRUE)
    expect_true(all(vapply(regions, function(r) u %in% r, logical(1))), label = u)
  }
  x <- doc_gerar(5000, uf = "DF", formatado = TRUE)
  expect_true(all(grepl("^\\d{3}\\.\\d{3}\\.\\d{2}1-\\d{2}$", x, perl = TRUE)))
  digits <- do.call(rbind, strsplit(doc_normalizar(x), ""))
  for (j in 1:8) expect_setequal(digits[, j], as.character(0:9))
})

test_that("uf = NULL draws what a call without it draws; a draw by state is reproducible", {
  set.seed(39)
  first <- doc_gerar(50)
  set.seed(39)
  expect_identical(doc_gerar(50, uf = NULL), first)
  set.seed(40)
  first <- doc_gerar(50, uf = "MG")
  set.seed(40)
  expect_identical(doc_gerar(50, "cpf", uf = "mg"), first)
  expect_identical(doc_gerar(0, uf = "SP"), character(0))
})

test_that("`uf` must be a state, and only a CPF has one", {
  for (uf in list("XX", "S\u00e3o Paulo", "S", "SPP", "", NA, NA_character_, c("SP", "RJ"),
                  character(0), 35, TRUE)) {
    expect_error(doc_gerar(1, uf = uf), class = "quintarel_error_uf", label = deparse(uf))
  }
  for (k in c("cnpj", "pis", "cei", "cns")) {
    expect_error(doc_gerar(1, k, uf = "SP"), class = "quintarel_error_uf")
  }
  err <- expect_error(doc_gerar(1, uf = "XX"), class = "quintarel_error")
  expect_identical(conditionCall(err), quote(doc_gerar(1, uf = "XX")))
})

test_that("error messages for `uf`", {
  expect_snapshot(error = TRUE, cran = TRUE, {
    doc_gerar(2, uf = "XX")
    doc_gerar(2, "pis", uf = "SP")
  })
})
