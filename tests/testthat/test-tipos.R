# The kinds beyond the first five: the published vectors and worked
# examples, then the properties every kind keeps.

vectors <- utils::read.delim(test_path("fixtures", "kinds-vectors.tsv"),
                             colClasses = "character")

test_that("every published vector gets its verdict, under each name of its kind", {
  for (k in unique(vectors$kind)) {
    rows <- vectors[vectors$kind == k, ]
    names_of_kind <- if (k == "pis") c("pis", "nis", "nit", "pasep", "PASEP") else k
    for (tipo in names_of_kind) {
      expect_identical(doc_validar(rows$value, tipo), as.logical(rows$valid), label = tipo)
    }
  }
})

test_that("the worked examples complete to their published documents", {
  cases <- data.frame(
    tipo = c("titulo", "titulo", "cnh", "cnh", "renavam", "renavam", "certidao", "cnj",
             "cnj", "caepf", "nit"),
    base = c("1023 8501 06", "9059 2981 01", "583167945", "337900751", "0063988496",
             "63988496", "104539 01 55 2013 1 00012 021 0000123", "0000002.2005.4.05.8100",
             "0000002-99.2005.4.05.8100", "034.567.892/001",
             "120.45678.90"),
    full = c("102385010671", "905929810116", "58316794534", "33790075108", "00639884962",
             "00639884962", "10453901552013100012021000012321", "00000026520054058100",
             "00000026520054058100", "03456789200107",
             "12045678905")
  )
  for (i in seq_len(nrow(cases))) {
    expect_identical(doc_completar(cases$base[i], cases$tipo[i]), cases$full[i],
                     label = paste(cases$tipo[i], cases$base[i]))
  }
})

test_that("status codes of the new kinds: which check failed, and what is no document", {
  cases <- data.frame(
    tipo = c("titulo", "titulo", "titulo", "titulo", "titulo", "titulo", "cnh", "cnh",
             "cnh", "certidao", "certidao", "cnj", "cnj", "cnj", "caepf", "caepf",
             "renavam", "cnh", "certidao"),
    x = c("102385010671", "102385010681", "102385010672", "102385010071", "102385012971",
          "905929810106", "33790075108", "33790075118", "33790075100",
          "10453901552013100012021000012321", "10453901552013100012021000012322",
          "0000002-65.2005.4.05.8100", "0000002-66.2005.4.05.8100",
          "0000002-99.2005.4.05.8100", "03456789200107", "03456789200108", "639884962",
          "11111111111", "104539015520131000120210000123210"),
    status = c(0L, 1L, 2L, 3L, 3L, 1L, 0L, 1L, 2L, 0L, 2L, 0L, 1L, 1L, 0L, 1L, 0L, 3L, 3L)
  )
  for (i in seq_len(nrow(cases))) {
    expect_identical(doc_diagnosticar(cases$x[i], cases$tipo[i])$erros, cases$status[i],
                     label = paste(cases$tipo[i], cases$x[i]))
  }
})

# `n` random bases of `tipo`, as texts; a título base carries a state code.
kind_bases <- function(tipo, n) {
  len <- reference_kinds$base[reference_kinds$name == tipo]
  m <- matrix(sample(as.character(0:9), n * len, replace = TRUE), nrow = n)
  b <- apply(m, 1L, paste, collapse = "")
  if (tipo == "titulo") b <- paste0(substr(b, 1L, 8L), sprintf("%02d", sample.int(28L, n, TRUE)))
  b
}

test_that("a completed base validates; a changed check digit never does", {
  set.seed(18)
  for (k in new_kinds) {
    facts <- reference_kinds[reference_kinds$name == k, ]
    full <- doc_completar(kind_bases(k, 300), k)
    expect_true(all(nchar(full) == facts$size), label = k)
    expect_true(all(doc_validar(full, k)), label = k)
    for (p in eval(parse(text = facts$checks))) {
      d <- (as.integer(substr(full, p, p)) + sample.int(9L, 300L, TRUE)) %% 10L
      changed <- paste0(substr(full, 1L, p - 1L), d, substr(full, p + 1L, facts$size))
      expect_false(any(doc_validar(changed, k)), label = paste(k, p))
    }
  }
})

