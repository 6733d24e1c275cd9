# A long call shows cli's progress bar where cli would show one: the bar
# comes as cli's messages, caught here. A stream of 2^20 values in each of
# its batches lasts long enough for cli's timer to call for an update, and
# the bar is asked to show at once. cli's timer may still not have called
# for an update before a fast call ends: a call that is to show a bar
# (`tries` > 1) is run again, a few times at most, until it shows one.
batch <- NULL
progress_of <- function(..., show_after = 0, batches = 30, call = doc_validar, tries = 1) {
  withr::local_options(cli.progress_show_after = show_after, ...)
  if (is.null(batch)) batch <<- doc_gerar(2^20, formatado = TRUE, arrow = TRUE)
  shown <- character()
  for (try in seq_len(tries)) {
    stream <- nanoarrow::basic_array_stream(rep(list(batch), batches), validate = FALSE)
    answer <- withCallingHandlers(call(stream), message = function(m) {
      shown <<- c(shown, conditionMessage(m))
      invokeRestart("muffleMessage")
    })
    if (identical(call, doc_validar)) expect_equal(sum(answer), batches * 2^20)
    expect_identical(cli::cli_progress_num(), 0L)
    if (length(shown) > 0L) break
  }
  shown
}

test_that("a long stream shows a progress bar in an interactive session", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  shown <- progress_of(rlib_interactive = TRUE, tries = 10)
  expect_gte(length(shown), 1L)
  # It names the call and the kind, and writes its counts with thousands separators, never
  # in scientific notation.
  expect_match(shown,
               "doc_validar: CPF: [0-9]{1,3}(,[0-9]{3})* values read [(][0-9,]+ a second[)]")
  expect_no_match(shown, "e+", fixed = TRUE)
})

test_that("a progress bar names the call the user made, and its kind when it has one", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  cases <- list(
    list(call = function(s) doc_validar(s, "cnpj"), label = "doc_validar: CNPJ: "),
    list(call = function(s) doc_integer64(s), label = "doc_integer64: "),
    list(call = function(s) quintarel::doc_validar(s, tipo = "titulo"),
         label = "doc_validar: t\u00edtulo: ")
  )
  for (case in cases) {
    shown <- progress_of(rlib_interactive = TRUE, call = case$call, tries = 10)
    expect_gte(length(shown), 1L, label = case$label)
    expect_true(all(startsWith(sub("^[^ ]* ", "", shown), case$label)), label = shown[1L])
  }
})

test_that("a progress bar speaks the session's language", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  skip_if(getRversion() < "4.2.0", "Sys.setLanguage() came with R 4.2")
  withr::local_language("pt_BR")
  shown <- progress_of(rlib_interactive = TRUE, tries = 10)
  expect_gte(length(shown), 1L)
  expect_match(shown,
               "doc_validar: CPF: [0-9]{1,3}([.][0-9]{3})* valores lidos [(][0-9.]+ por segundo[)]")
})

test_that("no progress bar when not interactive, or when turned off", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  expect_identical(progress_of(rlib_interactive = FALSE), character())
  expect_identical(progress_of(rlib_interactive = TRUE, quintarel.progress = FALSE),
                   character())
  expect_identical(progress_of(rlib_interactive = TRUE, show_after = Inf), character())
  # Under testthat, as in any session that is not interactive, by default.
  expect_identical(progress_of(), character())
})

test_that("long doubles become integer64 a chunk at a time under a bar, as they do whole", {
  withr::local_options(cli.progress_show_after = 0, rlib_interactive = TRUE)
  y <- c(11144477735, -1, NA, 1.5, 2^63, 0, 1e15, 99999999999999, Inf, 12)
  shown <- character()
  chunked <- withCallingHandlers(
    quintarel:::doubles_integer64(y, chunk = 3, threshold = 1),
    message = function(m) {
      shown <<- c(shown, conditionMessage(m))
      invokeRestart("muffleMessage")
    }
  )
  expect_identical(chunked, doc_integer64(y))
  expect_identical(cli::cli_progress_num(), 0L)
  # A short vector, or a session with no bar, takes the whole vector at once.
  withr::local_options(quintarel.progress = FALSE)
  expect_identical(quintarel:::doubles_integer64(y, chunk = 3, threshold = 1), doc_integer64(y))
})
