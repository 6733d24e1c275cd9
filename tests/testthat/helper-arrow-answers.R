# The same-answers property of Arrow input: every function gives on an Arrow
# input what it gives on the R vector of the same values. test-arrow.R checks
# it on fixed values of every Arrow type; the test-arrow-formas-*.R files on
# random values of each kind in every Arrow form, one group of types a file,
# so that the files run side by side.

# Under valgrind, where every call is about 30 times slower, the properties
# run over two kinds: memory faults depend on the form and the type, and
# these two read digits and letters.
arrow_kinds_read <- function() {
  if (Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind") c("cpf", "cnpj") else table_kinds()
}

# The value of `expr`, or the message of its error, so that a comparison
# shows what failed and the test goes on with the other cases.
answer_or_error <- function(expr) {
  tryCatch(expr, error = function(e) paste("error:", conditionMessage(e)))
}

# What every function gives on `x`, in `tipo`.
r_answers <- function(x, tipo) {
  diag <- doc_diagnosticar(x, tipo)
  list(resultado = diag$resultado, erros = diag$erros, validar = doc_validar(x, tipo),
       integer64 = doc_integer64(x), normalizar = doc_normalizar(x, tipo),
       formatar = doc_formatar(x, tipo), completar = doc_completar(x, tipo))
}

# `got` is `want`; a failure names the first element that differs, which
# says more than a whole diff and costs far less over hundreds of cases.
expect_same_values <- function(got, want, label) {
  ok <- identical(got, want)
  message <- ""
  if (!ok && (length(got) != length(want) || !identical(class(got), class(want)))) {
    message <- sprintf("%s: %s of length %d (%s), not %s of length %d", label, class(got)[1],
                       length(got), toString(utils::head(format(got), 3)), class(want)[1],
                       length(want))
  } else if (!ok) {
    k <- which(is.na(got) != is.na(want) | (!is.na(got) & got != want))[1]
    message <- sprintf("%s: element %d is %s, not %s", label, k, format(got[k]),
                       format(want[k]))
  }
  expect(ok, message)
}

# Every function on the Arrow input that `arrow()` makes gives what it gives
# on the R vector `r`; `want` is r_answers(r, tipo).
expect_answers_of <- function(arrow, r, tipo, label, want = r_answers(r, tipo)) {
  diag <- answer_or_error(doc_diagnosticar(arrow(), tipo))
  if (!is.data.frame(diag)) diag <- list(dado = diag, resultado = diag, erros = diag)
  got <- list(resultado = diag$resultado, erros = diag$erros,
              validar = answer_or_error(doc_validar(arrow(), tipo)),
              integer64 = answer_or_error(doc_integer64(arrow())),
              normalizar = answer_or_error(from_arrow(doc_normalizar(arrow(), tipo))),
              formatar = answer_or_error(from_arrow(doc_formatar(arrow(), tipo))),
              completar = answer_or_error(from_arrow(doc_completar(arrow(), tipo))))
  # The text functions answer Arrow with Arrow text, a completed number too.
  want$completar <- as_text_answer(want$completar, tipo)
  expect_s3_class(diag$dado, "nanoarrow_vctr")
  for (k in names(want)) expect_same_values(got[[k]], want[[k]], paste(label, k))
}

# The array of each Arrow type the package reads, from the R vector of its
# values (dictionaries of other index types are made by dictionary_array()).
arrow_makers <- list(
  string = function(x) nanoarrow::as_nanoarrow_array(x),
  large_string = function(x) {
    nanoarrow::as_nanoarrow_array(x, schema = nanoarrow::na_large_string())
  },
  string_view = function(x) {
    nanoarrow::as_nanoarrow_array(x, schema = nanoarrow::na_string_view())
  },
  dictionary = function(x) nanoarrow::as_nanoarrow_array(factor(x)),
  int64 = function(x) nanoarrow::as_nanoarrow_array(x),
  # Above 2^63 - 1 as uint64 where the integer64 is negative. (The helpers
  # of helper-arrow.R, sourced after this file, are found when called.)
  uint64 = function(x) uint64_array(x),
  int32 = function(x) nanoarrow::as_nanoarrow_array(x),
  double = function(x) double_array(x)
)

# Random values of each sort for the same-answers property: texts around the
# documents of the kind (more nulls, and a text that is not valid UTF-8,
# which is read byte by byte), and numbers around them.
random_texts <- function(tipo, n) {
  x <- random_values(tipo, n)
  x[sample.int(length(x), n %/% 4L)] <- NA
  invalid <- paste0(valid_documents(tipo, 1), "\xc3")
  Encoding(invalid) <- "UTF-8"
  sample(c(x, invalid))
}

random_doubles <- function(tipo, n) {
  d <- as.double(valid_documents(tipo, n))
  sample(c(d, d + sample(1:9, n, TRUE), floor(d / 10^sample(1:6, n, TRUE)),
           d * 10 + sample(0:9, n, TRUE), -d, d + 0.5, 0, 1, 2^53 + 2, NA, NaN, Inf, -Inf,
           2^63, 1e19))
}

random_integer64 <- function(tipo, n) {
  d <- random_doubles(tipo, n)
  d <- d[!is.na(d) & abs(d) < 2^62 & d == trunc(d)]
  sample(c(bit64::as.integer64(d),
           bit64::as.integer64(c(NA, NA, "9223372036854775807", "-9223372036854775807",
                                 "1000000000000000000"))))
}

random_integers <- function(tipo, n) {
  d <- as.double(valid_documents(tipo, n, zeros = max(full_size[[tipo]] - 9L, 0L)))
  d <- c(d, d + 1, floor(d / 10), -d)
  # A CNJ number's check digits follow its sequence, so its zeros do not
  # make it small.
  d <- d[abs(d) <= .Machine$integer.max]
  sample(c(as.integer(d), NA, 0L, .Machine$integer.max, -.Machine$integer.max))
}

# For each Arrow type of the property, its random values and its maker.
random_arrow_types <- list(
  string = list(values = random_texts, make = arrow_makers$string),
  large_string = list(values = random_texts, make = arrow_makers$large_string),
  string_view = list(values = random_texts, make = arrow_makers$string_view),
  # A factor of each piece: every batch and slice has a dictionary of its
  # own. An empty dictionary has a test of its own.
  dictionary = list(values = random_texts, make = arrow_makers$dictionary, empty = FALSE),
  int64 = list(values = random_integer64, make = arrow_makers$int64),
  uint64 = list(values = random_integer64, make = arrow_makers$uint64),
  int32 = list(values = random_integers, make = arrow_makers$int32),
  double = list(values = random_doubles, make = arrow_makers$double)
)

# The property on random values of every kind read, for the Arrow types
# `types` (names of random_arrow_types), in every Arrow form.
expect_every_form_answers <- function(types) {
  set.seed(1111)
  n <- if (Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind") 4L else 12L
  for (tipo in arrow_kinds_read()) {
    for (type in types) {
      k <- random_arrow_types[[type]]
      r <- k$values(tipo, n)
      want <- r_answers(r, tipo)
      forms <- arrow_forms(r, k$make, empty = !isFALSE(k$empty))
      for (form in names(forms)) {
        expect_answers_of(forms[[form]], r, tipo, paste(tipo, type, form), want)
      }
    }
  }
}
