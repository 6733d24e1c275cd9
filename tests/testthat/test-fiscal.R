# The fiscal keys: the DF-e access key, CNO, NUP, municipality code and
# boleto. The vectors were cross-checked against other validators; those
# whose reading is disputed (source "UNCERTAIN") get the reading chosen here
# in a test of their own.

fiscal_vectors <- local({
  v <- utils::read.delim(test_path("fixtures", "kinds2-vectors.tsv"), colClasses = "character",
                         quote = "", na.strings = character())
  kind <- c(dfe_chave = "chave_acesso", cno = "cno", nup17 = "nup",
            ibge_municipio = "municipio", boleto = "boleto", pix_chave = "pix")
  v$tipo <- unname(kind[v$kind])
  v$uncertain <- startsWith(v$source, "UNCERTAIN")
  v
})
fiscal_kinds <- c("chave_acesso", "cno", "nup", "municipio", "boleto")

test_that("every undisputed vector gets its verdict", {
  for (k in fiscal_kinds) {
    rows <- fiscal_vectors[fiscal_vectors$tipo == k & !fiscal_vectors$uncertain, ]
    expect_gt(nrow(rows), 40L)
    expect_identical(doc_validar(rows$value, k), as.logical(rows$valid), label = k)
  }
})

test_that("the disputed readings are the ones the help pages give", {
  cases <- data.frame(
    tipo = c("chave_acesso", "chave_acesso", "chave_acesso", "chave_acesso", "chave_acesso",
             "nup", "municipio", "municipio"),
    x = c(
      # Lower-case letters of an alphanumeric emitter read as upper case.
      "251006kwa7yrpsbrxa45555366090103933206182932",
      # An emission type outside its model's domain: CT-e 2, NF-e 8.
      "35250390641936000194578553752973112619215021",
      "22120873984090000176554373856582278207045677",
      # An emitter whose own check digits fail: CNPJ, and 000 + CPF.
      "12160206575093000179558486547861573836460040",
      "12160200040750782228558486547861573836460046",
      # A remainder of 0 gives the NUP digit 1, not 0.
      "46886400516201609",
      # Codes that follow the rule are valid, listed by IBGE or not.
      "2201911", "5203963"
    ),
    status = c(0L, 3L, 3L, 3L, 3L, 1L, 0L, 0L)
  )
  expect_identical(doc_diagnosticar(cases$x[1:5], "chave_acesso")$erros, cases$status[1:5])
  expect_identical(doc_diagnosticar(cases$x[6], "nup")$erros, cases$status[6])
  expect_identical(doc_diagnosticar(cases$x[7:8], "municipio")$erros, cases$status[7:8])
  expect_true(doc_validar("46886400516201617", "nup"))
})

test_that("status codes say which check failed, and what is no document", {
  key <- "35170458716523000119550010000000121000123458"
  with_key <- function(at, s) paste0(substr(key, 1L, at - 1L), s, substr(key, at + nchar(s), 44L))
  line <- "00190000090114971860168524522114675860000102656"
  with_line <- function(at, s) {
    paste0(substr(line, 1L, at - 1L), s, substr(line, at + nchar(s), 47L))
  }
  collection <- "846100000005246100291102005460339004695895061080"
  cases <- data.frame(
    tipo = c(rep("chave_acesso", 8L), rep("nup", 4L), rep("municipio", 4L),
             rep("boleto", 9L), "cno", "cno"),
    x = c(
      key, with_key(44L, "9"), with_key(1L, "99"), with_key(5L, "13"), with_key(21L, "59"),
      with_key(35L, "0"), with_key(1L, "A"), with_key(19L, "1A"),
      "23037.001462/2021-65", "23037.001462/2021-75", "23037.001462/2021-66",
      "230370014622021650",
      "5208707", "5208708", "3401403", "9999999",
      line, with_line(10L, "8"), with_line(21L, "2"), with_line(32L, "5"), with_line(33L, "7"),
      "00196758600001026560000001149718606852452211", collection,
      substr(line, 1L, 46L), paste0(substr(collection, 1L, 2L), "5", substr(collection, 4L, 48L)),
      "11.084.01680/62", "000000000000"
    ),
    status = c(0L, 1L, 3L, 3L, 3L, 3L, 3L, 3L, 0L, 1L, 2L, 3L, 0L, 1L, 3L, 3L, 0L, 1L, 1L, 1L,
               2L, 0L, 0L, 3L, 3L, 0L, 3L)
  )
  for (k in unique(cases$tipo)) {
    rows <- cases[cases$tipo == k, ]
    d <- doc_diagnosticar(rows$x, k)
    expect_identical(d$erros, rows$status, label = k)
    expect_identical(d$resultado, rows$status == 0L, label = k)
  }
  # Read strictly, the boleto's three lengths are its forms, none short.
  expect_identical(doc_validar(c(line, collection, substr(collection, 2L, 48L)), "boleto",
                               estrito = TRUE), c(TRUE, TRUE, FALSE))
  expect_identical(doc_validar(substr(key, 2L, 44L), "chave_acesso", estrito = TRUE), FALSE)
})

