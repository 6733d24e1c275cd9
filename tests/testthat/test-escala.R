# Registers of tens of millions of rows: 10 million elements of each form
# validate, complete and convert right, and validating them costs R no
# memory per element beyond its results (4 bytes per element to validate, 8 to
# diagnose).
# About two minutes and 1.5 GB of memory, so only on request; from the package
# root, against the installed package:
#   QUINTAREL_SCALE=1 NOT_CRAN=true Rscript -e 'testthat::test_file(
#     "tests/testthat/test-escala.R", package = "quintarel", load_package = "installed")'

skip_unless_asked <- function() {
  skip_on_cran()
  skip_if_not(identical(Sys.getenv("QUINTAREL_SCALE"), "1"), "QUINTAREL_SCALE is not 1")
}

n <- 1e7

# A register of 10 million CPF: a million distinct ones ten times over (R
# takes minutes to make 10 million distinct strings), every eighth made
# invalid by a wrong last digit.
make_register <- function() {
  set.seed(10)
  distinct <- 1e6
  bases <- rep(floor(runif(distinct, 1, 1e9)), n / distinct)
  full <- doc_completar(bases)
  wrong <- seq(8, n, by = 8)
  full[wrong] <- full[wrong] - full[wrong] %% 10 + (full[wrong] %% 10 + 1) %% 10
  valid <- rep(TRUE, n)
  valid[wrong] <- FALSE
  text <- rep(sprintf("%011.0f", full[seq_len(distinct)]), n / distinct)
  list(bases = bases, full = full, valid = valid, text = text,
       base_text = rep(sprintf("%09.0f", bases[seq_len(distinct)]), n / distinct))
}

test_that("10 million elements of each form validate, complete and convert", {
  skip_unless_asked()
  r <- make_register()
  integer64 <- bit64::as.integer64(r$full)
  expect_identical(doc_validar(r$full), r$valid)
  expect_identical(doc_validar(r$text), r$valid)
  expect_identical(doc_validar(integer64), r$valid)
  # Far fewer levels than elements, as in a register's factor columns.
  levels_at <- sample.int(1e5, n, replace = TRUE)
  f <- factor(r$text[levels_at])
  expect_identical(doc_validar(f), r$valid[levels_at])
  expect_identical(doc_diagnosticar(r$text)$erros, ifelse(r$valid, 0L, 2L))

  completed <- doc_completar(r$bases)
  expect_identical(doc_validar(completed), rep(TRUE, n))
  expect_identical(doc_completar(r$base_text),
                   rep(sprintf("%011.0f", completed[1:1e6]), n / 1e6))
  expect_identical(doc_completar(bit64::as.integer64(r$bases)), bit64::as.integer64(completed))

  expect_identical(doc_integer64(r$text), integer64)
  formatted <- sub("^(...)(...)(...)(..)$", "\\1.\\2.\\3-\\4", r$text[1:1e6])
  expect_identical(doc_integer64(formatted), integer64[1:1e6])
})

test_that("validating allocates the result vectors and nothing per element", {
  skip_unless_asked()
  skip_if_not(capabilities("profmem"), "R was built without memory profiling")
  r <- make_register()
  forms <- list(
    character = r$text,
    factor = factor(r$text[sample.int(1e5, n, replace = TRUE)]),
    double = r$full,
    integer64 = bit64::as.integer64(r$full)
  )
  # The logical result, 4 bytes per element, and for the diagnosis the
  # status codes too; the rest is a constant.
  calls <- list(
    validar = list(f = function(x) doc_validar(x), bytes = 4 * n),
    diagnosticar = list(f = function(x) doc_diagnosticar(x), bytes = 8 * n)
  )
  for (form in names(forms)) {
    x <- forms[[form]]
    for (call in names(calls)) {
      bytes <- r_allocation(function() calls[[call]]$f(x))
      expected <- calls[[call]]$bytes
      expect_gte(bytes, expected, label = paste(call, form))
      expect_lt(bytes, expected + 1e6, label = paste(call, form))
    }
  }
})
