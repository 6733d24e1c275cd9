# One reading of every value: whatever form a value comes in and whichever
# function reads it, it is the same document or the same non-document.

tipos <- names(tamanho_doc)

test_that("every function agrees on what is a document", {
  set.seed(1010)
  for (tipo in tipos) {
    x <- valores_aleatorios(tipo, 40)
    valido <- doc_validar(x, tipo)
    diag <- doc_diagnosticar(x, tipo)
    norm <- doc_normalizar(x, tipo)
    comp <- doc_completar(x, tipo)
    expect_identical(diag$resultado, valido, info = tipo)

    # A valid value has its canonical form, which is itself valid, which
    # completion gives back and which integer64 holds. A valid value of the
    # kind's full size completes to itself.
    expect_false(anyNA(norm[valido]), info = tipo)
    expect_true(all(doc_validar(norm[valido], tipo)), info = tipo)
    expect_identical(doc_completar(norm[valido], tipo), norm[valido], info = tipo)
    inteiro <- valido & nchar(gsub("[^0-9A-Za-z]", "", x)) == tamanho_doc[[tipo]]
    expect_identical(comp[inteiro], norm[inteiro], info = tipo)
    numerico <- valido & !grepl("[A-Z]", norm)
    expect_identical(doc_integer64(x[numerico]), bit64::as.integer64(norm[numerico]),
                     info = tipo)

    # A value that cannot be the kind is refused by every function.
    nenhum <- is.na(norm)
    expect_true(all(diag$erros[nenhum] == 3L), info = tipo)
    expect_true(all(is.na(comp[nenhum])), info = tipo)
    com_estrangeiro <- grepl(paste(estrangeiros, collapse = "|"), x)
    expect_true(all(nenhum[com_estrangeiro]), info = tipo)
    expect_true(all(is.na(doc_integer64(x[com_estrangeiro]))), info = tipo)

    # Characters that are no letter or digit change nothing.
    limpo <- x
    for (ch in neutros) limpo <- gsub(ch, "", limpo, fixed = TRUE)
    expect_identical(doc_diagnosticar(limpo, tipo)$erros, diag$erros, info = tipo)
    expect_identical(doc_normalizar(limpo, tipo), norm, info = tipo)
  }
})

test_that("the forms agree wherever they hold the same number", {
  set.seed(1011)
  for (tipo in tipos) {
    x <- valores_aleatorios(tipo, 40)
    digitos <- !is.na(x) & grepl("^[0-9]+$", x) & nchar(x) <= tamanho_doc[[tipo]]
    texto <- x[digitos]
    formas <- list(factor = factor(texto), double = as.double(texto),
                   integer64 = bit64::as.integer64(texto))
    esperado <- doc_diagnosticar(texto, tipo)[c("resultado", "erros")]
    # A text of equal values is judged before its leading zeros are put
    # back; the number it makes has them.
    iguais <- all_equal_text(texto)
    for (forma in names(formas)) {
      got <- doc_diagnosticar(formas[[forma]], tipo)[c("resultado", "erros")]
      if (forma == "factor") {
        expect_identical(got, esperado, label = paste(tipo, forma))
      } else {
        expect_identical(got[!iguais, ], esperado[!iguais, ], label = paste(tipo, forma))
      }
      expect_identical(doc_normalizar(formas[[forma]], tipo), doc_normalizar(texto, tipo),
                       label = paste(tipo, forma))
      expect_identical(doc_integer64(formas[[forma]]), doc_integer64(texto),
                       label = paste(tipo, forma))
    }
  }
})

test_that("a text is read in its encoding", {
  # The same bytes: é in latin1 is a letter, and so is no document; marked
  # "bytes", the byte is skipped.
  latin1 <- "1114447773\xe95"
  Encoding(latin1) <- "latin1"
  bytes <- "1114447773\xe95"
  Encoding(bytes) <- "bytes"
  utf8 <- enc2utf8(latin1)
  expect_identical(doc_diagnosticar(c(latin1, bytes, utf8))$erros, c(3L, 0L, 3L))
  expect_identical(doc_normalizar(c(latin1, bytes, utf8)), c(NA, "11144477735", NA))
  expect_identical(doc_completar(c(latin1, bytes, utf8)), c(NA, "11144477735", NA))
  # A latin1 no-break space is punctuation, and so is a UTF-8 one.
  nbsp <- "111\xa0444\xa0777-35"
  Encoding(nbsp) <- "latin1"
  expect_identical(doc_validar(c(nbsp, enc2utf8(nbsp))), c(TRUE, TRUE))
  # Text that is not valid UTF-8 is read byte by byte.
  invalid <- "1114447773\xc35"
  Encoding(invalid) <- "UTF-8"
  expect_identical(doc_validar(invalid), TRUE)
})