# Valid vectors of a kind, as bare texts.
valid_vectors <- function(k) {
  rows <- fiscal_vectors[fiscal_vectors$tipo == k & fiscal_vectors$valid == "TRUE" &
                           !fiscal_vectors$uncertain, ]
  gsub("[^0-9A-Za-z]", "", rows$value)
}

# `x` with position `p` (a vector, one per element) changed to another digit.
change_digit <- function(x, p) {
  old <- as.integer(substr(x, p, p))
  new <- (old + sample.int(9L, length(x), TRUE)) %% 10L
  paste0(substr(x, 1L, p - 1L), new, substr(x, p + 1L, nchar(x)))
}

test_that("a completed base validates; a changed check digit never does", {
  set.seed(28)
  n <- 400L
  keys <- sample(valid_vectors("chave_acesso"), n, replace = TRUE)
  # Series, number and numeric code drawn anew: the key's fields still hold.
  for (p in c(23:34, 36:43)) keys <- change_digit(keys, rep(p, n))
  bases <- list(
    chave_acesso = substr(keys, 1L, 43L),
    cno = sprintf("%011.0f", floor(stats::runif(n, 0, 1e11))),
    nup = sprintf("%015.0f", floor(stats::runif(n, 0, 1e15))),
    municipio = paste0(sample(c(11:17, 21:29, 31:33, 35, 41:43, 50:53), n, TRUE),
                       sprintf("%04d", sample.int(10000L, n, TRUE) - 1L))
  )
  checks <- list(chave_acesso = 44L, cno = 12L, nup = 16:17, municipio = 7L)
  for (k in names(bases)) {
    full <- doc_completar(bases[[k]], k)
    expect_true(all(doc_validar(full, k)), label = k)
    expect_identical(substr(full, 1L, nchar(bases[[k]])), bases[[k]], label = k)
    for (p in checks[[k]]) {
      expect_false(any(doc_validar(change_digit(full, p), k)), label = paste(k, p))
    }
  }
  # A boleto is issued whole; each of its check digits guards it.
  boletos <- valid_vectors("boleto")
  positions <- list(`44` = c(4L, 5L), `47` = c(10L, 21L, 32L, 33L),
                    `48` = c(4L, 12L, 24L, 36L, 48L))
  for (b in boletos) {
    at <- positions[[as.character(nchar(b))]]
    at <- at[if (nchar(b) == 44L) 1L + (substr(b, 1L, 1L) != "8") else TRUE]
    for (p in at) {
      expect_false(any(doc_validar(change_digit(rep(b, 9L), rep(p, 9L)), "boleto")),
                   label = paste(b, p))
    }
  }
  expect_identical(doc_completar(boletos[1:2], "boleto"), c(NA_character_, NA_character_))
})

test_that("the fiscal keys read Arrow and threads as R vectors on one thread", {
  set.seed(30)
  for (k in fiscal_kinds) {
    v <- fiscal_vectors$value[fiscal_vectors$tipo == k]
    x <- c(rep(v, 60L), change_digit(rep(valid_vectors(k), 40L), 3L), NA)
    want <- with_threads(1, doc_diagnosticar(x, k))
    expect_identical(with_threads(4, doc_diagnosticar(x, k)), want, label = k)
    got <- doc_diagnosticar(nanoarrow::as_nanoarrow_array(x), k)
    expect_identical(got$erros, want$erros, label = k)
    expect_identical(doc_validar(factor(x), k), want$resultado, label = k)
  }
})

