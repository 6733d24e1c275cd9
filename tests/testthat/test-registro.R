test_that("the library registers exactly the three routines, with their arities", {
  routines <- getDLLRegisteredRoutines("quintarel")
  calls <- routines$.Call
  expect_setequal(
    names(calls),
    c("_quintarel_converter_ra_", "_quintarel_valida_ra", "_quintarel_generate_digit")
  )
  arity <- vapply(calls, function(r) r$numParameters, integer(1))
  expect_identical(
    arity[c("_quintarel_converter_ra_", "_quintarel_valida_ra", "_quintarel_generate_digit")],
    c(`_quintarel_converter_ra_` = 1L, `_quintarel_valida_ra` = 3L,
      `_quintarel_generate_digit` = 2L)
  )
  for (other in c(".C", ".Fortran", ".External")) expect_length(routines[[other]], 0L)
})

test_that("symbols are found only through the routine table", {
  dll <- getLoadedDLLs()[["quintarel"]]
  expect_false(unclass(dll)[["dynamicLookup"]])
  expect_error(.Call("valida_ra", "11144477735", "cpf", FALSE, PACKAGE = "quintarel"))
})
