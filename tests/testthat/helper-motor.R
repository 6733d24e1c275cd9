# The answers of every text function, for every kind and every input form,
# to R values and to the Arrow values of the same bytes, over hostile
# values. Sourced by test-motor.R in this session and in one of the C
# locale, with the other helpers; written with escapes only, so that a
# session in any locale reads the same texts.

# Hostile texts around `docs` (valid documents of a kind): formatted, with
# separators, letters, characters and digits outside ASCII, mask characters
# and published masks, NUL bytes (written "\u0001": an R string cannot hold
# one, and the R value stands without it), long texts and the degenerate
# ones. All marked UTF-8.
motor_texts <- function(docs, formatted, published) {
  size <- max(nchar(docs))
  at <- function(s, k, extra) paste0(substr(s, 1L, k), extra, substring(s, k + 1L))
  enc2utf8(c(
    docs, formatted, published, gsub("[^0-9*]", "", published),
    substr(docs, 1L, size - 2L), substr(docs, 2L, size), paste0(docs, "7"), tolower(docs),
    at(docs, 3L, "\u00a0"), at(formatted, 4L, "\u2013"), at(docs, 2L, "\u2212"),
    at(docs, 5L, "\u00e9"), at(docs, 1L, "\uff11"), at(docs, 6L, "\u0661"), at(docs, 2L, "\u00b2"),
    at(docs, 3L, "*"), at(docs, 3L, "#"), at(docs, 4L, "\u2217"), at(docs, 2L, "x"),
    at(docs, 3L, "\u0001"), paste0("\u0001", formatted), at(published, 2L, "\u0001"),
    strrep("1", 40), strrep(paste0(docs[[1]], "."), 300), "", "-", "\u0001", NA, "0", "55",
    "NA", "NULL", "P", "p0110042430020"
  ))
}

# The R value an Arrow text stands for: its NUL bytes are punctuation.
without_nuls <- function(x) gsub("\u0001", "", x, fixed = TRUE)

# An Arrow array of `schema` (string or large_string) of the bytes of
# `texts`, each "\u0001" a NUL byte; "bytes" strings keep their bytes.
bytes_array <- function(texts, schema = nanoarrow::na_string()) {
  bytes <- lapply(texts, function(s) {
    b <- if (is.na(s)) raw(0) else charToRaw(s)
    b[b == as.raw(1L)] <- as.raw(0L)
    b
  })
  ends <- cumsum(as.double(lengths(bytes)))
  offsets <- if (identical(schema$format, "U")) {
    bit64::as.integer64(c(0, ends))
  } else {
    c(0L, as.integer(ends))
  }
  array_from_buffers(schema, !is.na(texts),
                     list(nanoarrow::as_nanoarrow_buffer(offsets),
                          nanoarrow::as_nanoarrow_buffer(c(raw(0), unlist(bytes)))))
}

# The input forms of texts: the R vector and the Arrow arrays of the same
# values, each a list of the R value and a maker of Arrow input (NULL for
# the R forms of the same Arrow input).
text_forms <- function(x) {
  plain <- without_nuls(x)
  latin1 <- plain
  one_byte <- !is.na(plain) & vapply(plain, function(s) all(utf8ToInt(s) < 256L), NA)
  latin1[one_byte] <- iconv(plain[one_byte], "UTF-8", "latin1")
  # Bytes of unknown encoding: the latin1 bytes, which Arrow cannot read as
  # UTF-8 either; every other text stays UTF-8.
  raw_bytes <- latin1
  Encoding(raw_bytes[one_byte]) <- "bytes"
  clean <- !grepl("\u0001", x, fixed = TRUE)
  list(
    string = list(r = plain, arrow = function() bytes_array(x)),
    large_string = list(r = plain, arrow = function() bytes_array(x, nanoarrow::na_large_string())),
    string_view = list(r = plain[clean], arrow = function() {
      nanoarrow::as_nanoarrow_array(plain[clean], schema = nanoarrow::na_string_view())
    }),
    dictionary = list(r = factor(plain),
                      arrow = function() nanoarrow::as_nanoarrow_array(factor(plain))),
    latin1 = list(r = latin1, arrow = function() bytes_array(enc2utf8(latin1))),
    bytes = list(r = raw_bytes, arrow = function() bytes_array(raw_bytes))
  )
}

# The input forms of numbers: doubles, integers and integer64, as R vectors
# and Arrow arrays.
number_forms <- function(v) {
  small <- v[is.na(v) | abs(v) < .Machine$integer.max]
  large <- bit64::as.integer64(trunc(v[is.na(v) | abs(v) < 9e18]))
  list(
    double = list(r = v, arrow = function() nanoarrow::as_nanoarrow_array(v)),
    integer = list(r = as.integer(trunc(small)),
                   arrow = function() nanoarrow::as_nanoarrow_array(as.integer(trunc(small)))),
    integer64 = list(r = large, arrow = function() {
      nanoarrow::as_nanoarrow_array(large, schema = nanoarrow::na_int64())
    })
  )
}