# The decomposition the vectors give for their valid lines, as a list of
# named fields per line.
vector_parts <- function(rows) {
  lapply(strsplit(rows$parts, ";", fixed = TRUE), function(p) {
    kv <- strsplit(p, "=", fixed = TRUE)
    structure(vapply(kv, function(x) x[2L], ""), names = vapply(kv, function(x) x[1L], ""))
  })
}

test_that("a boleto's line and barcode are written as each other", {
  rows <- fiscal_vectors[fiscal_vectors$tipo == "boleto" & fiscal_vectors$valid == "TRUE", ]
  parts <- vector_parts(rows)
  barras <- vapply(parts, function(p) if ("barras" %in% names(p)) p[["barras"]] else "", "")
  barras[!nzchar(barras)] <- rows$value[!nzchar(barras)]
  expect_identical(doc_normalizar(rows$value, "boleto"), barras)
  line <- grepl("linha", rows$variant)
  linha <- gsub("[^0-9]", "", rows$value)
  linha[!line] <- vapply(parts[!line], `[[`, "", "linha")
  formatted <- doc_formatar(rows$value, "boleto")
  expect_identical(gsub("[^0-9]", "", formatted), linha)
  expect_identical(doc_normalizar(formatted, "boleto"), barras)
  # The usual dots and spaces of each form.
  shape <- unique(gsub("[0-9]", "#", formatted))
  expect_setequal(shape, c("#####.##### #####.###### #####.###### # ##############",
                           "###########-# ###########-# ###########-# ###########-#"))
  # No line is made of a value that is no boleto; a wrong digit is still written.
  expect_identical(doc_formatar(c("123", NA, "85650000709691424170149198947321907345256411150"),
                                "boleto"), rep(NA_character_, 3L))
  expect_identical(doc_normalizar("10498086148550062384976338177454113550063136457", "boleto"),
                   "10491135500631364578086185500623847633817745")
})

test_that("Arrow boletos and NUPs get the text answers of their R values", {
  boletos <- fiscal_vectors$value[fiscal_vectors$tipo == "boleto"]
  nups <- c(fiscal_vectors$value[fiscal_vectors$tipo == "nup"], "2303700146220216")
  cases <- list(boleto = c(boletos, "123", "85650000709691424170149198947321907345256411150",
                           strrep("0", 45L), NA),
                nup = c(nups, "x", NA))
  for (k in names(cases)) {
    x <- cases[[k]]
    a <- nanoarrow::as_nanoarrow_array(x)
    for (estrito in c(FALSE, TRUE)) {
      for (valid in c(FALSE, TRUE)) {
        label <- paste(k, estrito, valid)
        expect_identical(nanoarrow::convert_array(doc_normalizar(a, k, estrito = estrito,
                                                                 apenas_validos = valid)),
                         doc_normalizar(x, k, estrito = estrito, apenas_validos = valid),
                         label = label)
        expect_identical(nanoarrow::convert_array(doc_formatar(a, k, estrito = estrito,
                                                               apenas_validos = valid)),
                         doc_formatar(x, k, estrito = estrito, apenas_validos = valid),
                         label = label)
      }
    }
  }
  # A stream of record batches is answered as for every kind: a stream of
  # batches of its column.
  s <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array(
    data.frame(linha = boletos[1:3])
  )))
  expect_identical(nanoarrow::convert_array_stream(doc_formatar(s, "boleto")),
                   data.frame(linha = doc_formatar(boletos[1:3], "boleto")))
  # The 17 digits of a NUP in integer64 are all written; a double from 2^53
  # up has none to write.
  n64 <- bit64::as.integer64("23037001462202165")
  expect_identical(nanoarrow::convert_array(doc_normalizar(nanoarrow::as_nanoarrow_array(n64),
                                                           "nup")), "23037001462202165")
  expect_identical(nanoarrow::convert_array(doc_normalizar(nanoarrow::as_nanoarrow_array(
    35137084819200905), "nup")), NA_character_)
})

