# Threads: the setting, its default, and the same answers whatever it is.
# A call spreads its element loop over threads from 10,000 elements on; it
# works in chunks of 2^20 elements and hands the threads blocks of 4096.

# Runs `code` with the environment variables `vars` set (a named character
# vector; NA unsets one), then puts each back as it was.
with_env <- function(vars, code) {
  old <- Sys.getenv(names(vars), unset = NA, names = TRUE)
  set_env <- function(v) {
    if (any(!is.na(v))) do.call(Sys.setenv, as.list(v[!is.na(v)]))
    if (any(is.na(v))) Sys.unsetenv(names(v)[is.na(v)])
  }
  on.exit(set_env(old))
  set_env(vars)
  code
}

# The variables that bound the number of threads: all unset, but those given.
limits <- function(...) {
  vars <- c(OMP_THREAD_LIMIT = NA, QUINTAREL_THREADS = NA, `_R_CHECK_LIMIT_CORES_` = NA)
  given <- c(...)
  vars[names(given)] <- given
  vars
}
cores <- parallel::detectCores(logical = TRUE)

test_that("doc_threads() tells the number in use and sets it, returning the old one invisibly", {
  old <- doc_threads(1)
  on.exit(doc_threads(old))
  expect_visible(doc_threads())
  expect_identical(doc_threads(), 1L)
  two <- min(2L, cores)
  expect_invisible(doc_threads(2))
  expect_identical(doc_threads(), two)
  expect_identical(doc_threads(1L), two)
  expect_identical(doc_threads(), 1L)
})

test_that("doc_threads() is capped by the logical cores and by OMP_THREAD_LIMIT", {
  old <- doc_threads(2)
  on.exit(doc_threads(old))
  with_env(limits(), {
    doc_threads(cores + 5)
    expect_identical(doc_threads(), as.integer(cores))
    doc_threads(1e9)
    expect_identical(doc_threads(), as.integer(cores))
  })
  with_env(limits(OMP_THREAD_LIMIT = "1"), {
    doc_threads(8)
    expect_identical(doc_threads(), 1L)
  })
  # QUINTAREL_THREADS bounds the default only: a number asked for is kept.
  with_env(limits(QUINTAREL_THREADS = "1"), {
    doc_threads(cores)
    expect_identical(doc_threads(), as.integer(cores))
  })
})

test_that("doc_threads() refuses all but a whole number of at least 1, keeping the setting", {
  old <- doc_threads(1)
  on.exit(doc_threads(old))
  bad <- list(0, -1, 1.5, NA, NA_real_, NA_integer_, Inf, NaN, "2", TRUE, c(1, 2), numeric(0),
              bit64::as.integer64(2), list(2), 2 + 0i)
  for (n in bad) {
    expect_error(doc_threads(n), class = "quintarel_error_n", label = deparse(n))
    expect_identical(doc_threads(), 1L)
  }
  expect_snapshot(doc_threads(0), error = TRUE)
})

test_that("the default is half the logical cores, within the limits of the environment", {
  old <- doc_threads(2)
  on.exit(doc_threads(old))
  half <- max(1L, cores %/% 2L)
  case <- function(omp, quintarel, check, expected) {
    data.frame(omp, quintarel, check, expected, stringsAsFactors = FALSE)
  }
  cases <- rbind(
    case(NA,    NA,     NA,      half),
    case("1",   NA,     NA,      1L),
    case("3",   NA,     NA,      min(half, 3L)),
    case("abc", NA,     NA,      half),
    case(NA,    "1",    NA,      1L),
    case(NA,    "3",    NA,      min(half, 3L)),
    case(NA,    "1000", NA,      half),
    case(NA,    "0",    NA,      half),
    case(NA,    "2.5",  NA,      half),
    case(NA,    NA,     "TRUE",  min(half, 2L)),
    case(NA,    NA,     "false", half),
    case("1",   NA,     "TRUE",  1L),
    case(NA,    "1",    "false", 1L)
  )
  for (i in seq_len(nrow(cases))) {
    vars <- limits(OMP_THREAD_LIMIT = cases$omp[i], QUINTAREL_THREADS = cases$quintarel[i],
                   `_R_CHECK_LIMIT_CORES_` = cases$check[i])
    got <- with_env(vars, quintarel:::default_threads())
    expect_identical(got, as.integer(cases$expected[i]),
                     label = paste(names(vars), vars, sep = "=", collapse = " "))
  }
})

