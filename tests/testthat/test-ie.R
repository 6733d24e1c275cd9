# Inscrição Estadual: every state's vectors, the readings chosen where the
# sources disagree, and the state argument.

ie <- utils::read.delim(test_path("fixtures", "ie-vectors.tsv"), colClasses = "character")

test_that("every state's vectors get their verdict, by one state and by a state column", {
  for (s in unique(ie$uf)) {
    rows <- ie[ie$uf == s, ]
    expect_identical(doc_validar(rows$value, "ie", uf = tolower(s)), as.logical(rows$valid),
                     label = s)
  }
  expect_identical(doc_validar(ie$value, "IE", uf = ie$uf), as.logical(ie$valid))
  expect_length(unique(ie$uf), 27L)
})

test_that("the disputed readings are the documented ones", {
  chosen <- data.frame(
    uf = c("GO", "GO", "GO", "GO", "MS", "DF", "AL", "AM", "PE", "MT"),
    x = c("209935634", "298175606", "110944021", "101056321", "503521418", "0844622240830",
          "241708206", "000000000", "18637302613755", "130000019"),
    valid = c(TRUE, TRUE, FALSE, TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, TRUE)
  )
  expect_identical(doc_validar(chosen$x, "ie", uf = chosen$uf), chosen$valid)
})

test_that("status codes: which check failed, and what is no document", {
  cases <- data.frame(
    uf = c("SP", "SP", "SP", "SP", "SP", "MG", "MG", "BA", "BA", "RJ", "AC", "SP"),
    x = c("110.042.490.114", "110.042.491.114", "110.042.490.115", "P-01100424.3/002",
          "P-01100424.3/999", "062.307.904/0081", "062.307.904/0091", "1234567-48",
          "1234567-58", "99.999.99-4", "02.004.823/001-12", "P-01100424.4/002"),
    status = c(0L, 1L, 2L, 0L, 0L, 0L, 1L, 0L, 2L, 1L, 3L, 1L)
  )
  got <- doc_diagnosticar(cases$x, "ie", uf = cases$uf)
  expect_identical(got$erros, cases$status)
  expect_identical(got$dado, cases$x)
})

test_that("an unknown or missing state: an error alone, no document in a column", {
  expect_error(doc_validar("110042490114", "ie"), class = "quintarel_error_uf")
  expect_error(doc_validar("110042490114", "ie", uf = "XX"), class = "quintarel_error_uf")
  expect_error(doc_validar(c("1", "2", "3"), "ie", uf = c("SP", "MG")),
               class = "quintarel_error_uf")
  expect_error(doc_validar("11144477735", "cpf", uf = "SP"), class = "quintarel_error_uf")
  x <- c(a = "110.042.490.114", b = "110.042.490.114", c = "062.307.904/0081")
  expect_identical(suppressWarnings(doc_validar(x, "ie", uf = c("SP", NA, "xx"))),
                   c(a = TRUE, b = FALSE, c = FALSE))
  expect_identical(suppressWarnings(doc_diagnosticar(x, "ie", uf = c("SP", NA, "MG")))$erros,
                   c(0L, 3L, 0L))
  expect_identical(suppressWarnings(doc_formatar(x, "ie", uf = factor(c("SP", NA, "MG")))),
                   c(a = "110.042.490.114", b = NA, c = "062.307.904/0081"))
  expect_snapshot(doc_validar("1", "ie", uf = "XX"), error = TRUE)
})

test_that("completed and generated numbers validate and keep their form", {
  set.seed(27)
  for (s in unique(ie$uf)) {
    g <- doc_gerar(40, "ie", uf = s)
    f <- doc_gerar(40, "ie", uf = s, formatado = TRUE)
    expect_true(all(doc_validar(c(g, f), "ie", uf = s)), label = s)
    expect_identical(doc_normalizar(doc_formatar(g, "ie", uf = s), "ie", uf = s), g, label = s)
    expect_identical(doc_completar(g, "ie", uf = s), g, label = s)
    n <- as.numeric(g)
    expect_identical(doc_validar(n, "ie", uf = s), rep(TRUE, 40L), label = s)
  }
  expect_identical(doc_completar(c("1100424911", "06230790400", "1234567", NA), "ie",
                                 uf = c("SP", "MG", "BA", "SP")),
                   c("110042490114", "0623079040081", "123456748", NA))
  expect_identical(doc_normalizar(c("P-01100424.3/002", "110.042.490.114"), "ie", uf = "SP"),
                   c("P011004243002", "110042490114"))
})

