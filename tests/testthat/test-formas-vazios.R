# Missing values and empty vectors in every form, for every kind of the
# table: the other forms' properties are in test-formas.R.

tipos <- table_kinds()

test_that("a missing value in any form is invalid with status 3", {
  faltantes <- list(
    character = c(NA_character_, NA_character_),
    double = c(NA_real_, NaN),
    integer = c(NA_integer_, NA_integer_),
    integer64 = bit64::as.integer64(c(NA, NA)),
    factor = factor(c(NA_character_, NA_character_)),
    factor_nivel_na = addNA(factor(c(NA_character_, NA_character_))),
    ordered = factor(c(NA_character_, NA_character_), ordered = TRUE),
    logical = c(NA, NA)
  )
  for (tipo in tipos) {
    for (forma in names(faltantes)) {
      got <- doc_diagnosticar(faltantes[[forma]], tipo)
      expect_identical(got$resultado, c(FALSE, FALSE), label = paste(tipo, forma))
      expect_identical(got$erros, c(3L, 3L), label = paste(tipo, forma))
      expect_identical(doc_validar(faltantes[[forma]], tipo), c(FALSE, FALSE))
    }
  }
})

vazios <- list(
  character = character(0), factor = factor(character(0)),
  ordered = factor(character(0), ordered = TRUE), double = double(0),
  integer = integer(0), integer64 = bit64::integer64(0), logical = logical(0)
)

test_that("an empty vector gives an empty result", {
  for (tipo in tipos) {
    for (forma in names(vazios)) {
      x <- vazios[[forma]]
      expect_identical(doc_validar(x, tipo), logical(0), label = paste(tipo, forma))
      got <- doc_diagnosticar(x, tipo)
      expect_s3_class(got, "data.frame")
      expect_identical(names(got), c("dado", "resultado", "erros"))
      expect_identical(nrow(got), 0L)
      expect_identical(got$dado, x, label = paste(tipo, forma))
      expect_identical(got$resultado, logical(0))
      expect_identical(got$erros, integer(0))
    }
  }
})
