# The published mask of each kind, written out: `*` a hidden position, `#` a
# kept one, anything else a separator.
modelo_publicado <- c(
  cpf = "***.###.###-**", pis = "***.#####.##-*", cei = "**.###.#####/**",
  cns = "*** #### #### ****"
)

# `doc` written in `modelo`, its hidden positions as asterisks.
publicar <- function(doc, modelo) {
  vapply(doc, function(d) {
    m <- strsplit(modelo, "")[[1]]
    slot <- m %in% c("#", "*")
    kept <- m == "#"
    m[kept] <- strsplit(d, "")[[1]][kept[slot]]
    paste(m, collapse = "")
  }, character(1), USE.NAMES = FALSE)
}

masked <- data.frame(
  tipo = c(rep("cpf", 15), "pis", "pis", "pis", "cei", "cei", "cns", "cns", "cns"),
  x = c(
    "111.444.777-35", "11144477735", " 111 444 777 35 ", "1234567890",
    "***.444.777-**", "***444777**",
    "111.444.777-36", "***.444.777-*", "***.444.777-***", "***.444777-**", "xxx.444.777-xx",
    " ***.444.777-**", "***.444.777-**\n", "", NA,
    "120.30405.06-1", "***.30405.06-*", "***3040506*",
    "111222333443", "**12223334**",
    "100 0000 0000 0007", "***00000000****", "*** 0000 0000 ***"
  ),
  expected = c(
    "***.444.777-**", "***.444.777-**", "***.444.777-**", "***.345.678-**",
    "***.444.777-**", "***.444.777-**",
    NA, NA, NA, NA, NA, NA, NA, NA, NA,
    "***.30405.06-*", "***.30405.06-*", "***.30405.06-*",
    "**.122.23334/**", "**.122.23334/**",
    "*** 0000 0000 ****", "*** 0000 0000 ****", NA
  )
)

test_that("full values are masked, masked values kept, anything else is NA", {
  got <- mapply(doc_anonimizar, masked$x, masked$tipo, USE.NAMES = FALSE)
  expect_identical(got, masked$expected)
})

# Texts whose digits, read as a short document, would be valid:
# "00000444740" is a valid CPF and "00000444774" a valid PIS. Neither text
# validates, since a mask character makes it no document; a CPF's mask is
# no PIS mask.
short_valid <- data.frame(
  tipo = c("cpf", "cpf", "cpf", "pis"),
  x = c("***.444.740-**", "***.444.740-*", "***.444.774-**", "***.444.774-**"),
  expected = c("***.444.740-**", NA, "***.444.774-**", NA),
  validated_as = c("cpf", "cpf", "pis", "pis")
)

test_that("a text with asterisks is read as a mask only, even when its digits validate", {
  expect_true(all(mapply(doc_validar, gsub("*", "", short_valid$x, fixed = TRUE),
                         short_valid$validated_as)))
  expect_false(any(mapply(doc_validar, short_valid$x, short_valid$validated_as)))
  got <- mapply(doc_anonimizar, short_valid$x, short_valid$tipo, USE.NAMES = FALSE)
  expect_identical(got, short_valid$expected)
})

test_that("a masked value equals the mask of its full value, in every form", {
  set.seed(51)
  for (k in names(modelo_publicado)) {
    # Leading zeros that numbers lose; a CNS starts with 1, 2, 7, 8 or 9.
    extra <- if (k == "cns") valid_documents(k, 20, form = "provisional") else
      valid_documents(k, 20, zeros = 3L)
    docs <- c(doc_gerar(200, k), extra)
    expected <- publicar(docs, modelo_publicado[[k]])
    forms <- list(docs, doc_formatar(docs, k), factor(docs), as.double(docs),
                  bit64::as.integer64(docs), expected, factor(expected),
                  gsub("[^*0-9]", "", expected))
    for (form in forms) {
      expect_identical(doc_anonimizar(form, toupper(k)), expected, label = k)
    }
  }
})

test_that("a full value with a wrong digit is not a document and gives NA", {
  set.seed(52)
  for (k in names(modelo_publicado)) {
    docs <- doc_gerar(30, k)
    changed <- with_other_digit(docs, full_size[[k]])
    # Any one digit changed in a CPF fails a check, a kept one included.
    if (k == "cpf") changed <- c(changed, with_other_digit(docs, 5L))
    expect_identical(doc_anonimizar(changed, k), rep(NA_character_, length(changed)),
                     label = k)
  }
})

test_that("Arrow arrays and streams give the masks of the same R values", {
  x <- masked$x[masked$tipo == "cpf"]
  expected <- doc_anonimizar(x)
  expect_identical(from_arrow(doc_anonimizar(nanoarrow::as_nanoarrow_array(x))), expected)
  stream <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array(x)))
  expect_identical(from_arrow(doc_anonimizar(stream)), expected)
})

test_that("names are kept; empty input gives empty text", {
  expect_identical(
    doc_anonimizar(c(a = "111.444.777-35", b = "***444777**", c = "1", d = NA)),
    c(a = "***.444.777-**", b = "***.444.777-**", c = NA, d = NA)
  )
  expect_identical(doc_anonimizar(c(x = 11144477735)), c(x = "***.444.777-**"))
  expect_identical(doc_anonimizar(character(0)), character(0))
  expect_identical(doc_anonimizar(numeric(0), "cns"), character(0))
  expect_identical(doc_anonimizar(NA), NA_character_)
})

test_that("a CNPJ is public: masking one is an error; other arguments are checked", {
  err <- expect_error(doc_anonimizar("11222333000181", "cnpj"), class = "quintarel_error_tipo")
  expect_identical(conditionCall(err), quote(doc_anonimizar("11222333000181", "cnpj")))
  expect_error(doc_anonimizar("11222333000181", "CNPJ"), class = "quintarel_error_tipo")
  expect_error(doc_anonimizar("1", "rg"), class = "quintarel_error_tipo")
  err <- expect_error(doc_anonimizar(list("1")), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_anonimizar(list("1"))))
})

test_that("error messages", {
  expect_snapshot(error = TRUE, {
    doc_anonimizar("11222333000181", tipo = "cnpj")
    doc_anonimizar(Sys.Date())
  })
})

test_that("a kind that is not masked is refused with the kinds that are", {
  expect_error(doc_anonimizar("x", "rg"), class = "quintarel_error_tipo")
  expect_error(doc_anonimizar("x", "CNPJ"), class = "quintarel_error_tipo")
  expect_snapshot(error = TRUE, {
    doc_anonimizar("x", "rg")
    doc_anonimizar("x", "cnpj")
  })
})