test_that("doc_boleto_partes() reads the fields, the due date in the nearer cycle", {
  rows <- fiscal_vectors[fiscal_vectors$tipo == "boleto" & fiscal_vectors$valid == "TRUE", ]
  parts <- vector_parts(rows)
  for (ref in c("2010-01-01", "2040-01-01")) {
    p <- doc_boleto_partes(rows$value, referencia = as.Date(ref))
    bank <- startsWith(rows$variant, "bancario")
    expect_identical(p$tipo, ifelse(bank, "bancario", "arrecadacao"))
    expect_identical(p$banco[bank], vapply(parts[bank], `[[`, "", "banco"))
    expect_identical(p$segmento[!bank], vapply(parts[!bank], `[[`, "", "segmento"))
    expect_equal(p$valor, as.numeric(vapply(parts, `[[`, "", "valor")))
    due <- vapply(parts[bank], `[[`, "", if (ref == "2010-01-01") "venc1997" else "venc2025")
    expect_identical(format(p$vencimento[bank]), ifelse(due == "none", NA_character_, due))
    expect_true(all(is.na(p$vencimento[!bank])))
  }
  p <- doc_boleto_partes(c("10498086148550062384976338177454113550063136457", NA, "x"))
  expect_true(all(is.na(unlist(p))))
  expect_identical(dim(p), c(3L, 8L))
  expect_error(doc_boleto_partes("1", referencia = "2025-01-01"),
               class = "quintarel_error_referencia")
  expect_snapshot(error = TRUE, doc_boleto_partes("1", referencia = NA))
})

test_that("doc_chave_partes() gives the fields of every key, and whether its emitter holds", {
  rows <- fiscal_vectors[fiscal_vectors$tipo == "chave_acesso" & fiscal_vectors$valid == "TRUE" &
                           !fiscal_vectors$uncertain, ]
  parts <- vector_parts(rows)
  got <- doc_chave_partes(rows$value)
  field <- function(name) vapply(parts, `[[`, "", name)
  expect_identical(got$codigo_uf, field("cUF"))
  expect_identical(sprintf("%02d%02d", got$ano %% 100L, got$mes), field("AAMM"))
  expect_identical(got$emitente, toupper(field("emit")))
  expect_identical(got$emitente_tipo, tolower(field("emitType")))
  expect_identical(got$modelo, field("mod"))
  expect_identical(got$serie, field("serie"))
  expect_identical(got$numero, field("nNF"))
  expect_identical(got$tipo_emissao, as.integer(field("tpEmis")))
  expect_identical(got$codigo, field("cNF"))
  expect_identical(got$dv, field("cDV"))
  expect_true(all(got$emitente_valido))
  expect_identical(got$uf[1:2], c("SP", "AM"))
  # A key whose emitter fails its own digits has its row, and is no valid key.
  x <- c("12160206575093000179558486547861573836460040",
         "12160200040750782228558486547861573836460046",
         "35170458716523000119550010000000121000123459",
         "99170458716523000119550010000000121000123458", NA)
  got <- doc_chave_partes(x)
  expect_identical(got$emitente_valido, c(FALSE, FALSE, NA, NA, NA))
  expect_identical(got$emitente_tipo, c("cnpj", "cpf", NA, NA, NA))
  expect_identical(doc_chave_partes(nanoarrow::as_nanoarrow_array(x)), got)
  # Over many keys: a row with a valid emitter is exactly a valid key.
  set.seed(44)
  keys <- c(doc_gerar(300, "chave_acesso"), change_digit(doc_gerar(300, "chave_acesso"),
                                                         sample(c(1:6, 19:44), 300, TRUE)))
  got <- doc_chave_partes(keys)
  expect_identical(!is.na(got$emitente_valido) & got$emitente_valido,
                   doc_validar(keys, "chave_acesso"))
})