# Every text function, called for the kind `k` (and, for an Inscricao
# Estadual, the state `uf`); NULL where the function does not take the kind.
motor_calls <- function(k, uf) {
  list(
    normalizar = function(x) doc_normalizar(x, k, uf),
    normalizar_estrito = function(x) if (k != "ie") doc_normalizar(x, k, estrito = TRUE),
    normalizar_validos = function(x) doc_normalizar(x, k, uf, apenas_validos = TRUE),
    formatar = function(x) doc_formatar(x, k, uf),
    formatar_validos = function(x) doc_formatar(x, k, uf, apenas_validos = TRUE),
    completar = function(x) doc_completar(x, k, uf),
    anonimizar = function(x) if (k %in% quintarel:::masked_kinds) doc_anonimizar(x, k),
    cnpj_partes = function(x) if (k == "cnpj") doc_cnpj_partes(x),
    cnpj_juntar = function(x) if (k == "cnpj") doc_cnpj_juntar(x, "0001")
  )
}

# The values of every kind (of five states for an Inscricao Estadual) in
# every input form.
motor_cases <- function() {
  cases <- list()
  for (k in quintarel:::kinds) {
    for (uf in if (k == "ie") c("SP", "RO", "TO", "RN", "MG") else list(NULL)) {
      docs <- doc_gerar(4, k, uf = uf)
      if (k == "cnpj") docs <- c(docs, doc_gerar(4, k, alfanumerico = TRUE))
      published <- if (k %in% quintarel:::masked_kinds) doc_anonimizar(docs, k) else character(0)
      texts <- motor_texts(docs, doc_formatar(docs, k, uf), published)
      numbers <- c(suppressWarnings(as.double(docs)), -1, 2.5, NA, NaN, Inf, 1e20, 0, 191)
      cases[[paste(c(k, uf), collapse = "_")]] <- list(
        k = k, uf = uf, texts = texts, forms = c(text_forms(texts), number_forms(numbers))
      )
    }
  }
  cases
}

# A function's answer as R values: Arrow answers converted, errors as
# their class.
motor_answer <- function(f, x) {
  out <- tryCatch(f(x), error = function(e) class(e)[1L])
  if (inherits(out, c("nanoarrow_array", "nanoarrow_array_stream"))) out <- from_arrow(out)
  if (is.data.frame(out)) out else unname(out)
}

# The answers, and the calls whose R and Arrow answers differ, as
# "function case form positions" lines. Every Arrow form of the package
# (slices, record batches, vctrs, streams) is read for a few cases; the
# other cases as plain arrays.
motor_answers <- function() {
  set.seed(27)
  answers <- list()
  differ <- character(0)
  cases <- motor_cases()
  for (name in names(cases)) {
    case <- cases[[name]]
    calls <- motor_calls(case$k, case$uf)
    for (f in names(calls)) {
      for (form in names(case$forms)) {
        both <- r_and_arrow(calls[[f]], case$forms[[form]], case)
        if (is.null(both$r)) next
        answers[[paste(f, name, form)]] <- both$r
        if (!identical(both$r, both$a)) {
          at <- paste(differing(both$r, both$a), collapse = ",")
          differ <- c(differ, paste(f, name, form, at))
        }
      }
      if (name %in% c("cpf", "cnpj", "ie_SP", "certidao")) {
        differ <- c(differ, shape_disagreements(calls[[f]], case$texts, paste(f, name)))
      }
    }
  }
  list(answers = answers, differ = differ)
}

# The answers of `f` to the R values and to the Arrow input of a form; a
# completed number is written as its canonical text in Arrow.
r_and_arrow <- function(f, form, case) {
  r <- motor_answer(f, form$r)
  if (is.null(r)) {
    return(list())
  }
  if (is.numeric(r)) r <- unname(doc_normalizar(r, case$k, case$uf))
  list(r = r, a = motor_answer(f, form$arrow()))
}

# The Arrow forms of `texts` whose answer by `f` differs from the answer to
# the R values, as `label` and the form.
shape_disagreements <- function(f, texts, label) {
  r <- motor_answer(f, without_nuls(texts))
  if (is.null(r)) {
    return(character(0))
  }
  forms <- arrow_forms(texts, bytes_array)
  same <- vapply(forms, function(make) identical(motor_answer(f, make()), r), NA)
  if (all(same)) character(0) else paste(label, names(forms)[!same])
}

# The answers of `answers` (the name of a function of the helpers `files`)
# in a session of its own in the C locale, which is read when R starts: the
# child's exit status and what it saved.
c_locale_answers <- function(files, answers) {
  script <- tempfile(fileext = ".R")
  saved <- tempfile(fileext = ".rds")
  on.exit(unlink(c(script, saved)))
  helpers <- normalizePath(test_path(files))
  writeLines(c(
    "suppressMessages(library(quintarel))",
    "env <- new.env(parent = asNamespace('quintarel'))",
    sprintf("for (f in %s) sys.source(f, envir = env)", paste(deparse(helpers), collapse = "")),
    "stopifnot(!l10n_info()[['UTF-8']])",
    sprintf("saveRDS(env$%s(), %s)", answers, deparse(saved))
  ), script)
  status <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script)),
                    stdout = FALSE, stderr = FALSE,
                    env = c("LC_ALL=C",
                            paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":")))))
  list(status = status, answers = if (status == 0L) readRDS(saved))
}
