# One reading of every value: whatever form a value comes in and whichever
# function reads it, it is the same document or the same non-document.

tipos <- table_kinds()

test_that("every function agrees on what is a document", {
  set.seed(1010)
  for (tipo in tipos) {
    x <- random_values(tipo, 40)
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
    inteiro <- valido & nchar(gsub("[^0-9A-Za-z]", "", x)) == full_size[[tipo]]
    expect_identical(comp[inteiro], norm[inteiro], info = tipo)
    numerico <- valido & !grepl("[A-Z]", norm) & has_number_form[[tipo]]
    expect_identical(doc_integer64(x[numerico]), bit64::as.integer64(norm[numerico]),
                     info = tipo)

    # A value that cannot be the kind is refused by every function.
    nenhum <- is.na(norm)
    expect_true(all(diag$erros[nenhum] == 3L), info = tipo)
    expect_true(all(is.na(comp[nenhum])), info = tipo)
    com_estrangeiro <- grepl(paste(foreign_chars, collapse = "|"), x)
    expect_true(all(nenhum[com_estrangeiro]), info = tipo)
    expect_true(all(is.na(doc_integer64(x[com_estrangeiro]))), info = tipo)

    # Characters that are no letter or digit change nothing.
    limpo <- x
    for (ch in neutral_chars) limpo <- gsub(ch, "", limpo, fixed = TRUE)
    expect_identical(doc_diagnosticar(limpo, tipo)$erros, diag$erros, info = tipo)
    expect_identical(doc_normalizar(limpo, tipo), norm, info = tipo)
  }
})

