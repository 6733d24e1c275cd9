# The same answers for Arrow input as for the R vector of the same values,
# on random values of every kind in every Arrow form: string views and dictionaries here,
# the other types in the other test-arrow-formas-*.R files
# (helper-arrow-answers.R).

test_that("string views and dictionaries in every Arrow form give the answers of their R values", {
  expect_every_form_answers(c("string_view", "dictionary"))
})