test_that("a changed check digit never validates, in any state", {
  set.seed(9)
  for (s in unique(ie$uf)) {
    g <- doc_gerar(100, "ie", uf = s)
    last <- nchar(g)
    d <- (as.integer(substr(g, last, last)) + sample.int(9L, 100L, TRUE)) %% 10L
    expect_false(any(doc_validar(paste0(substr(g, 1L, last - 1L), d), "ie", uf = s)),
                 label = s)
  }
})

test_that("by a state column, threads and Arrow give what one state at a time gives", {
  set.seed(4)
  states <- sample(unique(ie$uf), 30000, replace = TRUE)
  x <- vapply(split(seq_along(states), states), length, 1L)
  values <- character(length(states))
  for (s in names(x)) values[states == s] <- doc_gerar(x[[s]], "ie", uf = s)
  values[sample.int(30000, 3000)] <- "12345678"
  want <- with_threads(1, doc_diagnosticar(values, "ie", uf = states))
  expect_identical(with_threads(4, doc_diagnosticar(values, "ie", uf = states)), want)
  expect_identical(doc_validar(nanoarrow::as_nanoarrow_array(values), "ie", uf = states),
                   want$resultado)
  for (s in c("SP", "BA")) {
    expect_identical(doc_validar(values[states == s], "ie", uf = s),
                     want$resultado[states == s])
  }
})

test_that("a state's form is the one the text's length names: one check digit per base", {
  cases <- data.frame(
    uf = c("RO", "RO", "RO", "RO", "RO", "RO", "TO", "TO", "TO", "TO", "TO", "SP", "SP", "SP"),
    x = c("101625213", "101625219", "00000563293781", "00000563293784", "0000000062521-3",
          "101.50534-0", "030546370", "030546372", "00030546370", "30546370", "00297474979",
          "0110042490114", "110042490114", "P011004243002"),
    status = c(0L, 1L, 0L, 1L, 0L, 0L, 0L, 1L, 1L, 0L, 3L, 3L, 0L, 0L)
  )
  got <- doc_diagnosticar(cases$x, "ie", uf = cases$uf)
  expect_identical(got$erros, cases$status)
  # A number cannot tell its form: RO's is the current one, TO's the one of its digits.
  numbers <- data.frame(
    uf = c("RO", "RO", "RO", "TO", "TO", "TO"),
    x = c(101625213, 101625219, 563293781, 30546370, 297474979, 29010227836),
    valid = c(FALSE, TRUE, TRUE, TRUE, TRUE, TRUE)
  )
  expect_identical(doc_validar(numbers$x, "ie", uf = numbers$uf), numbers$valid)
  expect_identical(doc_validar(bit64::as.integer64(numbers$x), "ie", uf = numbers$uf),
                   numbers$valid)
})

test_that("no base has two last digits that validate, in any state, at any length it reads", {
  set.seed(25)
  for (k in seq_len(nrow(quintarel:::ie_states))) {
    s <- quintarel:::ie_states$uf[[k]]
    prefix <- quintarel:::ie_states$prefix[[k]]
    for (len in 3:quintarel:::ie_states$size[[k]]) {
      base <- vapply(seq_len(300), function(i) {
        paste(sample(0:9, len - 1L, replace = TRUE), collapse = "")
      }, "")
      # Half the bases open with the state's prefix, so that they can be its numbers.
      if (nchar(prefix) < len - 1L) {
        half <- seq_len(150)
        base[half] <- paste0(prefix, substring(base[half], nchar(prefix) + 1L))
      }
      valid <- vapply(0:9, function(d) doc_validar(paste0(base, d), "ie", uf = s), logical(300))
      expect_true(all(rowSums(valid) <= 1L), label = paste(s, len))
      if (s == "SP" && len == 12L) {
        # The produtor rural's last three digits are not checked: every last digit of a
        # valid one validates, and nothing else does.
        rural <- paste0("P0", substring(base, 2L))
        ok <- vapply(0:9, function(d) doc_validar(paste0(rural, d), "ie", uf = s), logical(300))
        expect_true(all(rowSums(ok) %in% c(0L, 10L)))
      }
    }
  }
  # Each state's official examples still validate.
  official <- utils::read.delim(test_path("fixtures", "ie-vectors.tsv"), colClasses = "character")
  official <- official[official$valid == "TRUE", ]
  expect_true(all(doc_validar(official$value, "ie", uf = official$uf)))
})