test_that("the parts of keys and boletos are the same from R, factor and Arrow input", {
  set.seed(45)
  g <- doc_gerar(150, "chave_acesso")
  keys <- c(g, doc_gerar(30, "chave_acesso", alfanumerico = TRUE, formatado = TRUE),
            change_digit(g, sample(c(1:6, 19:44), 150, TRUE)),
            fiscal_vectors$value[fiscal_vectors$tipo == "chave_acesso"], NA, "", "x")
  boletos <- c(doc_gerar(150, "boleto"), doc_formatar(doc_gerar(50, "boleto"), "boleto"),
               change_digit(doc_gerar(100, "boleto"), sample.int(44L, 100L, TRUE)),
               fiscal_vectors$value[fiscal_vectors$tipo == "boleto"], NA, "", strrep("0", 44L))
  parts <- list(chave = list(doc_chave_partes, keys),
                boleto = list(function(x) doc_boleto_partes(x, as.Date("2026-12-21")), boletos))
  for (k in names(parts)) {
    f <- parts[[k]][[1L]]
    x <- parts[[k]][[2L]]
    want <- f(x)
    expect_gt(sum(!is.na(want[[1L]])), 150L)
    expect_gt(sum(is.na(want[[1L]])), 50L)
    expect_identical(f(factor(x)), want, label = k)
    expect_identical(f(nanoarrow::as_nanoarrow_array(x)), want, label = k)
    half <- seq_len(length(x) %/% 2L)
    s <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array(x[half]),
                                            nanoarrow::as_nanoarrow_array(x[-half])))
    expect_identical(f(s), want, label = k)
    batches <- nanoarrow::as_nanoarrow_array(data.frame(v = x))
    expect_identical(f(batches), want, label = k)
    # The columns' types do not depend on the values: none a document, or none at all.
    types <- vapply(want, function(column) class(column)[1L], "")
    for (none in list(character(0), c(NA, "x"))) {
      got <- f(none)
      expect_identical(vapply(got, function(column) class(column)[1L], ""), types, label = k)
      expect_identical(nrow(got), length(none), label = k)
    }
  }
})

test_that("a municipality code is valid by its rule or as one of the nine exceptions", {
  exceptions <- c(2201919, 2201988, 2202251, 2611533, 3117836, 3152131, 4305871, 5203939,
                  5203962)
  states <- c(11:17, 21:29, 31:33, 35, 41:43, 50:53)
  bases <- rep(states, each = 1e4) * 1e4 + 0:9999
  digits <- vapply(5:0, function(p) (bases %/% 10^p) %% 10, bases)
  products <- digits * rep(c(1, 2), each = length(bases))
  rule <- (10 - rowSums(products %/% 10 + products %% 10) %% 10) %% 10
  codes <- rep(bases * 10, 10L) + rep(0:9, each = length(bases))
  want <- rep(rule, 10L) == rep(0:9, each = length(bases)) | codes %in% exceptions
  # 1111111, 2222222...: all digits equal, no document of any kind.
  same <- codes %% 1111111 == 0
  expect_identical(doc_validar(codes, "municipio"), want & !same)
  expect_identical(sum(want), length(bases) + length(exceptions))
  expect_identical(doc_completar(bases, "municipio"), bases * 10 + rule)
})

test_that("doc_pix_tipo() tells the type of each key as the directory stores it", {
  rows <- fiscal_vectors[fiscal_vectors$tipo == "pix", ]
  type <- c(cpf = "cpf", cnpj = "cnpj", phone = "telefone", email = "email", evp = "aleatoria")
  want <- ifelse(rows$valid == "TRUE", type[sub("type=", "", rows$parts)], NA_character_)
  expect_identical(doc_pix_tipo(rows$value), unname(want))
  expect_identical(doc_pix_tipo(c(a = "12ABC34501DE35", b = "12abc34501de35", c = NA)),
                   c(a = "cnpj", b = NA, c = NA))
  expect_identical(doc_pix_tipo(factor("+5511987654321")), "telefone")
  expect_error(doc_pix_tipo(52998224725), class = "quintarel_error_x")
})

# The type of a Pix key by the directory's formats, as regular
# expressions over the whole text: a reference written apart from the
# routines' reading.
pix_reference <- function(s) {
  whole <- function(p) grepl(paste0("^", p, "\\z"), s, perl = TRUE)
  printable <- !is.na(s) & whole("[ -~]*")
  label <- "[a-z0-9](?:[a-z0-9-]*[a-z0-9])?"
  out <- rep(NA_character_, length(s))
  out[whole("[0-9]{11}") & doc_validar(s, "cpf", estrito = TRUE)] <- "cpf"
  out[whole("[0-9A-Z]{12}[0-9]{2}") & doc_validar(s, "cnpj", estrito = TRUE)] <- "cnpj"
  out[whole("\\+55[1-9]{2}9[0-9]{8}")] <- "telefone"
  out[whole(paste0("[a-z0-9.!#$&'*+/=?^_`{|}~-]+@", label, "(?:\\.", label, ")*")) &
        nchar(s, type = "bytes") <= 77L] <- "email"
  out[whole("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")] <- "aleatoria"
  out[!printable] <- NA_character_
  out
}

