# Arrow input answered through R values or R strings gives the answers of
# the R values of the same bytes, whatever the session's locale.

test_that("text functions answer Arrow texts outside ASCII as R strings, in UTF-8 and C locales", {
  expect_identical(arrow_r_disagreements(), character(0))
  # The C locale in a session of its own: the locale is read when R starts.
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressMessages(library(quintarel))",
    sprintf("source(%s)", deparse(normalizePath(test_path("helper-arrow-r.R")))),
    "writeLines(c(as.character(l10n_info()[['UTF-8']]), arrow_r_disagreements()))"
  ), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script)),
                 stdout = TRUE, stderr = FALSE,
                 env = c("LC_ALL=C",
                         paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":")))))
  expect_identical(out, "FALSE")
})

# Strings of `texts` as an Arrow array of `schema` (string or large_string),
# each "\u0001" written as a NUL byte, which an R string cannot hold.
nul_array <- function(texts, schema = nanoarrow::na_string()) {
  bytes <- lapply(texts, function(s) {
    b <- charToRaw(if (is.na(s)) "" else s)
    b[b == as.raw(1L)] <- as.raw(0L)
    b
  })
  ends <- cumsum(lengths(bytes))
  offsets <- if (identical(schema$format, "U")) bit64::as.integer64(c(0, ends)) else c(0L, ends)
  array_from_buffers(schema, !is.na(texts),
                     list(nanoarrow::as_nanoarrow_buffer(offsets),
                          nanoarrow::as_nanoarrow_buffer(unlist(bytes) %||% raw(0))))
}

test_that("a NUL byte is punctuation on the paths through R values, as to validation", {
  titulo <- doc_completar("1023850106", "titulo")
  ie <- doc_formatar(doc_completar("1100424911", "ie", uf = "SP"), "ie", uf = "SP")
  texts <- c("111.444\u0001.777-35", "\u0001", "11\u0001.222.333/0001-81\u0001", NA,
             paste0(substr(titulo, 1, 4), "\u0001", substring(titulo, 5)),
             paste0("\u0001", ie), "12\u00014", "0000002.2005.4.05.8100\u0001")
  read <- gsub("\u0001", "", texts, fixed = TRUE)
  calls <- list(
    validar_ie = function(x) doc_validar(x, "ie", uf = "SP"),
    normalizar_ie = function(x) doc_normalizar(x, "ie", uf = "SP"),
    formatar_ie = function(x) doc_formatar(x, "ie", uf = "SP"),
    completar_ie = function(x) doc_completar(x, "ie", uf = "SP"),
    regiao_fiscal = function(x) doc_regiao_fiscal(x),
    uf_titulo = function(x) doc_uf_titulo(x),
    cnpj_juntar = function(x) doc_cnpj_juntar(x, x, x),
    integer64_estrito = function(x) doc_integer64(x, "cpf", estrito = TRUE),
    integer64_certidao = function(x) doc_integer64(x, "certidao"),
    integer64_cnj = function(x) doc_integer64(x, "cnj"),
    completar_cnj = function(x) doc_completar(x, "cnj"),
    identificar = function(x) doc_identificar(x, c("cpf", "cnpj", "titulo", "cnj"))
  )
  arrays <- list(
    string = nul_array(texts), large_string = nul_array(texts, nanoarrow::na_large_string()),
    dictionary = array_from_buffers(
      nanoarrow::na_dictionary(nanoarrow::na_string()), !is.na(texts),
      list(nanoarrow::as_nanoarrow_buffer(c(2L, 0L, 1L, 0L, 5L, 4L, 3L, 6L))),
      dictionary = nul_array(texts[c(2, 3, 1, 7, 6, 5, 8)])
    )
  )
  for (name in names(calls)) {
    expected <- from_arrow(calls[[name]](nanoarrow::as_nanoarrow_array(read)))
    for (form in names(arrays)) {
      expect_identical(from_arrow(calls[[name]](arrays[[form]])), expected,
                       info = paste(name, form))
    }
  }
  # The answers are those of the R strings.
  expect_identical(from_arrow(doc_uf_titulo(arrays$string)), unname(doc_uf_titulo(read)))
  expect_identical(from_arrow(doc_completar(arrays$string, "ie", uf = "SP")),
                   unname(doc_completar(read, "ie", uf = "SP")))
})

test_that("Arrow numbers complete to the canonical text of an Inscrição Estadual, in every state", {
  for (s in quintarel:::ie_states$uf) {
    set.seed(27)
    # Round numbers, which as.character() writes in scientific notation, and
    # the leading digits of documents of the state, bases of its prefix.
    state <- quintarel:::ie_states[quintarel:::ie_states$uf == s, ]
    documents <- as.numeric(doc_normalizar(doc_gerar(3, "ie", uf = s), "ie", uf = s))
    v <- c(800000, 1e6, 12e5, 1, documents %/% 10^(state$size - state$base), NA)
    expected <- unname(doc_normalizar(doc_completar(v, "ie", uf = s), "ie", uf = s))
    expect_false(anyNA(expected[5:7]))
    small <- !is.na(v) & v <= .Machine$integer.max
    forms <- list(double = list(nanoarrow::as_nanoarrow_array(v), expected),
                  int64 = list(nanoarrow::as_nanoarrow_array(bit64::as.integer64(v)), expected),
                  int32 = list(nanoarrow::as_nanoarrow_array(as.integer(v[small])),
                               expected[small]))
    for (form in names(forms)) {
      expect_identical(from_arrow(doc_completar(forms[[form]][[1L]], "ie", uf = s)),
                       forms[[form]][[2L]], info = paste(s, form))
    }
  }
})