test_that("RO's old form and TO's 9 digits keep their form through every text function", {
  x <- c(ro = "101.62521-3", ro_new = "00000101625219", to = "030546370", to11 = "29010227836",
         ro2 = "101505340", to2 = "297474979")
  uf <- c("RO", "RO", "TO", "TO", "RO", "TO")
  canonical <- c(ro = "101625213", ro_new = "00000101625219", to = "030546370",
                 to11 = "29010227836", ro2 = "101505340", to2 = "297474979")
  expect_true(all(doc_validar(x, "ie", uf = uf)))
  expect_identical(doc_normalizar(x, "ie", uf = uf), canonical)
  f <- doc_formatar(x, "ie", uf = uf)
  expect_identical(f[["ro"]], "101.62521-3")
  expect_true(all(doc_validar(f, "ie", uf = uf)))
  expect_identical(doc_normalizar(f, "ie", uf = uf), canonical)
  expect_identical(doc_completar(x, "ie", uf = uf), canonical)
  base <- substr(canonical, 1L, nchar(canonical) - 1L)
  expect_identical(doc_completar(unname(base), "ie", uf = uf), unname(canonical))
  # A 13-digit SP text is no number: no canonical form, no completion.
  expect_identical(doc_normalizar("0110042490114", "ie", uf = "SP"), NA_character_)
  expect_identical(doc_completar("0110042490114", "ie", uf = "SP"), NA_character_)
})

test_that("the state column is read trimmed and in any case; other values warn once", {
  x <- c("110.042.490.114", "062.307.904/0081", "110.042.490.114", "1234567-48", "110042490114")
  uf <- c("SP ", " mg", "São Paulo", "\tba\n", "")
  sp_mg_ba <- c("SP", "MG", "SP", "BA", "SP")
  unknown <- c(3L, 5L)
  answers <- list(
    validar = function(u) doc_validar(x, "ie", uf = u),
    erros = function(u) doc_diagnosticar(x, "ie", uf = u)$erros,
    normalizar = function(u) doc_normalizar(x, "ie", uf = u),
    formatar = function(u) doc_formatar(x, "ie", uf = u),
    completar = function(u) doc_completar(x, "ie", uf = u),
    arrow = function(u) {
      nanoarrow::convert_array(doc_normalizar(nanoarrow::as_nanoarrow_array(x), "ie", uf = u))
    }
  )
  none <- list(validar = FALSE, erros = 3L, normalizar = NA_character_,
               formatar = NA_character_, completar = NA_character_, arrow = NA_character_)
  for (f in names(answers)) {
    want <- answers[[f]](sp_mg_ba)
    want[unknown] <- none[[f]]
    for (u in list(uf, factor(uf))) {
      warnings <- 0L
      got <- withCallingHandlers(answers[[f]](u), quintarel_warning_uf = function(w) {
        warnings <<- warnings + 1L
        invokeRestart("muffleWarning")
      })
      expect_identical(got, want, label = f)
      expect_identical(warnings, 1L, label = f)
    }
  }
  many <- c("Sao Paulo", "Minas", NA, "XX", "", "sp", "Bahia", "Minas", "Ceara")
  expect_snapshot(doc_validar(rep("110042490114", 9), "ie", uf = many))
  expect_snapshot(doc_validar(c("110042490114", "1"), "ie", uf = c("sp", NA)))
  # A state column of known states warns of nothing.
  expect_no_warning(doc_validar(x, "ie", uf = sp_mg_ba))
})

test_that("a `uf` of another length than `x`, or none for doc_gerar(), says what it must be", {
  expect_snapshot(doc_validar(c("1", "2", "3"), "ie", uf = c("SP", "MG")), error = TRUE)
  expect_error(doc_normalizar(character(0), "ie", uf = c("SP", "MG")),
               class = "quintarel_error_uf")
  # One state given alone is one state for every value: an unknown one is an error.
  expect_error(doc_validar(c("1", "2"), "ie", uf = " xx "), class = "quintarel_error_uf")
  expect_error(doc_validar("1", "ie", uf = NA_character_), class = "quintarel_error_uf")
  expect_identical(doc_validar(c("110042490114", "1"), "ie", uf = " sp "), c(TRUE, FALSE))
  expect_snapshot(doc_gerar(2, "ie"), error = TRUE)
  expect_error(doc_gerar(2, "ie", uf = c("SP", "MG")), class = "quintarel_error_uf")
  expect_error(doc_gerar(2, "ie", uf = "São Paulo"), class = "quintarel_error_uf")
  expect_identical(nchar(doc_gerar(2, "ie", uf = "sp ")), c(12L, 12L))
})

