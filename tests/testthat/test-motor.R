# One engine writes every text answer: for every text function, kind and
# input form, R values and the Arrow values of the same bytes get one
# answer, and no answer depends on the session's locale.

test_that("every text answer is one for R and Arrow input, in UTF-8 and C locales", {
  here <- motor_answers()
  expect_identical(here$differ, character(0))
  expect_gt(length(here$answers), 1000L)
  # valgrind computes R's long doubles as doubles, so the numbers this
  # session draws differ in their last digits from those of a child run
  # without it: the two sessions would answer different inputs.
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind",
          "under valgrind the child draws other numbers")
  # The C locale in a session of its own: the locale is read when R starts.
  child <- c_locale_answers(c("helper-arrow.R", "helper-arrow-r.R", "helper-arrow-out.R",
                              "helper-motor.R"), "motor_answers")
  expect_identical(child$status, 0L)
  there <- child$answers
  expect_identical(there$differ, character(0))
  expect_identical(there$answers, here$answers)
})
