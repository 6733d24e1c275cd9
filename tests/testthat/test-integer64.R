i64 <- function(x) bit64::as.integer64(x)

test_that("formatted texts of every kind convert to their digits", {
  x <- c(
    "123.456.789-09", "12.345.678/0001-95", "120.30405.06-1", "11.122.233.344-3",
    "100 0000 0000 0007", "12 - 34", "(0) 00-1", " 7 "
  )
  expect_identical(
    doc_integer64(x),
    i64(c("12345678909", "12345678000195", "12030405061", "111222333443",
          "100000000000007", "1234", "1", "7"))
  )
})

test_that("a text without a number converts to NA", {
  x <- c("", "...", " - / ", NA, "12.ABC.345/01DE-35", "1a", "A1B2C3D4000193", "abc")
  expect_identical(doc_integer64(x), i64(rep(NA, 8)))
})

test_that("digits beyond the signed 64-bit range give NA", {
  x <- c(
    "9223372036854775807", "9223372036854775808", "18446744073709551616",
    "99999999999999999999", "0009223372036854775807", "9.223.372.036.854.775.808"
  )
  expect_identical(
    doc_integer64(x),
    i64(c("9223372036854775807", NA, NA, NA, "9223372036854775807", NA))
  )
})

test_that("a character outside ASCII makes NA unless it is a separator", {
  foreign <- c("1\uff122", "1\u00e92", "\u00c01\u00e7\u00e32", "\uff11\uff12", "12\u00b2",
               "1\u0662", "1\u0131", "1\u00b72", "\u201c1\u201d2", "1\u20ac2", "1\ufe612",
               "1\u00d72")
  expect_identical(doc_integer64(foreign), i64(rep(NA, length(foreign))))
  separators <- c("1\u00a02", "1\u20132", "1\u22122", "1\u30002", "1\uff0e2", "1\uff0f2")
  expect_identical(doc_integer64(separators), i64(rep(12, length(separators))))
})

test_that("each byte from 0x80 up is read in the text's encoding", {
  # Between two digits: in latin1 only the no-break space is a separator,
  # and every other byte makes NA; marked "bytes", or unmarked and so not
  # valid UTF-8 in a UTF-8 session, no byte can be known to be a separator,
  # and every one makes NA.
  bytes <- vapply(0x80:0xff, function(b) rawToChar(as.raw(c(0x31, b, 0x32))), "")
  latin1 <- bytes
  Encoding(latin1) <- "latin1"
  expect_identical(doc_integer64(latin1), i64(ifelse(0x80:0xff == 0xa0, 12, NA)))
  marked <- bytes
  Encoding(marked) <- "bytes"
  expect_identical(doc_integer64(marked), i64(rep(NA, 128)))
  skip_if_not(l10n_info()[["UTF-8"]], "not a UTF-8 session")
  expect_identical(doc_integer64(bytes), i64(rep(NA, 128)))
})

test_that("an empty vector converts to an empty integer64", {
  expect_identical(doc_integer64(character()), bit64::integer64())
  expect_identical(doc_integer64(double()), bit64::integer64())
})

test_that("every form gives an integer64 that keeps names and no other attribute", {
  named <- function(v) structure(v, names = c("a", "b"))
  forms <- list(
    text = structure(c(a = "123.456.789-09", b = NA), fonte = "rh"),
    factor = factor(c(a = "123.456.789-09", b = NA)),
    double = structure(c(a = 12345678909, b = NA), fonte = "rh"),
    integer = c(a = 123456L, b = NA),
    integer64 = named(i64(c("12345678909", NA)))
  )
  expected <- list(text = 12345678909, factor = 12345678909, double = 12345678909,
                   integer = 123456, integer64 = 12345678909)
  for (form in names(forms)) {
    got <- doc_integer64(forms[[form]])
    expect_identical(got, named(i64(c(expected[[form]], NA))), label = form)
  }
  m <- matrix(c("1", "2", "3", "4"), 2, dimnames = list(c("a", "b"), NULL))
  expect_identical(attributes(doc_integer64(m)), list(class = "integer64"))
})

test_that("numbers are read as document numbers: negative, fractional or huge give NA", {
  got <- expect_silent(doc_integer64(c(-5, 1.5, 1e20, 2^63, Inf, -Inf, NaN, NA, 0, 2^63 - 1024)))
  expect_identical(got, i64(c(NA, NA, NA, NA, NA, NA, NA, NA, "0", "9223372036854774784")))
  expect_identical(doc_integer64(c(-5L, 5L)), i64(c(NA, 5)))
  expect_identical(doc_integer64(i64(c("-5", "5", NA))), i64(c(NA, 5, NA)))
  # Text is read by its digits: a minus sign is punctuation there.
  expect_identical(doc_integer64(c("-5", "1.5")), i64(c(5, 15)))
})