# Values of every state, valid and with a changed digit, mixed with values
# of no state, in a random state column; `n` of them.
state_column_fixture <- function(n, seed) {
  set.seed(seed)
  uf <- quintarel:::ie_states$uf
  states <- sample(uf, n, replace = TRUE)
  values <- character(n)
  for (s in uf) {
    k <- which(states == s)
    g <- doc_gerar(length(k), "ie", uf = s)
    change <- runif(length(k)) < 0.4
    at <- nchar(g) - sample.int(8L, length(k), replace = TRUE) + 1L
    changed <- as.character((as.integer(substr(g, at, at)) + 1L) %% 10L)
    values[k] <- ifelse(change, paste0(substr(g, 1L, at - 1L), changed, substring(g, at + 1L)), g)
  }
  values[sample.int(n, n %/% 20L)] <- "12345678"
  values[sample.int(n, n %/% 50L)] <- NA
  list(values = values, states = states)
}

test_that("by a state column each value gets its own state's answer, in every form", {
  f <- state_column_fixture(12000, 31)
  uf <- quintarel:::ie_states$uf
  digits <- gsub("[^0-9]", "", f$values)
  numbers <- ifelse(is.na(digits) | !nzchar(digits), NA, digits)
  forms <- list(
    text = list(r = f$values, x = list(r = function() f$values)),
    factor = list(r = factor(f$values), x = list(r = function() factor(f$values))),
    double = list(r = as.numeric(numbers), x = list(r = function() as.numeric(numbers))),
    integer64 = list(r = bit64::as.integer64(numbers),
                     x = list(r = function() bit64::as.integer64(numbers)))
  )
  forms$text$x <- c(forms$text$x, arrow_forms(f$values, nanoarrow::as_nanoarrow_array))
  forms$text$x$string_view <- function() {
    nanoarrow::as_nanoarrow_array(f$values, schema = nanoarrow::na_string_view())
  }
  forms$factor$x$dictionary <- function() dictionary_array(f$values)
  forms$double$x <- c(forms$double$x, arrow_forms(as.numeric(numbers), double_array))
  forms$integer64$x$int64 <- function() nanoarrow::as_nanoarrow_array(bit64::as.integer64(numbers))
  for (form in names(forms)) {
    r <- forms[[form]]$r
    want <- integer(length(r))
    for (s in uf) want[f$states == s] <- doc_diagnosticar(r[f$states == s], "ie", uf = s)$erros
    for (input in names(forms[[form]]$x)) {
      make <- forms[[form]]$x[[input]]
      label <- paste(form, input)
      for (threads in c(1, 4)) {
        got <- with_threads(threads, doc_diagnosticar(make(), "ie", uf = f$states))
        expect_identical(got$erros, want, label = paste(label, threads))
        expect_identical(with_threads(threads, doc_validar(make(), "ie", uf = f$states)),
                         want == 0L, label = paste(label, threads))
      }
    }
  }
  # The diagnosis keeps the values as given.
  expect_identical(doc_diagnosticar(f$values, "ie", uf = f$states)$dado, f$values)
  expect_s3_class(doc_diagnosticar(forms$factor$r, "ie", uf = f$states)$dado, "factor")
})

