# `coluna`: the column of document values in Arrow record batches of
# several columns, read where it is, in every form the functions take.

# A record batch of three columns, the values in the middle one, `v`.
wide_batch <- function(column) {
  n <- column$length
  id <- nanoarrow::as_nanoarrow_array(seq_len(n))
  nome <- nanoarrow::as_nanoarrow_array(rep("Ana", n))
  schema <- nanoarrow::na_struct(list(id = nanoarrow::na_int32(),
                                      v = nanoarrow::infer_nanoarrow_schema(column),
                                      nome = nanoarrow::na_string()))
  nanoarrow::nanoarrow_array_modify(
    nanoarrow::nanoarrow_array_init(schema),
    list(length = n, null_count = 0, children = list(id = id, v = column, nome = nome))
  )
}

# The batch with nulls of its own where `valid` is FALSE.
with_batch_nulls <- function(batch, valid) {
  nanoarrow::nanoarrow_array_modify(batch, list(
    null_count = sum(!valid),
    buffers = list(nanoarrow::as_nanoarrow_buffer(packBits(
      c(valid, logical((8L - length(valid) %% 8L) %% 8L)), "raw"
    )))
  ))
}

com_coluna <- list(
  doc_validar = function(x, ...) doc_validar(x, "cpf", ...),
  resultado = function(x, ...) doc_diagnosticar(x, "cpf", ...)$resultado,
  erros = function(x, ...) doc_diagnosticar(x, "cpf", ...)$erros,
  doc_integer64 = function(x, ...) doc_integer64(x, ...),
  doc_normalizar = function(x, ...) from_arrow(doc_normalizar(x, "cpf", ...)),
  doc_formatar = function(x, ...) from_arrow(doc_formatar(x, "cpf", ...)),
  doc_completar = function(x, ...) from_arrow(doc_completar(x, "cpf", ...)),
  doc_anonimizar = function(x, ...) from_arrow(doc_anonimizar(x, "cpf", ...)),
  doc_identificar = function(x, ...) doc_identificar(x, coluna = list(...)$coluna),
  doc_regiao_fiscal = function(x, ...) doc_regiao_fiscal(x, ...),
  doc_cnpj_partes = function(x, ...) from_arrow(doc_cnpj_partes(x, ...))
)

test_that("every function reads the named column of every form as the R vector", {
  set.seed(21)
  r <- c("111.444.777-35", "111.444.777-36", "111.444.777-45", "111.111.111-11", NA, "12",
         "", "11.222.333/0001-81", "123.456.789-09", "A1B2C3D4000193")
  types <- list(
    string = nanoarrow::as_nanoarrow_array,
    dictionary = function(x) nanoarrow::as_nanoarrow_array(factor(x))
  )
  n <- length(r)
  longer <- c(r[3:1], r)
  for (type in names(types)) {
    make <- function(x) wide_batch(types[[type]](x))
    forms <- list(
      batch = function() make(r),
      slice = function() slice_array(make(longer), 3L, n),
      vctr = function() nanoarrow::as_nanoarrow_vctr(make(r)),
      vctr_slice = function() {
        nanoarrow::as_nanoarrow_vctr(nanoarrow::basic_array_stream(
          list(make(longer[1:6]), make(longer[-(1:6)]))
        ))[3L + seq_len(n)]
      },
      stream = function() {
        nanoarrow::basic_array_stream(list(make(r[1:4]), make(r[0]), make(r[-(1:4)])))
      }
    )
    for (f in names(com_coluna)) {
      want <- com_coluna[[f]](r)
      for (form in names(forms)) {
        got <- tryCatch(com_coluna[[f]](forms[[form]](), coluna = "v"),
                        error = function(e) paste("error:", conditionMessage(e)))
        expect_identical(got, want, label = paste(f, type, form))
      }
    }
  }
})

test_that("numbers in a named column convert as integer64", {
  x <- bit64::as.integer64(c("11144477735", NA, "111444777"))
  batch <- wide_batch(nanoarrow::as_nanoarrow_array(x))
  expect_identical(doc_integer64(batch, coluna = "v"), x)
  expect_identical(doc_integer64(batch, coluna = "id"), bit64::as.integer64(1:3))
  expect_identical(from_arrow(doc_completar(batch, coluna = "v")),
                   doc_normalizar(doc_completar(x)))
})

