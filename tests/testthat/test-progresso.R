# A long call shows cli's progress bar where cli would show one: the bar
# comes as cli's messages, caught here. A stream of 2^20 values in each of
# its batches lasts long enough for cli's timer to call for an update, and
# the bar is asked to show at once.
batch <- NULL
progress_of <- function(..., show_after = 0, batches = 30) {
  withr::local_options(cli.progress_show_after = show_after, ...)
  if (is.null(batch)) batch <<- doc_gerar(2^20, formatado = TRUE, arrow = TRUE)
  stream <- nanoarrow::basic_array_stream(rep(list(batch), batches), validate = FALSE)
  shown <- character()
  valid <- withCallingHandlers(doc_validar(stream), message = function(m) {
    shown <<- c(shown, conditionMessage(m))
    invokeRestart("muffleMessage")
  })
  expect_equal(sum(valid), batches * 2^20)
  expect_identical(cli::cli_progress_num(), 0L)
  shown
}

test_that("a long stream shows a progress bar in an interactive session", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind", "far too slow under valgrind")
  shown <- progress_of(rlib_interactive = TRUE)
  expect_gte(length(shown), 1L)
  expect_match(shown[1L], "[0-9]+ done")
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