test_that("Arrow input by a state column: unknown states give no answer and warn once", {
  x <- c(a = "110.042.490.114", b = "110.042.490.114", c = "062.307.904/0081", d = "1234567-48")
  uf <- c("SP", NA, "xx", "ba")
  want <- suppressWarnings(doc_diagnosticar(x, "ie", uf = uf))
  expect_identical(want$erros, c(0L, 3L, 3L, 0L))
  for (input in list(nanoarrow::as_nanoarrow_array(unname(x)),
                     random_stream(unname(x), nanoarrow::as_nanoarrow_array))) {
    expect_warning(got <- doc_validar(input, "ie", uf = uf), class = "quintarel_warning_uf")
    expect_identical(got, unname(want$resultado))
  }
  expect_warning(got <- doc_diagnosticar(nanoarrow::as_nanoarrow_array(unname(x)), "ie", uf = uf),
                 class = "quintarel_warning_uf")
  expect_identical(got$erros, want$erros)
  expect_s3_class(got$dado, "nanoarrow_vctr")
  # One state for a stream of record batches, read batch by batch by its column.
  batches <- random_stream(unname(x), function(v) record_batch(nanoarrow::as_nanoarrow_array(v)))
  expect_identical(doc_validar(batches, "ie", uf = "SP", coluna = "v"), c(TRUE, TRUE, FALSE, FALSE))
  batches <- random_stream(unname(x), function(v) record_batch(nanoarrow::as_nanoarrow_array(v)))
  expect_identical(doc_validar(batches, "ie", uf = c("SP", "SP", "MG", "BA"), coluna = "v"),
                   rep(TRUE, 4L))
  expect_error(doc_validar(nanoarrow::as_nanoarrow_array(unname(x)), "ie", uf = c("SP", "MG")),
               class = "quintarel_error_uf")
})

test_that("the routine reads a state column beside the values, as long as they are", {
  valida_ra <- quintarel:::valida_ra
  x <- c("110042490114", "0623079040081", "1234567-48", "1234567-48")
  codes <- match(c("SP", "MG", "BA", NA), quintarel:::ie_states$uf)
  out <- valida_ra(list(x, codes), "ie", TRUE)
  expect_identical(out$dado, x)
  expect_identical(out$erros, c(0L, 0L, 0L, 3L))
  expect_identical(valida_ra(list(x, c(codes[1:3], 99L)), "IE", FALSE), c(TRUE, TRUE, TRUE, FALSE))
  expect_error(valida_ra(list(x, codes[1:3]), "ie", FALSE), class = "quintarel_error_uf")
  stream <- random_stream(x, nanoarrow::as_nanoarrow_array)
  expect_error(valida_ra(list(stream, c(codes, 1L)), "ie", FALSE), class = "quintarel_error_uf")
  # A state column of texts is read as the R functions read `uf`.
  texts <- c("SP", "sp", " mG\t", "\nba\r", "S P", "SPX", "S\u00e3o Paulo", "", NA, "\vSP",
             "xx", "Rj ", "to", "TO\n\n")
  codes <- quintarel:::state_codes(texts)
  values <- vapply(seq_along(texts), function(k) {
    doc_gerar(1, "ie", uf = if (is.na(codes[k])) "SP" else quintarel:::ie_states$uf[[codes[k]]])
  }, "")
  expect_identical(valida_ra(list(values, texts), "ie", TRUE)$erros,
                   ifelse(is.na(codes), 3L, 0L))
  # The reading option "states" gives each element's state code, 0 where it
  # names none, for the warning and for the validation to read once more.
  known <- replace(codes, is.na(codes), 0L)
  expect_identical(valida_ra(list(NULL, texts), c("ie", "states"), FALSE), known)
  expect_identical(valida_ra(list(NULL, c(codes, 0L)), c("ie", "states"), FALSE),
                   c(known, 0L))
  # Any other kind name reads a list as no values at all, as it always did.
  expect_identical(valida_ra(list(x, codes), "cpf", FALSE), c(FALSE, FALSE))
})

test_that("Arrow IE input is read from its buffers, without R values", {
  skip_if_not(capabilities("profmem"), "R was built without memory profiling")
  n <- 1e5
  f <- state_column_fixture(n, 8)
  a <- nanoarrow::as_nanoarrow_array(f$values)
  one <- r_allocation(function() doc_validar(a, "ie", uf = "SP"))
  expect_lt(one, 4 * n + 5e4)
  # By a state column, besides the states' codes, only the result: no R
  # value of the input.
  states <- f$states
  codes <- r_allocation(function() suppressWarnings(quintarel:::check_ie_uf(states, n, NULL)))
  validar <- r_allocation(function() suppressWarnings(doc_validar(a, "ie", uf = states)))
  diagnosticar <- r_allocation(function() suppressWarnings(doc_diagnosticar(a, "ie", uf = states)))
  expect_lt(validar - codes, 4 * n + 5e4)
  expect_lt(diagnosticar - codes, 8 * n + 5e4)
})