test_that("a factor converts by its labels, not its codes", {
  f <- factor(c("20", "10", "123.456.789-09", NA), levels = c("123.456.789-09", "10", "20"))
  expect_identical(doc_integer64(f), i64(c("20", "10", "12345678909", NA)))
  expect_identical(doc_integer64(as.ordered(f)), i64(c("20", "10", "12345678909", NA)))
})

test_that("the text path gives what bit64 gives for the cleaned digits", {
  set.seed(20240517)
  n <- 2000
  seps <- c("", "", "", ".", "-", "/", " ", "(", ")", "\u2013", "\u00a0")
  x <- vapply(seq_len(n), function(i) {
    digits <- sample(0:9, sample.int(18, 1), replace = TRUE)
    glue <- sample(seps, length(digits) + 1, replace = TRUE)
    paste0(paste0(glue[-1], digits, collapse = ""), glue[1])
  }, character(1))
  expect_identical(doc_integer64(x), bit64::as.integer64(gsub("[^0-9]", "", x)))
})

test_that("validating the integer64 of a document equals validating the document", {
  set.seed(20240518)
  n <- 100
  for (k in c("cpf", "cnpj", "pis", "cei", "cns")) {
    full <- doc_completar(random_bases(k, n), k)
    # Changing the last digit makes most of them invalid, so both results occur.
    wrong <- paste0(substr(full, 1, full_size[[k]] - 1),
                    (as.integer(substr(full, full_size[[k]], full_size[[k]])) + 1) %% 10)
    x <- c(full, wrong, if (k == "cns") "700000000000110")
    expect_identical(doc_validar(doc_integer64(x), k), doc_validar(x, k), info = k)
    expect_true(all(doc_validar(doc_integer64(full[!all_equal_text(full)]), k)), info = k)
  }
})

test_that("without bit64's namespace every conversion fails, naming bit64", {
  skip_on_cran()
  # A library with quintarel and Rcpp but not bit64. Loading quintarel's
  # namespace would itself need bit64, so the child loads only its shared
  # library and calls the routine through the registration table.
  so <- file.path(find.package("quintarel"), "libs", paste0("quintarel", .Platform$dynlib.ext))
  skip_if_not(file.exists(so), "quintarel is not installed with its shared library")
  lib <- tempfile("no-bit64-")
  dir.create(lib)
  on.exit(unlink(lib, recursive = TRUE), add = TRUE)
  for (p in c("quintarel", "Rcpp")) {
    file.symlink(find.package(p), file.path(lib, p))
  }
  script <- file.path(lib, "child.R")
  writeLines(c(
    "lib <- commandArgs(TRUE)[1]",
    "if ('include.site' %in% names(formals(.libPaths))) {",
    "  .libPaths(lib, include.site = FALSE)",
    "} else {",
    "  .libPaths(lib)",
    "}",
    "if (nzchar(system.file(package = 'bit64'))) {",
    "  cat('bit64 visible\\n')",
    "  quit(save = 'no')",
    "}",
    "invisible(loadNamespace('Rcpp'))",
    "dyn.load(file.path(lib, 'quintarel', 'libs', paste0('quintarel', .Platform$dynlib.ext)))",
    "for (x in list(1, '123.456.789-09')) {",
    "  e <- tryCatch(.Call('_quintarel_converter_ra_', x, PACKAGE = 'quintarel'),",
    "                error = function(e) e)",
    "  cat(inherits(e, 'error'), class(e)[1], conditionMessage(e), sep = '|')",
    "  cat('\\n')",
    "}"
  ), script)
  out <- system2(
    file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script), shQuote(lib)),
    stdout = TRUE, stderr = FALSE,
    env = c(paste0("R_LIBS=", shQuote(lib)), "R_LIBS_USER=NULL", "R_LIBS_SITE=NULL")
  )
  skip_if(identical(out, "bit64 visible"), "bit64 is in R's own library")
  expect_length(out, 2L)
  for (line in out) {
    expect_match(line, "^TRUE\\|Rcpp::no_such_namespace\\|.*bit64")
  }
})

test_that("converting texts allocates the result once, never a copy of it", {
  skip_if_not(capabilities("profmem"), "R was built without memory profiling")
  n <- 1e5
  texts <- doc_formatar(doc_gerar(n, "cnpj"), "cnpj")
  bytes <- r_allocation(function() doc_integer64(texts))
  expect_gte(bytes, 8 * n)
  # A copy of the 8 bytes per value would double it.
  expect_lt(bytes, 8 * n + 1e5)
})