test_that("doc_pix_tipo() agrees with the formats' regular expressions on keys changed at random", {
  set.seed(30)
  keys <- c(doc_gerar(20, "cpf"), doc_gerar(20, "cnpj"), doc_gerar(20, "cnpj", alfanumerico = TRUE),
            paste0("+55", sample(11:99, 20, TRUE), "9", sprintf("%08d", sample.int(1e8, 20) - 1L)),
            "fulano@example.com", "a.b-c@d-e.f.gh", "x@y", "{|}~`#$&'*+/=?^_!@a1.b2",
            paste0(strrep("a", 65), "@example.com"), "123e4567-e89b-12d3-a456-426655440000",
            "00000000-0000-0000-0000-000000000000")
  # One byte of each key changed, dropped or doubled: hyphens, dots, "@" and
  # letters where the formats do not allow them, keys too long or short.
  alphabet <- c(strsplit("09aAfFzZ+-.@_ #*~", "")[[1]], "é", "	")
  changed <- vapply(sample(keys, 600, TRUE), function(k) {
    b <- strsplit(k, "")[[1]]
    at <- sample.int(length(b), 1L)
    b <- switch(sample(3L, 1L), replace(b, at, sample(alphabet, 1L)), b[-at], append(b, b[at], at))
    paste(b, collapse = "")
  }, "", USE.NAMES = FALSE)
  x <- enc2utf8(c(keys, changed, NA, "", "a@b.c-", "a@-b.c", "a@b..c", "@b.c", "a@", "a@.b"))
  want <- pix_reference(x)
  expect_identical(doc_pix_tipo(x), want)
  expect_true(all(c("cpf", "cnpj", "telefone", "email", "aleatoria") %in% want))
  expect_gt(sum(is.na(want)), 200L)
  # Arrow: an array, a dictionary, a vctr, a stream and a record batch of
  # one column give the same types.
  a <- nanoarrow::as_nanoarrow_array(x)
  expect_identical(doc_pix_tipo(a), want)
  expect_identical(doc_pix_tipo(nanoarrow::as_nanoarrow_array(factor(x))), want)
  expect_identical(doc_pix_tipo(nanoarrow::as_nanoarrow_vctr(a)), want)
  expect_identical(doc_pix_tipo(nanoarrow::basic_array_stream(list(a, a))), c(want, want))
  batch <- nanoarrow::nanoarrow_array_modify(
    nanoarrow::nanoarrow_array_init(nanoarrow::na_struct(list(k = nanoarrow::na_string()))),
    list(length = length(x), null_count = 0, children = list(k = a))
  )
  expect_identical(doc_pix_tipo(batch), want)
  expect_error(doc_pix_tipo(nanoarrow::as_nanoarrow_array(1:3)), class = "quintarel_error_x")
  nulls <- nanoarrow::nanoarrow_array_modify(nanoarrow::nanoarrow_array_init(nanoarrow::na_na()),
                                             list(length = 2, null_count = 2))
  expect_identical(doc_pix_tipo(nulls), c(NA_character_, NA))
})

test_that("a Pix key followed by a line break is no key", {
  x <- c("52998224725\n", "fulano@example.com\n", "+5511987654321\n", "52998224725")
  expect_identical(doc_pix_tipo(x), c(NA, NA, NA, "cpf"))
  expect_identical(doc_pix_tipo(nanoarrow::as_nanoarrow_array(x)), c(NA, NA, NA, "cpf"))
})