# The answers of `fun(x, state)` for each state of `states` apart, put
# back in place: what a state column must give.
per_state <- function(fun, x, states, na = NA_character_) {
  want <- rep(na, length(x))
  for (s in unique(states)) want[states == s] <- fun(x[states == s], s)
  want
}

# The Arrow and R forms of the texts `x` that the text functions read.
text_inputs <- function(x) {
  c(list(r = function() x, factor = function() factor(x),
         dictionary = function() dictionary_array(x),
         string_view = function() {
           nanoarrow::as_nanoarrow_array(x, schema = nanoarrow::na_string_view())
         }),
    arrow_forms(x, nanoarrow::as_nanoarrow_array))
}

# `fun(x, states)` of every form of `forms` on 1 and 4 threads is `want`.
expect_every_form <- function(fun, forms, states, want, label) {
  for (form in names(forms)) {
    for (threads in c(1, 4)) {
      got <- from_arrow(with_threads(threads, fun(forms[[form]](), states)))
      expect_identical(unname(got), want, label = paste(label, form, threads))
    }
  }
}

test_that("by a state column every text answer is its own state's, from R and from Arrow", {
  f <- state_column_fixture(5400, 47)
  n <- length(f$values)
  # Complete values, formatted ones and bases (a value without its last
  # one or two digits), of all 27 states mixed.
  inputs <- list(
    values = f$values,
    formatted = unname(doc_formatar(f$values, "ie", uf = f$states)),
    bases = substr(f$values, 1L, nchar(f$values) - sample(0:2, n, replace = TRUE))
  )
  answers <- list(
    normalizar = function(x, u) doc_normalizar(x, "ie", uf = u),
    normalizar_validos = function(x, u) doc_normalizar(x, "ie", uf = u, apenas_validos = TRUE),
    formatar = function(x, u) doc_formatar(x, "ie", uf = u),
    formatar_validos = function(x, u) doc_formatar(x, "ie", uf = u, apenas_validos = TRUE),
    completar = function(x, u) doc_completar(x, "ie", uf = u)
  )
  for (input in names(inputs)) {
    forms <- text_inputs(inputs[[input]])
    for (fn in names(answers)) {
      want <- per_state(answers[[fn]], inputs[[input]], f$states)
      if (input != "bases" || fn == "completar") {
        expect_lt(mean(is.na(want)), 0.5, label = paste(input, fn))
      }
      expect_every_form(answers[[fn]], forms, f$states, want, paste(input, fn))
    }
  }
})

test_that("by a state column numbers are completed by their own state's rule", {
  f <- state_column_fixture(5400, 48)
  n <- length(f$values)
  bases <- substr(f$values, 1L, nchar(f$values) - sample(0:2, n, replace = TRUE))
  digits <- gsub("[^0-9]", "", bases)
  numbers <- as.numeric(ifelse(is.na(digits) | !nzchar(digits), NA, digits))
  completed <- function(x, s) doc_completar(x, "ie", uf = s)
  # As numbers from R, as their canonical texts from Arrow.
  want <- per_state(completed, numbers, f$states, NA_real_)
  want_text <- per_state(function(x, s) from_arrow(completed(nanoarrow::as_nanoarrow_array(x), s)),
                         numbers, f$states)
  expect_identical(doc_completar(numbers, "ie", uf = f$states), want)
  expect_identical(doc_completar(bit64::as.integer64(numbers), "ie", uf = f$states),
                   bit64::as.integer64(want))
  for (make in list(nanoarrow::as_nanoarrow_array, double_array,
                    function(v) nanoarrow::as_nanoarrow_array(bit64::as.integer64(v)))) {
    expect_identical(from_arrow(doc_completar(make(numbers), "ie", uf = f$states)), want_text)
  }
  # Names and the warning about rows of no state, as for one state.
  x <- c(a = "110042490114", b = "110042490114", c = "0623079040081")
  expect_warning(got <- doc_formatar(x, "ie", uf = c("SP", "xx", "MG")),
                 class = "quintarel_warning_uf")
  expect_identical(got, c(a = "110.042.490.114", b = NA, c = "062.307.904/0081"))
})

