# Messages follow the session's language and classes do not. Each language
# runs in an R process of its own, started with LANGUAGE set, as a user
# would start R: switching the language inside this session would leave
# translations cached for the rest of the suite.
errors_in <- function(language) {
  script <- tempfile(fileext = ".R")
  out <- tempfile(fileext = ".rds")
  on.exit(unlink(c(script, out)))
  writeLines(c(
    "suppressPackageStartupMessages(library(quintarel))",
    "caught <- function(expr) {",
    "  tryCatch(expr, error = function(e) list(class(e), conditionMessage(e)))",
    "}",
    "saveRDS(list(",
    # A message of the R functions and one of the native code.
    "  r = caught(doc_validar(1, 'rg')),",
    "  native = caught(doc_validar(nanoarrow::as_nanoarrow_array(TRUE))),",
    # Errors that say what to do: a name close to a kind, a record batch
    # without `coluna`, a kind name where `estrito` stands.
    "  suggest = caught(doc_validar(1, 'cpnj')),",
    "  columns = caught(doc_validar(nanoarrow::as_nanoarrow_array(data.frame(a = '1', b = '2')))),",
    "  estrito = caught(doc_cnpj_partes('1', 'cnpj'))",
    "), commandArgs(TRUE)[1])"
  ), script)
  env <- c(paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep)),
           paste0("LANGUAGE=", language))
  status <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(script), out),
                    stdout = FALSE, stderr = FALSE, env = env, timeout = 120)
  expect_identical(status, 0L)
  readRDS(out)
}

test_that("errors are in English by default and in Portuguese under LANGUAGE=pt_BR", {
  skip_if_not(capabilities("NLS"), "R was built without translations")
  en <- errors_in("en")
  pt <- errors_in("pt_BR")
  expect_match(en$r[[2]], '^`tipo` must be one of "cpf", "cnpj", "pis", ')
  expect_match(pt$r[[2]], '^`tipo` deve ser um destes: "cpf", "cnpj", "pis", ')
  expect_match(en$native[[2]], "^Arrow type boolean cannot hold document values: use string, ")
  expect_match(pt$native[[2]],
               "^O tipo Arrow boolean não comporta valores de documentos: use string, ")
  expect_identical(pt$r[[1]], en$r[[1]])
  expect_identical(pt$native[[1]], en$native[[1]])
  expect_true(all(c("quintarel_error_tipo", "quintarel_error") %in% en$r[[1]]))
  expect_true("quintarel_error_arrow_type" %in% en$native[[1]])
  expect_match(en$suggest[[2]], 'Did you mean one of "cnpj", "cnj"?', fixed = TRUE)
  expect_match(pt$suggest[[2]], 'Você quis dizer um destes: "cnpj", "cnj"?', fixed = TRUE)
  expect_match(en$columns[[2]], "name the column of document values with `coluna`", fixed = TRUE)
  expect_match(pt$columns[[2]], "indique a coluna de valores de documentos com `coluna`",
               fixed = TRUE)
  expect_match(en$estrito[[2]], "reads CNPJs only", fixed = TRUE)
  expect_match(pt$estrito[[2]], "lê apenas CNPJs", fixed = TRUE)
  for (k in c("suggest", "columns", "estrito")) expect_identical(pt[[k]][[1]], en[[k]][[1]])
})
