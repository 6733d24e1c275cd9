# The text functions answer Arrow input with Arrow text: the same values as
# the R path, written into Arrow buffers without one R string per value.
# test-arrow.R holds the same-answers property of doc_normalizar(),
# doc_formatar() and doc_completar() over every type and form; here are the
# other text functions, the strict reading, NUL bytes, files and memory.

string_types <- list(
  string = function(x) nanoarrow::as_nanoarrow_array(x),
  large_string = function(x) {
    nanoarrow::as_nanoarrow_array(x, schema = nanoarrow::na_large_string())
  },
  string_view = function(x) {
    nanoarrow::as_nanoarrow_array(x, schema = nanoarrow::na_string_view())
  },
  dictionary = function(x) nanoarrow::as_nanoarrow_array(factor(x))
)

# Each function of the family, the kinds it takes and odd values of its own.
text_functions <- list(
  anonimizar = list(
    kinds = c("cpf", "pis", "cei", "cns"),
    f = function(x, tipo) doc_anonimizar(x, tipo),
    odd = c("***.444.777-**", "***444777**", "***.30405.06-*", "**.122.23334/**",
            "*** 0000 0000 ****", "###.444.777-##", "***.444.777-*", "***.44a.777-**")
  ),
  anonimizar_estrito = list(
    kinds = c("cpf", "cns"),
    f = function(x, tipo) doc_anonimizar(x, tipo, estrito = TRUE),
    odd = c("***444777**", "1114447773")
  ),
  normalizar_estrito = list(
    kinds = names(base_length),
    f = function(x, tipo) doc_normalizar(x, tipo, estrito = TRUE),
    odd = c("1234567890", "22", "1")
  ),
  formatar_estrito = list(
    kinds = c("cpf", "cnpj"),
    f = function(x, tipo) doc_formatar(x, tipo, estrito = TRUE),
    odd = c("1234567890", "a1b2c3d4000193")
  ),
  cnpj_partes = list(
    kinds = "cnpj",
    f = function(x, tipo) doc_cnpj_partes(x),
    odd = c("A1B2C3D4000193", "a1.b2c.3d4/0001-93", "A1B2C3D40001AB", "11222333000191")
  )
)

# The string types the i-th of `kinds` kinds is read through: all, or under
# valgrind, where building the forms takes the time, some of them in turn, so
# that every kind and every type and form are still read.
types_read <- function(i, kinds) {
  if (Sys.getenv("QUINTAREL_MEMCHECK") != "valgrind") return(names(string_types))
  j <- seq_along(string_types)
  names(string_types)[(i - j) %% min(kinds, length(string_types)) == 0L]
}

test_that("every text function answers each Arrow form with the R answers, as Arrow", {
  set.seed(1919)
  n <- if (Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind") 4L else 10L
  for (family in names(text_functions)) {
    fam <- text_functions[[family]]
    for (i in seq_along(fam$kinds)) {
      tipo <- fam$kinds[[i]]
      r <- sample(c(random_values(tipo, n), fam$odd, NA, "", "1114447773\u00e95"))
      want <- fam$f(r, tipo)
      if (!is.data.frame(want)) want <- unname(want)
      for (type in types_read(i, length(fam$kinds))) {
        forms <- arrow_forms(r, string_types[[type]], empty = type != "dictionary")
        for (form in names(forms)) {
          got <- tryCatch(from_arrow(fam$f(forms[[form]](), tipo)),
                          error = function(e) paste("error:", conditionMessage(e)))
          expect_identical(got, want, label = paste(family, tipo, type, form))
        }
      }
      numbers <- doc_integer64(r)
      got <- from_arrow(fam$f(nanoarrow::as_nanoarrow_array(numbers), tipo))
      want <- fam$f(numbers, tipo)
      expect_identical(got, if (is.data.frame(want)) want else unname(want),
                       label = paste(family, tipo, "int64"))
    }
  }
})

test_that("the answer to Arrow is an Arrow string array of the input's length", {
  x <- c("111.444.777-35", NA, "12")
  for (f in list(doc_normalizar, doc_formatar, doc_completar, doc_anonimizar)) {
    got <- f(nanoarrow::as_nanoarrow_array(x))
    expect_s3_class(got, "nanoarrow_array")
    expect_identical(nanoarrow::infer_nanoarrow_schema(got)$format, "u")
    expect_identical(got$length, 3L)
  }
  partes <- doc_cnpj_partes(nanoarrow::as_nanoarrow_array(c("11.222.333/0001-81", NA)))
  expect_identical(names(nanoarrow::infer_nanoarrow_schema(partes)$children),
                   c("basico", "ordem", "dv", "matriz"))
  expect_identical(from_arrow(doc_cnpj_juntar(nanoarrow::as_nanoarrow_array("11222333"), "1")),
                   "11222333000181")
  # An Inscrição Estadual, one mask per state, is written through R strings.
  ie <- doc_formatar(nanoarrow::as_nanoarrow_array("110042490114"), "ie", uf = "SP")
  expect_identical(from_arrow(ie), doc_formatar("110042490114", "ie", uf = "SP"))
})

test_that("a NUL byte in an Arrow string is punctuation to every text function", {
  texts <- c("111.444\u0001.777-35", "\u0001", "11144477735\u0001", "***.444.777-**\u0001",
             "1\u00014")
  bytes <- lapply(texts, function(s) {
    b <- charToRaw(s)
    b[b == as.raw(1L)] <- as.raw(0L)
    b
  })
  array <- array_from_buffers(
    nanoarrow::na_string(), rep(TRUE, length(texts)),
    list(nanoarrow::as_nanoarrow_buffer(c(0L, cumsum(lengths(bytes)))),
         nanoarrow::as_nanoarrow_buffer(unlist(bytes)))
  )
  read <- gsub("\u0001", "", texts, fixed = TRUE)
  expect_identical(doc_validar(array), doc_validar(read))
  for (f in list(doc_normalizar, doc_formatar, doc_completar, doc_anonimizar)) {
    expect_identical(from_arrow(f(array)), unname(f(read)))
  }
  expect_identical(from_arrow(doc_cnpj_partes(array)), doc_cnpj_partes(read))
})

test_that("a register file is cleaned into another file without R strings", {
  set.seed(77)
  x <- doc_gerar(3000, formatado = TRUE)
  x[c(5, 900)] <- c(NA, "111.444.777-36")
  batches <- lapply(split(x, rep(1:3, each = 1000)), function(v) {
    nanoarrow::as_nanoarrow_array(data.frame(cpf = v))
  })
  a <- tempfile(fileext = ".arrows")
  b <- tempfile(fileext = ".arrows")
  on.exit(unlink(c(a, b)))
  nanoarrow::write_nanoarrow(nanoarrow::basic_array_stream(unname(batches)), a)
  nanoarrow::write_nanoarrow(doc_normalizar(nanoarrow::read_nanoarrow(a)), b)
  back <- nanoarrow::convert_array_stream(nanoarrow::read_nanoarrow(b))
  expect_identical(back, data.frame(cpf = doc_normalizar(x)))
  # A named column of wider batches gives batches of that column alone.
  wide <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array(
    data.frame(id = 1:3, cpf = x[1:3])
  )))
  got <- nanoarrow::convert_array_stream(doc_formatar(wide, coluna = "cpf"))
  expect_identical(got, data.frame(cpf = doc_formatar(x[1:3])))
})

