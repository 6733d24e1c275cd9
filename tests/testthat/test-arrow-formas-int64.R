# The same answers for Arrow input as for the R vector of the same values,
# on random values of every kind in every Arrow form: int64 and uint64 here,
# the other types in the other test-arrow-formas-*.R files
# (helper-arrow-answers.R).

test_that("int64 and uint64 numbers in every Arrow form give the answers of their R values", {
  expect_every_form_answers(c("int64", "uint64"))
})