test_that("a null of the record batch itself is a missing value of its column", {
  r <- c("111.444.777-35", "111.444.777-35", "111.444.777-36", "12", "111.444.777-35")
  batch <- with_batch_nulls(wide_batch(nanoarrow::as_nanoarrow_array(r)),
                            c(TRUE, FALSE, TRUE, TRUE, FALSE))
  want <- replace(r, c(2, 5), NA)
  for (f in names(com_coluna)) {
    expect_identical(com_coluna[[f]](batch, coluna = "v"), com_coluna[[f]](want),
                     label = f)
    expect_identical(com_coluna[[f]](slice_array(batch, 1L, 3L), coluna = "v"),
                     com_coluna[[f]](want[2:4]), label = paste(f, "slice"))
  }
  stream <- nanoarrow::basic_array_stream(list(batch, batch))
  expect_identical(doc_validar(stream, coluna = "v"), doc_validar(c(want, want)))
})

test_that("doc_diagnosticar() holds the named column in `dado`", {
  r <- c("111.444.777-35", NA)
  got <- doc_diagnosticar(wide_batch(nanoarrow::as_nanoarrow_array(r)), coluna = "v")
  expect_s3_class(got$dado, "nanoarrow_vctr")
  expect_identical(nanoarrow::infer_nanoarrow_schema(got$dado)$format, "u")
  expect_identical(nanoarrow::convert_array_stream(
    nanoarrow::as_nanoarrow_array_stream(got$dado)), r)
})

test_that("a stream read through a column is released, empty or not", {
  batch <- wide_batch(nanoarrow::as_nanoarrow_array("111.444.777-35"))
  empty <- nanoarrow::basic_array_stream(list(), schema = nanoarrow::infer_nanoarrow_schema(batch))
  expect_identical(doc_validar(empty, coluna = "v"), logical(0))
  expect_false(nanoarrow::nanoarrow_pointer_is_valid(empty))
  empty <- nanoarrow::basic_array_stream(list(), schema = nanoarrow::infer_nanoarrow_schema(batch))
  expect_identical(doc_integer64(empty, coluna = "v"), bit64::integer64(0))
  stream <- nanoarrow::basic_array_stream(list(batch))
  expect_error(doc_validar(stream, coluna = "x"), class = "quintarel_error_arrow_columns")
  expect_false(nanoarrow::nanoarrow_pointer_is_valid(stream))
})

test_that("a wrong `coluna` is refused, naming the columns there are", {
  batch <- wide_batch(nanoarrow::as_nanoarrow_array("111.444.777-35"))
  for (f in names(com_coluna)) {
    expect_error(com_coluna[[f]](batch, coluna = "cpf"), class = "quintarel_error_arrow_columns",
                 label = f)
    expect_error(com_coluna[[f]](nanoarrow::as_nanoarrow_array("1"), coluna = "v"),
                 class = "quintarel_error_arrow_columns", label = f)
    expect_error(com_coluna[[f]]("111.444.777-35", coluna = "v"),
                 class = "quintarel_error_coluna", label = f)
  }
  for (bad in list(1, c("v", "id"), NA_character_, "", TRUE)) {
    expect_error(doc_validar(batch, coluna = bad), class = "quintarel_error_coluna")
  }
  expect_snapshot(error = TRUE, {
    doc_validar(batch, coluna = "cpf")
    doc_validar(nanoarrow::as_nanoarrow_array("1"), coluna = "v")
    doc_validar("111.444.777-35", coluna = "v")
    doc_validar(batch, coluna = 1)
  })
})

test_that("`coluna` goes with `estrito`, and a column of type null is all missing", {
  r <- c("111.444.777-35", "111444777", "12", NA)
  batch <- wide_batch(nanoarrow::as_nanoarrow_array(r))
  stream <- nanoarrow::basic_array_stream(list(batch))
  expect_identical(doc_validar(stream, "cpf", estrito = TRUE, coluna = "v"),
                   doc_validar(r, "cpf", estrito = TRUE))
  expect_identical(from_arrow(doc_normalizar(batch, "cpf", estrito = TRUE, coluna = "v")),
                   doc_normalizar(r, "cpf", estrito = TRUE))
  expect_identical(doc_integer64(batch, "cpf", TRUE, coluna = "v"),
                   doc_integer64(r, "cpf", TRUE))
  nulls <- nanoarrow::nanoarrow_array_modify(
    nanoarrow::nanoarrow_array_init(nanoarrow::na_na()), list(length = 4, null_count = 4)
  )
  batch <- wide_batch(nulls)
  expect_identical(doc_diagnosticar(batch, coluna = "v")$erros, rep(3L, 4))
  expect_identical(doc_integer64(batch, coluna = "v"), bit64::as.integer64(rep(NA, 4)))
  expect_identical(from_arrow(doc_normalizar(with_batch_nulls(batch, c(TRUE, FALSE, TRUE, TRUE)),
                                             coluna = "v")), rep(NA_character_, 4))
})