test_that("text answers to a stream make no R string per value", {
  skip_if_not(capabilities("profmem"), "R was built without memory profiling")
  n <- 2e5
  batches <- 20
  batch <- doc_gerar(n / batches, formatado = TRUE, arrow = TRUE)
  stream <- function() nanoarrow::basic_array_stream(rep(list(batch), batches), validate = FALSE)
  # The answer's buffers are allocated once per batch, and so are the
  # vectors the writer works in, each freed before the next batch; R
  # strings would take a page of small vectors for every 30 or so values.
  expect_lt(r_small_pages(function() doc_normalizar(stream())), n / 200)
  expect_lt(r_small_pages(function() doc_formatar(stream())), n / 200)
  # Everything else is vectors of a batch's length, a few hundred bytes a
  # value in all, freed batch by batch.
  bytes <- r_allocation(function() doc_normalizar(stream()))
  expect_gte(bytes, 11 * n)
  expect_lt(bytes, 1000 * n)
})

test_that("broken Arrow input is refused by every text function before any answer", {
  bad <- array_from_buffers(nanoarrow::na_string(), rep(TRUE, 2),
                            list(nanoarrow::as_nanoarrow_buffer(c(0L, 14L, 3L)),
                                 nanoarrow::as_nanoarrow_buffer(charToRaw("111.444.777-35"))),
                            validate = FALSE)
  for (f in list(doc_normalizar, doc_formatar, doc_completar, doc_anonimizar, doc_cnpj_partes)) {
    expect_error(f(bad), class = "quintarel_error_arrow_invalid")
    stream <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array("1"), bad),
                                            validate = FALSE)
    expect_error(f(stream), class = "quintarel_error_arrow_invalid")
    expect_false(nanoarrow::nanoarrow_pointer_is_valid(stream))
  }
})

test_that("1, 2 and 4 threads write the same bytes", {
  set.seed(5)
  x <- nanoarrow::as_nanoarrow_array(c(doc_gerar(3e4, formatado = TRUE),
                                       doc_gerar(100, "cnpj", alfanumerico = TRUE)))
  bytes <- function(threads) {
    with_threads(threads, {
      out <- doc_formatar(x, "cnpj")
      as.raw(out$buffers[[3L]])
    })
  }
  one <- bytes(1L)
  expect_identical(bytes(2L), one)
  expect_identical(bytes(4L), one)
})

test_that("an array longer than a slice of the writer gives the answers of its parts", {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") == "valgrind",
          "R code over a million values: far too slow under valgrind")
  set.seed(6)
  n <- 2^20 + 4099
  docs <- doc_gerar(n, formatado = TRUE, arrow = TRUE)
  valid <- rep(TRUE, n)
  valid[c(1, 2^20, 2^20 + 1, n)] <- FALSE
  holed <- array_from_buffers(nanoarrow::na_string(), valid, docs$buffers[2:3])
  # Compared as bytes: a million R strings would take minutes to make. An
  # answer is never empty, so the offsets say where the nulls are.
  bytes <- function(a) {
    list(ends = diff(nanoarrow::convert_buffer(a$buffers[[2L]])),
         data = as.raw(a$buffers[[3L]]), nulls = a$null_count)
  }
  joined <- function(a, b) {
    list(ends = c(a$ends, b$ends), data = c(a$data, b$data), nulls = a$nulls + b$nulls)
  }
  for (long in list(docs, holed)) {
    for (f in list(doc_normalizar, doc_completar, doc_anonimizar)) {
      parts <- joined(bytes(f(slice_array(long, 0L, 2^20 - 1))),
                      bytes(f(slice_array(long, 2^20 - 1, n - 2^20 + 1))))
      whole <- bytes(f(long))
      expect_identical(whole, parts)
      expect_identical(whole$nulls, sum(!valid[seq_len(n)]) * !identical(long, docs))
    }
  }
  # And a window around the cut, as R values.
  around <- slice_array(holed, 2^20 - 3, 6L)
  expect_identical(from_arrow(doc_normalizar(around)),
                   doc_normalizar(from_arrow(around)))
})