test_that("a CNJ number never validates with any one digit changed", {
  # 97 is prime, so no change of one digit keeps the remainder.
  set.seed(97)
  full <- doc_gerar(200, "cnj")
  for (p in seq_len(20L)) {
    d <- (as.integer(substr(full, p, p)) + sample.int(9L, 200L, TRUE)) %% 10L
    changed <- paste0(substr(full, 1L, p - 1L), d, substr(full, p + 1L, 20L))
    expect_false(any(doc_validar(changed, "cnj")), label = p)
  }
})

test_that("generated documents validate and go through normalising and formatting", {
  set.seed(3)
  for (k in new_kinds) {
    facts <- reference_kinds[reference_kinds$name == k, ]
    g <- doc_gerar(50, k)
    f <- doc_gerar(50, k, formatado = TRUE)
    expect_true(all(doc_validar(c(g, f), k)), label = k)
    expect_identical(doc_normalizar(doc_formatar(g, k), k), g, label = k)
    shape <- gsub("[0-9]", "#", doc_formatar(g, k))
    expect_identical(unique(shape), facts$mask, label = k)
  }
})

test_that("títulos name their state, and are drawn for the state asked", {
  expect_identical(
    doc_uf_titulo(c(a = "1023 8501 06 71", b = "905929810116", c = "102385010672", d = NA)),
    c(a = "PR", b = "SP", c = NA, d = NA)
  )
  expect_identical(doc_uf_titulo(4356870906), "SC")
  set.seed(5)
  expect_identical(unique(doc_uf_titulo(doc_gerar(20, "titulo", uf = "mg"))), "MG")
  expect_error(doc_gerar(2, "cnh", uf = "SP"), class = "quintarel_error_uf")
})

test_that("certidão and CNJ numbers have no number form; the others widen theirs", {
  expect_identical(doc_diagnosticar(c(1.045e31, 2200540581), "cnj")$erros, c(3L, 3L))
  expect_identical(doc_validar(bit64::as.integer64("22005405810065"), "cnj"), FALSE)
  expect_identical(doc_completar(bit64::as.integer64("22005405810000"), "cnj"),
                   bit64::as.integer64(NA))
  expect_identical(doc_completar(1023850106, "titulo"), 102385010671)
  expect_identical(doc_integer64(c("10453901552013100012021000012321", NA), "certidao"),
                   bit64::as.integer64(c(NA, NA)))
  expect_identical(doc_integer64("0000002-65.2005.4.05.8100", "cnj"), bit64::as.integer64(NA))
  expect_identical(doc_integer64("1023 8501 06 71", "titulo"),
                   bit64::as.integer64("102385010671"))
  expect_true(doc_validar(639884962, "renavam"))
  expect_true(doc_validar(3456789200107, "caepf"))
  expect_identical(doc_validar(c(58316794534, 3456789200107), "cnh"), c(TRUE, FALSE))
})

test_that("the new kinds read Arrow and threads as R vectors on one thread", {
  set.seed(7)
  for (k in new_kinds) {
    x <- c(doc_gerar(6000, k), kind_bases(k, 6000), NA)
    want <- with_threads(1, doc_diagnosticar(x, k))
    expect_identical(with_threads(4, doc_diagnosticar(x, k)), want, label = k)
    got <- doc_validar(nanoarrow::as_nanoarrow_array(x), k)
    expect_identical(got, want$resultado, label = k)
  }
})

test_that("kinds without a published mask are not masked", {
  for (k in c("cnpj", "titulo", "cnh", "certidao")) {
    expect_error(doc_anonimizar("102385010671", k), class = "quintarel_error_tipo")
  }
  expect_identical(doc_anonimizar("120.45678.90-5", "nis"), "***.45678.90-*")
})