test_that("the file functions fork every core but one until doc_threads() is given a number", {
  the <- quintarel:::the
  old <- doc_threads(2)
  was <- the$threads_set
  on.exit({
    doc_threads(old)
    the$threads_set <- was
  })
  the$threads_set <- NULL
  all_but_one <- max(1L, cores - 1L)
  cases <- list(
    list(limits(), all_but_one),
    list(limits(OMP_THREAD_LIMIT = "3"), min(all_but_one, 3L)),
    list(limits(QUINTAREL_THREADS = "1"), 1L),
    list(limits(`_R_CHECK_LIMIT_CORES_` = "TRUE"), min(all_but_one, 2L))
  )
  for (case in cases) {
    expect_identical(with_env(case[[1L]], quintarel:::file_workers()), as.integer(case[[2L]]),
                     label = paste(names(case[[1L]]), case[[1L]], sep = "=", collapse = " "))
  }
  doc_threads(3)
  expect_identical(quintarel:::file_workers(), min(3L, as.integer(cores)))
})

# The inputs of the property test: a few thousand distinct values, repeated,
# since R strings are expensive to make. One text in about 37 has a
# character outside ASCII, which the main thread reads again after the
# workers: punctuation that is skipped, a letter or a full-width digit that
# makes no document, text marked latin1 and "bytes".
set.seed(21)
cpfs <- valid_documents("cpf", 1000)
errados <- replace_at(cpfs, 11L, (as.integer(substr(cpfs, 11L, 11L)) + 1L) %% 10L)
fora_ascii <- function(doc, k) {
  switch(k %% 6L + 1L,
         paste0(substr(doc, 1L, 3L), "\u00a0", substring(doc, 4L)),
         paste0(doc, "\u2013"),
         paste0(substr(doc, 1L, 10L), "\u00e9"),
         paste0(substr(doc, 1L, 10L), "\uff15"),
         iconv(paste0(doc, "\u00a0"), "UTF-8", "latin1"),
         `Encoding<-`(paste0(doc, "\xe9"), "bytes"))
}
textos <- c(fill_mask(cpfs[1:500], kind_mask[["cpf"]]), cpfs[501:1000], errados, NA, "", "12",
            "111.111.111-11", paste0(cpfs[1], "9"), "abc")
com_fora <- seq(5L, length(textos), by = 37L)
textos[com_fora] <- mapply(fora_ascii, textos[com_fora], seq_along(com_fora), USE.NAMES = FALSE)
# Arrow text is UTF-8: the same texts without the ones marked latin1 or "bytes".
textos_utf8 <- textos[!Encoding(textos) %in% c("latin1", "bytes")]
# More levels than the threshold, so that the levels are judged on threads too.
niveis <- c(sprintf("%011.0f", 11144477700 + seq_len(60000)), textos[!is.na(textos)])
niveis_utf8 <- niveis[!Encoding(niveis) %in% c("latin1", "bytes")]
numeros <- c(as.double(cpfs), as.double(errados), NA, NaN, -11144477735, 11144477735.5, Inf,
             1e20, 0, 12)
inteiros64 <- bit64::as.integer64(c(cpfs, errados, NA, "-11144477735", "9223372036854775807",
                                    "0", "12"))
inteiros <- c(as.integer(valid_documents("cpf", 500, zeros = 2L)), NA, -1234L, 12L)

rep_integer64 <- function(x, n) structure(rep_len(unclass(x), n), class = "integer64")
arrow <- function(x) nanoarrow::as_nanoarrow_array(x)

# Each form makes an input of n elements. `completar`: doc_completar()
# threads on it (it does on numbers); `fluxo`: the input can be read only
# once, so every call gets a new one.
forma <- function(make, completar = FALSE, fluxo = FALSE) {
  list(make = make, completar = completar, fluxo = fluxo)
}
formas <- list(
  texto = forma(function(n) rep_len(textos, n)),
  fator = forma(function(n) {
    structure(rep_len(c(seq_along(niveis), NA), n), levels = niveis, class = "factor")
  }),
  double = forma(function(n) rep_len(numeros, n), completar = TRUE),
  integer64 = forma(function(n) rep_integer64(inteiros64, n), completar = TRUE),
  integer = forma(function(n) rep_len(inteiros, n), completar = TRUE),
  # Compact sequences and deferred strings have no data pointer: the main
  # thread fetches their regions or elements.
  sequencia = forma(function(n) 1000000000L:(1000000000L + as.integer(n) - 1L),
                    completar = TRUE),
  adiado = forma(function(n) as.character(1000000000L:(1000000000L + as.integer(n) - 1L))),
  arrow_texto = forma(function(n) arrow(rep_len(textos_utf8, n))),
  arrow_int64 = forma(function(n) arrow(rep_integer64(inteiros64, n)), completar = TRUE),
  arrow_dicionario = forma(function(n) {
    arrow(factor(rep_len(niveis_utf8, n), levels = niveis_utf8))
  }),
  # Two batches that split the input at an odd place.
  arrow_fluxo = forma(function(n) {
    k <- n %/% 3L + 1L
    nanoarrow::basic_array_stream(list(arrow(rep_len(textos_utf8, k)),
                                       arrow(rep_len(rev(textos_utf8), n - k))))
  }, fluxo = TRUE)
)