test_that("generated keys, codes and boletos validate, for the state asked", {
  set.seed(9)
  for (k in fiscal_kinds) {
    g <- doc_gerar(200, k)
    f <- doc_gerar(50, k, formatado = TRUE)
    expect_true(all(doc_validar(c(g, f), k)), label = k)
    expect_identical(doc_normalizar(doc_formatar(g, k), k), g, label = k)
    a <- doc_gerar(5, k, arrow = TRUE)
    expect_true(all(doc_validar(a, k)), label = k)
    for (formatado in c(FALSE, TRUE)) {
      expect_identical(doc_gerar(0, k, formatado = formatado), character(0), label = k)
      none <- doc_gerar(0, k, formatado = formatado, arrow = TRUE)
      expect_identical(nanoarrow::convert_array(none), character(0), label = k)
    }
  }
  keys <- doc_gerar(300, "chave_acesso", uf = "ba")
  p <- doc_chave_partes(keys)
  expect_identical(unique(p$uf), "BA")
  expect_setequal(p$emitente_tipo, c("cnpj", "cpf"))
  expect_setequal(p$modelo_nome, c("NF-e", "NFC-e", "CT-e", "CT-e OS", "GTV-e", "MDF-e", "BP-e",
                                   "NF3e", "NFCom"))
  alpha <- doc_chave_partes(doc_gerar(50, "chave_acesso", alfanumerico = TRUE))
  expect_true(all(grepl("[A-Z]", alpha$emitente)))
  expect_identical(unique(substr(doc_gerar(50, "municipio", uf = "RJ"), 1L, 2L)), "33")
  b <- doc_boleto_partes(doc_gerar(200, "boleto"))
  expect_setequal(b$tipo, c("bancario", "arrecadacao"))
  expect_error(doc_gerar(1, "boleto", uf = "SP"), class = "quintarel_error_uf")
  expect_error(doc_gerar(1, "nup", uf = "SP"), class = "quintarel_error_uf")
  expect_error(doc_gerar(1, "municipio", alfanumerico = TRUE),
               class = "quintarel_error_alfanumerico")
})

test_that("the short fiscal codes convert to integer64; keys and boletos have no number form", {
  expect_identical(doc_integer64(c("11.084.01680/62", "23037.001462/2021-65", "5208707"), "nup"),
                   bit64::as.integer64(c("110840168062", "23037001462202165", "5208707")))
  expect_true(doc_validar(110840168062, "cno"))
  expect_true(doc_validar(5208707, "municipio"))
  # A NUP's 17 digits are exact in integer64; a double from 2^53 up may
  # have lost its last digits, and is no NUP.
  expect_identical(doc_validar(bit64::as.integer64("23037001462202165"), "nup"), TRUE)
  expect_identical(doc_diagnosticar(c(23037001462202165, 35137084819200905), "nup")$erros,
                   c(3L, 3L))
  # A completed double from 2^53 up would lose digits: it is missing.
  expect_identical(doc_completar(c(230370014622021, 5), "nup"), c(NA_real_, 515))
  expect_true(doc_validar(515, "nup"))
  expect_identical(doc_normalizar(35137084819200905, "nup"), NA_character_)
  bases <- bit64::as.integer64(c("230370014622021", "351370848192009"))
  expect_identical(doc_completar(bases, "nup"),
                   bit64::as.integer64(c("23037001462202165", "35137084819200905")))
  expect_identical(doc_completar(520870, "municipio"), 5208707)
  for (k in c("chave_acesso", "boleto")) {
    x <- fiscal_vectors$value[fiscal_vectors$tipo == k][1:3]
    expect_identical(doc_integer64(x, k), bit64::as.integer64(rep(NA, 3L)), label = k)
    expect_identical(doc_diagnosticar(4e15, k)$erros, 3L, label = k)
  }
  expect_identical(
    doc_identificar(c("35170458716523000119550010000000121000123458",
                      "00196758600001026560000001149718606852452211", "5208707", "11.084.01680/62"),
                    c("chave_acesso", "boleto", "municipio", "cno")),
    c("chave_acesso", "boleto", "municipio", "cno")
  )
})

test_that("an emitter of three zeros and letters is no CPF, whatever its sums", {
  # A CPF base with letters, its check digits computed over their values.
  base <- c(1, 2, 3, 17, 18, 19, 4, 5, 6)
  d1 <- ten_times_mod11(sum(base * 10:2))
  d2 <- ten_times_mod11(sum(c(base, d1) * 11:2))
  fields <- paste0("352401", "000123ABC456", d1, d2, "55", "001", "000000001", "1", "00000001")
  values <- utf8ToInt(fields) - 48L
  key <- paste0(fields, eleven_minus_mod11(sum(values * rev(rep_len(2:9, 43L)))))
  expect_identical(doc_diagnosticar(key, "chave_acesso")$erros, 3L)
  expect_identical(doc_completar(fields, "chave_acesso"), NA_character_)
  expect_identical(doc_chave_partes(key)$emitente_valido, FALSE)
})
