# The native routine, called as the R functions call it, with the inputs
# they never hand it: these must still give defined results or clear errors.
valida_ra <- quintarel:::valida_ra

test_that("other storage types give FALSE and status 3 for every element", {
  outros <- list(
    integer = c(1234567890L, 1L, NA),
    logical = c(TRUE, FALSE, NA),
    list = list("11144477735", 11144477735, NULL),
    complex = c(1i, 2i, 3i),
    ordered = factor(c("111.444.777-35", "111.444.777-36", NA), ordered = TRUE),
    raw = as.raw(c(1, 2, 3))
  )
  for (forma in names(outros)) {
    expect_identical(valida_ra(outros[[forma]], "cpf", FALSE), rep(FALSE, 3), label = forma)
  }
  for (forma in c("integer", "logical", "ordered")) {
    got <- valida_ra(outros[[forma]], "cpf", TRUE)
    expect_identical(got$resultado, rep(FALSE, 3), label = forma)
    expect_identical(got$erros, rep(3L, 3), label = forma)
    expect_identical(got$dado, outros[[forma]], label = forma)
  }
  expect_identical(valida_ra(NULL, "cpf", FALSE), logical(0))
})

test_that("an empty or mistyped `tipo` or `retorna_df` is an R error", {
  expect_error(valida_ra("11144477735", character(0), FALSE), "tipo")
  expect_error(valida_ra("11144477735", NULL, FALSE), "tipo")
  expect_error(valida_ra("11144477735", 1, FALSE), "tipo")
  expect_error(valida_ra("11144477735", "cpf", logical(0)), "retorna_df")
  expect_error(valida_ra("11144477735", "cpf", NULL), "retorna_df")
  expect_error(valida_ra("11144477735", "cpf", 1), "retorna_df")
  expect_error(valida_ra(character(0), character(0), FALSE), "tipo")
})

test_that("`retorna_df` NA gives the logical vector, without attributes", {
  x <- c(a = "111.444.777-35", b = "12")
  expect_identical(valida_ra(x, "cpf", NA), c(TRUE, FALSE))
  expect_identical(valida_ra(x, "cpf", FALSE), c(TRUE, FALSE))
  expect_identical(valida_ra(x, "cpf", c(FALSE, TRUE)), c(TRUE, FALSE))
  expect_s3_class(valida_ra(x, "cpf", c(TRUE, FALSE)), "data.frame")
})

test_that("a name that matches no kind selects CPF", {
  x <- c("111.444.777-35", "11.222.333/0001-81", "12030405061")
  cpf <- valida_ra(x, "cpf", TRUE)
  for (tipo in c("rg", "", " cnpj", "cpf ", "pis/pasep", NA_character_)) {
    expect_identical(valida_ra(x, tipo, TRUE), cpf, label = deparse(tipo))
  }
  expect_identical(cpf$erros, c(0L, 3L, 1L))
})

test_that("only the first element of `tipo` counts, in any case", {
  x <- "11.222.333/0001-81"
  expect_identical(valida_ra(x, c("CNPJ", "cpf"), FALSE), TRUE)
  expect_identical(valida_ra(x, c("cpf", "cnpj"), FALSE), FALSE)
  expect_identical(valida_ra("12030405061", c("Pis", "cns"), TRUE)$erros, 0L)
})

test_that("the data frame holds x itself, a factor as the factor", {
  x <- c("012.345.678-90", "111.111.111-11")
  got <- valida_ra(x, "cpf", TRUE)
  expect_identical(got, data.frame(dado = x, resultado = c(TRUE, FALSE), erros = c(0L, 3L),
                                   stringsAsFactors = FALSE))
  f <- factor(x)
  got <- valida_ra(f, "cpf", TRUE)
  expect_identical(got$dado, f)
  expect_identical(got$erros, c(0L, 3L))
})

test_that("only a class attribute that begins with integer64 marks 64-bit integers", {
  first <- bit64::as.integer64("11144477735")
  class(first) <- c("integer64", "outra")
  expect_identical(valida_ra(first, "cpf", FALSE), TRUE)
  second <- structure(11144477735, class = c("outra", "integer64"))
  expect_identical(valida_ra(second, "cpf", FALSE), TRUE)
})

test_that("a call or a symbol given as x is never evaluated", {
  ran <- new.env()
  trap <- bquote(assign("ran", TRUE, envir = .(ran)))
  expect_identical(quintarel:::valida_ra(trap, "cpf", FALSE), rep(FALSE, length(trap)))
  # The data frame is built without R code, so the call is stored, not run.
  got <- quintarel:::valida_ra(trap, "cpf", TRUE)
  expect_identical(.subset2(got, "dado"), trap)
  expect_identical(.subset2(got, "erros"), rep(3L, length(trap)))
  # bit64 is handed the objects themselves, and has no method for them.
  expect_error(quintarel:::converter_ra_(trap), "no applicable method")
  expect_error(quintarel:::converter_ra_(as.name("no_such_object_anywhere")),
               "no applicable method")
  expect_false(exists("ran", envir = ran, inherits = FALSE))
})

test_that("the data frame is the one as.data.frame() makes of the list, names moved to the rows", {
  cpfs <- c("111.444.777-35", "111.444.777-36", NA)
  named <- function(x, labels) `names<-`(x, labels)
  vctr <- nanoarrow::as_nanoarrow_vctr(nanoarrow::as_nanoarrow_array(cpfs))
  inputs <- list(
    unnamed = cpfs,
    named = named(cpfs, c("a", "b", "c")),
    duplicated = named(cpfs, c("a", "b", "a")),
    two_missing = named(cpfs, c("a", NA, NA)),
    empty = named(cpfs, c("a", "", "c")),
    two_empty = named(cpfs, c("", "", "c")),
    name_na_text = named(cpfs, c("NA", "b", "c")),
    factor = named(factor(cpfs), c("a", "b", "c")),
    double = c(a = 11144477735, b = 11144477736, c = NA),
    integer64 = named(bit64::as.integer64(c(11144477735, 11144477736, NA)), c("a", "b", "c")),
    as_is = I(c(a = 11144477735, b = 11144477736, c = NA)),
    vctr = vctr,
    named_vctr = named(vctr, c("a", "b", "c")),
    empty_vector = character(0)
  )
  for (form in names(inputs)) {
    x <- inputs[[form]]
    got <- valida_ra(x, "cpf", TRUE)
    want <- as.data.frame(list(dado = x, resultado = got$resultado, erros = got$erros),
                          stringsAsFactors = FALSE)
    expect_identical(got, want, label = form)
  }
  # R refuses one missing name; the rows are then numbered, and `dado` unnamed.
  got <- valida_ra(named(cpfs, c("a", NA, "c")), "cpf", TRUE)
  expect_identical(got, as.data.frame(list(dado = cpfs, resultado = got$resultado,
                                           erros = got$erros), stringsAsFactors = FALSE))
  # The caller's vector keeps its names, and doc_diagnosticar() gives the same frame.
  x <- inputs$named
  valida_ra(x, "cpf", TRUE)
  expect_named(x, c("a", "b", "c"))
  for (form in c("named", "duplicated", "empty", "factor", "double", "integer64")) {
    expect_identical(doc_diagnosticar(inputs[[form]]), valida_ra(inputs[[form]], "cpf", TRUE),
                     label = form)
  }
})