test_that("the examples of an accent and of a full-width digit", {
  expect_identical(doc_validar(c("1114447773\u00e95", "1114447773e5")), c(FALSE, FALSE))
  expect_identical(doc_diagnosticar("103087165200\uff1003", "cnpj")$erros, 3L)
  expect_identical(doc_validar("111\u00a0444\u00a0777\u201335"), TRUE)
  expect_identical(doc_validar("A1B2C3D4\u00c70001-93", "cnpj"), FALSE)
})

test_that("doc_diagnosticar() runs none of the user's functions", {
  env <- new.env()
  local(
    {
      as.data.frame <- function(x, ...) stop("mine")
      `[[.data.frame` <- function(x, ...) stop("mine")
      structure <- function(...) stop("mine")
      got <- doc_diagnosticar("11144477735")
      got_int <- doc_diagnosticar(1234567890L)
    },
    envir = env
  )
  expect_identical(env$got, data.frame(dado = "11144477735", resultado = TRUE, erros = 0L))
  expect_s3_class(env$got_int, "data.frame")
  expect_identical(attributes(env$got),
                   list(names = c("dado", "resultado", "erros"), row.names = 1L,
                        class = "data.frame"))
})

test_that("I() marks text and numbers alike", {
  marked <- list(I(11144477735), I("111.444.777-35"), I(1234567890L),
                 I(bit64::as.integer64("11144477735")), I(factor("11144477735")))
  canonical <- c("11144477735", "11144477735", "01234567890", "11144477735", "11144477735")
  for (k in seq_along(marked)) {
    x <- marked[[k]]
    expect_identical(doc_validar(x), TRUE, label = class(unclass(x))[1])
    expect_identical(doc_diagnosticar(x)$dado, x)
    expect_identical(doc_normalizar(x), canonical[k])
    expect_identical(as.character(doc_integer64(x)), sub("^0", "", canonical[k]))
  }
})

test_that("every function keeps names and nothing else of x", {
  x <- structure(c(a = "111.444.777-35", b = "1"), fonte = "rh", class = "documentos")
  n <- structure(c(a = 11144477735, b = 1), fonte = "rh")
  i <- structure(bit64::as.integer64(c("11144477735", "1")), names = c("a", "b"), fonte = "rh")
  for (v in list(x, n, i)) {
    expect_identical(attributes(doc_validar(v)), list(names = c("a", "b")))
    expect_identical(attributes(doc_normalizar(v)), list(names = c("a", "b")))
    expect_identical(attributes(doc_formatar(v)), list(names = c("a", "b")))
    done <- attributes(doc_completar(v))
    expect_identical(done[setdiff(names(done), "class")], list(names = c("a", "b")))
    expect_identical(names(attributes(doc_integer64(v))), c("class", "names"))
  }
})

test_that("a compact sequence is read without expanding it", {
  skip_if_not(capabilities("profmem"), "R was built without memory profiling")
  # If the routine asked for the sequence's data, R would expand it, 8 bytes
  # per element, into the caller's object; the result takes 4.
  n <- 1e6
  x <- (2^31):(2^31 + n - 1)
  doc_validar(x[1:10], "cnpj")
  log <- tempfile()
  on.exit(unlink(log))
  utils::Rprofmem(log, threshold = 1e5)
  valid <- doc_validar(x, "cnpj")
  utils::Rprofmem(NULL)
  bytes <- sum(suppressWarnings(as.numeric(sub(" ?:.*", "", readLines(log)))), na.rm = TRUE)
  expect_lt(bytes, 4 * n + 1e5)
  expect_identical(valid, doc_validar(x + 0, "cnpj"))
})
