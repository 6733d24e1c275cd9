library(testthat)
library(quintarel)

test_check("quintarel")