# The first positions where two results differ, NA when they differ only in
# attributes or in the kind of missing value; none when they are identical.
# waldo's report on a million elements would take minutes.
onde_diferem <- function(a, b) {
  if (identical(a, b)) return(integer(0))
  if (length(a) != length(b) || !identical(attributes(a), attributes(b)) ||
      is.list(a) != is.list(b)) {
    return(NA_integer_)
  }
  if (is.list(a)) return(unlist(Map(onde_diferem, a, b)))
  na_a <- is.na(a)
  na_b <- is.na(b)
  at <- head(which(na_a != na_b | (!na_a & !na_b & a != b)), 5)
  if (length(at) == 0L) NA_integer_ else at
}

expect_same <- function(object, expected, label = deparse1(substitute(object))) {
  expect_identical(onde_diferem(object, expected), integer(0), label = label)
}

rotinas <- list(
  validar = function(x) doc_validar(x),
  diagnosticar = function(x) as.list(doc_diagnosticar(x)[c("resultado", "erros")]),
  integer64 = function(x) doc_integer64(x),
  completar = function(x) from_arrow(doc_completar(x))
)

# Odd sizes above the threshold: the last block of 4096 is partial, and the
# larger crosses a chunk of 2^20. The tests on four threads and large inputs
# are not for CRAN, which allows two cores and a few seconds.
tamanhos <- c(10007, 50001, 2^20 + 3)

# Runs the routines named `usadas` on input() with 1, 2 and 4 threads, and
# expects the answers of one thread every time.
expect_same_with_threads <- function(input, usadas, label) {
  um <- NULL
  for (k in c(1, 2, 4)) {
    doc_threads(k)
    got <- lapply(rotinas[usadas], function(rotina) rotina(input()))
    if (is.null(um)) {
      um <- got
      next
    }
    for (rotina in usadas) {
      expect_same(got[[rotina]], um[[rotina]],
                  label = sprintf("%s(%s), %d threads", rotina, label, k))
    }
  }
}

test_that("every form gives the same answers, element by element, with 1, 2 and 4 threads", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "valgrind runs one thread at a time")
  old <- doc_threads(2)
  on.exit(doc_threads(old))
  for (n in tamanhos) {
    for (nome in names(formas)) {
      f <- formas[[nome]]
      # Made once otherwise, so that a deferred string keeps the elements the
      # first call made, and stays deferred.
      x <- if (!f$fluxo) f$make(n)
      input <- function() if (f$fluxo) f$make(n) else x
      usadas <- if (f$completar) names(rotinas) else setdiff(names(rotinas), "completar")
      expect_same_with_threads(input, usadas, sprintf("%s, n = %.0f", nome, n))
    }
  }
})

test_that("each element of a large register gets the answer of its value alone", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "valgrind runs one thread at a time")
  old <- doc_threads(4)
  on.exit(doc_threads(old))
  n <- 2^20 + 3
  posicao <- rep_len(seq_along(textos), n)
  expect_same(doc_diagnosticar(rep_len(textos, n))$erros,
              doc_diagnosticar(textos)$erros[posicao])
  expect_same(doc_integer64(rep_len(textos, n)), doc_integer64(textos)[posicao])
  posicao <- rep_len(seq_along(numeros), n)
  expect_same(doc_diagnosticar(rep_len(numeros, n))$erros,
              doc_diagnosticar(numeros)$erros[posicao])
  expect_same(doc_completar(rep_len(numeros, n)), doc_completar(numeros)[posicao])
  posicao <- rep_len(seq_along(inteiros64), n)
  expect_same(doc_completar(rep_integer64(inteiros64, n)),
              doc_completar(inteiros64)[posicao])
  # A sequence and its deferred texts are judged as the plain vector of their
  # values.
  sequencia <- formas$sequencia$make(n)
  erros <- doc_diagnosticar(sequencia + 0)$erros
  expect_same(doc_diagnosticar(sequencia)$erros, erros)
  expect_same(doc_diagnosticar(formas$adiado$make(n))$erros, erros)
  expect_same(doc_integer64(formas$adiado$make(n)), bit64::as.integer64(sequencia + 0))
})

test_that("every kind gives the same diagnosis with 1 and 4 threads", {
  skip_on_cran()
  old <- doc_threads(2)
  on.exit(doc_threads(old))
  set.seed(22)
  for (tipo in names(full_size)) {
    docs <- c(valid_documents(tipo, 300), valid_documents(tipo, 300, letters = tipo == "cnpj"))
    docs <- c(docs, replace_at(docs, full_size[[tipo]], "0"))
    x <- rep_len(docs, 123457)
    um <- with_threads(1, doc_diagnosticar(x, tipo))
    expect_same(with_threads(4, doc_diagnosticar(x, tipo)), um, label = tipo)
  }
})