test_that("the forms agree wherever they hold the same number", {
  set.seed(1011)
  for (tipo in tipos) {
    x <- random_values(tipo, 40)
    digitos <- !is.na(x) & grepl("^[0-9]+$", x) & nchar(x) <= full_size[[tipo]]
    texto <- x[digitos]
    # A kind too long for 64 bits is no document as a number.
    formas <- list(factor = factor(texto))
    if (has_number_form[[tipo]]) {
      formas <- c(formas, list(double = as.double(texto), integer64 = bit64::as.integer64(texto)))
      # A double from 2^53 up may have lost digits: no document of a NUP.
      if (!exact_double[[tipo]]) formas$double <- NULL
    } else {
      expect_true(all(doc_diagnosticar(as.double(texto), tipo)$erros == 3L), label = tipo)
    }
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
  # "bytes", the byte cannot be known to be a separator, and refuses the
  # text as well.
  latin1 <- "1114447773\xe95"
  Encoding(latin1) <- "latin1"
  bytes <- "1114447773\xe95"
  Encoding(bytes) <- "bytes"
  utf8 <- enc2utf8(latin1)
  expect_identical(doc_diagnosticar(c(latin1, bytes, utf8))$erros, c(3L, 3L, 3L))
  expect_identical(doc_normalizar(c(latin1, bytes, utf8)), c(NA_character_, NA, NA))
  expect_identical(doc_completar(c(latin1, bytes, utf8)), c(NA_character_, NA, NA))
  # A latin1 no-break space is a separator, and so is a UTF-8 one; marked
  # "bytes", the same byte is not.
  nbsp <- "111\xa0444\xa0777-35"
  Encoding(nbsp) <- "latin1"
  nbsp_bytes <- nbsp
  Encoding(nbsp_bytes) <- "bytes"
  expect_identical(doc_validar(c(nbsp, enc2utf8(nbsp), nbsp_bytes)), c(TRUE, TRUE, FALSE))
  # Text that is not valid UTF-8 is read byte by byte, and so refused.
  invalid <- "1114447773\xc35"
  Encoding(invalid) <- "UTF-8"
  expect_identical(doc_validar(invalid), FALSE)
  expect_identical(doc_integer64(invalid), bit64::NA_integer64_)
})

# Every function of text, on every form a text comes in: a character vector,
# a factor, an Arrow array of strings. A value is a document when no
# function answers NA; the CNPJ functions answer for CNPJs.
read_everywhere <- function(x, tipo = "cpf") {
  one <- function(v) {
    got <- list(validar = doc_validar(v, tipo), normalizar = doc_normalizar(v, tipo),
                formatar = doc_formatar(v, tipo), completar = doc_completar(v, tipo),
                integer64 = doc_integer64(v, tipo), identificar = doc_identificar(v, tipo),
                erros = doc_diagnosticar(v, tipo)$erros)
    if (tipo == "cpf") {
      got$anonimizar <- doc_anonimizar(v)
      got$regiao <- doc_regiao_fiscal(v)
    } else {
      got$partes <- doc_cnpj_partes(v)$basico
    }
    lapply(got, function(a) unname(from_arrow(a)))
  }
  list(texto = one(x), fator = one(factor(x)), arrow = one(nanoarrow::as_nanoarrow_array(x)))
}

expect_no_document <- function(x, tipo = "cpf") {
  for (forma in read_everywhere(x, tipo)) {
    for (f in names(forma)) {
      got <- forma[[f]]
      if (f == "validar") {
        expect_identical(got, rep(FALSE, length(x)), label = f)
      } else if (f == "erros") {
        expect_identical(got, rep(3L, length(x)), label = f)
      } else {
        expect_true(all(is.na(got)), label = f)
      }
    }
  }
}

test_that("a mask look-alike makes a text no document on every path", {
  # The small asterisk, the heavy asterisk, the low asterisk, the small
  # number sign, the Arabic five-pointed star, the multiplication sign and
  # the middle dot, in place of the hidden digits or between the kept ones.
  marks <- intToUtf8(c(0xfe61, 0x2731, 0x204e, 0xfe5f, 0x66d, 0xd7, 0xb7), multiple = TRUE)
  hidden <- paste0(strrep(marks, 3L), ".000.191-", strrep(marks, 2L))
  between <- paste0("000", marks, "000", marks, "191-00")
  expect_no_document(c(hidden, between))
  cnpj <- paste0("11", marks, "222", marks, "333/0001-81")
  expect_no_document(cnpj, "cnpj")
  # The same characters in latin1, where they are bytes 0xd7 and 0xb7.
  latin1 <- iconv(c(hidden[6:7], between[6:7]), "UTF-8", "latin1")
  expect_identical(Encoding(latin1), rep("latin1", 4L))
  expect_no_document(latin1)
})

test_that("the separators outside ASCII are skipped on every path", {
  # Unicode spaces, dashes, the minus sign and the full-width full stop,
  # solidus, hyphen-minus and comma, in a CPF and in a CNPJ.
  seps <- intToUtf8(c(0xa0, 0x2009, 0x202f, 0x3000, 0x2010, 0x2013, 0x2014, 0x2212, 0xff0e,
                      0xff0f, 0xff0d, 0xff0c), multiple = TRUE)
  cases <- list(cpf = paste0("111", seps, "444", seps, "777", seps, "35"),
                cnpj = paste0("11", seps, "222", seps, "333", seps, "0001", seps, "81"))
  for (tipo in names(cases)) {
    x <- cases[[tipo]]
    for (forma in read_everywhere(x, tipo)) {
      expect_true(all(forma$validar), label = tipo)
      expect_identical(forma$erros, rep(0L, length(x)), label = tipo)
      expect_false(anyNA(forma$normalizar), label = tipo)
      expect_identical(unique(forma$identificar), tipo)
    }
  }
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

test_that("every function agrees on what is a document, read strictly or not", {
  set.seed(1012)
  pessoais <- c("cpf", "pis", "nis", "nit", "pasep", "cei", "cns")
  for (tipo in tipos) {
    x <- random_values(tipo, 30)
    if (tipo == "cnpj") {
      # Letters where the check digits stand, in both forms of CNPJ.
      validos <- valid_documents("cnpj", 30, letters = TRUE)
      x <- c(x, replace_at(validos, 13L, "A"), replace_at(validos, 14L, "z"), "NA", "NULL")
    }
    valores <- nchar(gsub("[^0-9A-Za-z]", "", x))
    mascarado <- Reduce(`|`, lapply(mask_chars, grepl, x = x, fixed = TRUE))
    mascarado[is.na(x)] <- FALSE
    for (estrito in c(FALSE, TRUE)) {
      label <- paste(tipo, if (estrito) "strict" else "widened")
      diag <- doc_diagnosticar(x, tipo, estrito = estrito)
      valido <- diag$resultado
      norm <- doc_normalizar(x, tipo, estrito = estrito)
      expect_identical(doc_validar(x, tipo, estrito = estrito), valido, label = label)
      expect_identical(is.na(doc_formatar(x, tipo, estrito = estrito)), is.na(norm), label = label)
      expect_identical(doc_identificar(x, tipo, estrito) %in% tipo, valido, label = label)
      expect_true(all(diag$erros[is.na(norm)] == 3L), label = label)
      expect_false(anyNA(norm[valido]), label = label)
      if (tipo %in% pessoais) {
        expect_identical(!is.na(doc_anonimizar(x, tipo, estrito)), valido, label = label)
      }
      if (tipo == "cpf") {
        expect_identical(!is.na(doc_regiao_fiscal(x, estrito)), valido, label = label)
      }
      if (tipo == "cnpj") {
        expect_identical(!is.na(doc_cnpj_partes(x, estrito)$basico), valido, label = label)
        lido <- sprintf("%14s", gsub("[^0-9A-Za-z]", "", x))
        letra_dv <- !is.na(x) & valores <= 14L & grepl("[A-Za-z]", substr(lido, 13L, 14L))
        expect_true(all(diag$erros[letra_dv] == 3L & is.na(norm[letra_dv])), label = label)
      }

      # A mask character makes a text no document for every function.
      expect_true(all(diag$erros[mascarado] == 3L), label = label)
      expect_true(all(is.na(norm[mascarado])), label = label)
      expect_true(all(is.na(doc_completar(x[mascarado], tipo))), label = label)
      expect_true(all(is.na(doc_integer64(x[mascarado], tipo, estrito))), label = label)

      # Read strictly, a text shorter than the kind is no document; numbers
      # are widened all the same.
      curto <- !is.na(x) & valores < full_size[[tipo]]
      if (estrito) {
        expect_true(all(diag$erros[curto] == 3L & is.na(norm[curto])), label = label)
        expect_true(all(is.na(doc_integer64(x[curto], tipo, estrito))), label = label)
        numeros <- suppressWarnings(as.double(x[curto & !grepl("[^0-9]", x)]))
        expect_identical(doc_validar(numeros, tipo, estrito = TRUE), doc_validar(numeros, tipo),
                         label = label)
      }
      inteiro <- !curto
      ampliado <- doc_diagnosticar(x, tipo)
      expect_identical(diag$erros[inteiro], ampliado$erros[inteiro], label = label)
    }
  }
})

test_that("a published mask is no document, and only its own kind keeps it", {
  set.seed(1013)
  meio <- sprintf("%03d.%03d", sample.int(999, 300), sample.int(999, 300))
  mascaras_cpf <- paste0("***.", meio, "-**")
  for (tipo in tipos) expect_false(any(doc_validar(mascaras_cpf, tipo)), label = tipo)
  expect_true(all(is.na(doc_identificar(mascaras_cpf, tipos))))
  expect_identical(doc_anonimizar(mascaras_cpf), mascaras_cpf)
  other <- c("###.001.082-##", "\uff0a\uff0a\uff0a.001.082-\uff0a\uff0a",
             "\u2022\u2022\u2022.001.082-\u2022\u2022", "\u25cf\u25cf\u25cf.001.082-\u25cf\u25cf",
             "\u2217\u2217\u2217.001.082-\u2217\u2217", "\uff03\uff03\uff03.001.082-\uff03\uff03")
  expect_identical(doc_anonimizar(other), rep(NA_character_, length(other)))
  expect_identical(doc_regiao_fiscal(other), rep(NA_character_, length(other)))
  # The ninth digit of a published CPF stays in view and names its region,
  # the region of a full CPF with the same ninth digit.
  cheios <- doc_completar(paste0("000", gsub(".", "", meio, fixed = TRUE)))
  expect_identical(doc_regiao_fiscal(mascaras_cpf), doc_regiao_fiscal(cheios))
  expect_identical(doc_regiao_fiscal(c("***.444.777-**", "***444777**")), c("ES/RJ", "ES/RJ"))
})

test_that("doc_diagnosticar() names its rows by the names of x", {
  cases <- list(
    list(nomes = c("a", "b"), rows = c("a", "b")),
    list(nomes = c("a", "a"), rows = 1:2),
    list(nomes = c("a", ""), rows = c("a", "")),
    list(nomes = c("", ""), rows = 1:2),
    list(nomes = c("a", NA), rows = 1:2)
  )
  for (k in cases) {
    for (x in list(c("111.444.777-35", "1"), c(11144477735, 1),
                   bit64::as.integer64(c("11144477735", "1")))) {
      names(x) <- k$nomes
      got <- doc_diagnosticar(x)
      label <- paste(class(x)[1], paste(k$nomes, collapse = ","))
      expect_identical(row.names(got), as.character(k$rows), label = label)
      expect_null(names(got$dado), label = label)
      expect_identical(unname(got$dado), unname(x), label = label)
      expect_identical(got$erros, doc_diagnosticar(unname(x))$erros, label = label)
    }
  }
})