test_that("Arrow IE text answers by a state column make no R value of the input", {
  n <- 1e5
  f <- state_column_fixture(n, 9)
  a <- nanoarrow::as_nanoarrow_array(f$values)
  states <- f$states
  calls <- list(
    normalizar = function() doc_normalizar(a, "ie", uf = states),
    formatar = function() doc_formatar(a, "ie", uf = states),
    completar = function() doc_completar(a, "ie", uf = states)
  )
  # nanoarrow's conversion of Arrow values into R values is never called.
  ns <- asNamespace("nanoarrow")
  log <- new.env()
  log$calls <- 0L
  record <- bquote(assign("calls", .(log)$calls + 1L, envir = .(log)))
  conversions <- c("convert_array", "convert_array_stream", "convert_buffer")
  for (fn in conversions) suppressMessages(trace(fn, record, where = ns, print = FALSE))
  answers <- tryCatch(lapply(calls, function(f) f()), finally = {
    for (fn in conversions) suppressMessages(untrace(fn, where = ns))
  })
  expect_identical(log$calls, 0L)
  expect_true(all(vapply(answers, inherits, NA, "nanoarrow_array")))
  skip_if_not(capabilities("profmem"), "R was built without memory profiling")
  # Besides the states' codes, only the answer's block: its bytes and a
  # few integers per value, against an R string and its pointer each.
  codes <- r_allocation(function() quintarel:::check_ie_uf(states, n, NULL))
  for (f in names(calls)) expect_lt(r_allocation(calls[[f]]) - codes, 24 * n + 5e4, label = f)
})

test_that("the routines read a state column of Arrow texts, and refuse one of another length", {
  valida_ra <- quintarel:::valida_ra
  texts <- c("SP", " mg", NA, "xx", "ba\n", "S\u00e3o Paulo", "sp")
  x <- c("110042490114", "0623079040081", "110042490114", "110042490114", "1234567-48",
         "110042490114", "110.042.490.115")
  want <- valida_ra(list(x, texts), "ie", TRUE)$erros
  expect_identical(want, c(0L, 0L, 3L, 3L, 0L, 3L, 2L))
  for (states in list(nanoarrow::as_nanoarrow_array(texts), dictionary_array(texts),
                      nanoarrow::as_nanoarrow_array(texts, schema = nanoarrow::na_string_view()),
                      nanoarrow::as_nanoarrow_vctr(nanoarrow::as_nanoarrow_array(texts)))) {
    expect_identical(valida_ra(list(x, states), "ie", TRUE)$erros, want)
  }
  codes <- valida_ra(list(NULL, texts), c("ie", "states"), FALSE)
  expect_error(valida_ra(list(x, codes[-1]), c("ie", "canonical"), FALSE),
               class = "quintarel_error_uf")
  expect_error(quintarel:::generate_digit(list(x[], codes[-1]), "ie"), class = "quintarel_error_uf")
  y <- x[]
  quintarel:::generate_digit(list(y, codes), "ie")
  expect_identical(y, c("110042490114", "0623079040081", NA, NA, "123456748", NA, "110042490114"))
})

test_that("hostile values by a state column get their own state's answers, from R and Arrow", {
  texts <- character(0)
  states <- character(0)
  for (s in c("SP", "RO", "TO", "RN", "MG", "BA")) {
    docs <- doc_gerar(3, "ie", uf = s)
    more <- motor_texts(docs, doc_formatar(docs, "ie", uf = s), character(0))
    texts <- c(texts, more)
    states <- c(states, rep(s, length(more)))
  }
  shuffled <- sample.int(length(texts))
  texts <- texts[shuffled]
  states <- states[shuffled]
  forms <- text_forms(texts)
  # The string view form holds the texts without a NUL byte only.
  kept <- list(string_view = !grepl("\u0001", texts, fixed = TRUE))
  for (fn in c("normalizar", "normalizar_validos", "formatar", "formatar_validos", "completar")) {
    for (form in names(forms)) {
      u <- if (is.null(kept[[form]])) states else states[kept[[form]]]
      r <- forms[[form]]$r
      want <- per_state(function(x, s) unname(motor_calls("ie", s)[[fn]](x)), r, u)
      label <- paste(fn, form)
      expect_identical(unname(motor_calls("ie", u)[[fn]](r)), want, label = label)
      expect_identical(from_arrow(motor_calls("ie", u)[[fn]](forms[[form]]$arrow())), want,
                       label = label)
    }
  }
})
