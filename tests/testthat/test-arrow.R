# Arrow input: arrays, streams and vctrs are read straight from their
# buffers and give, value by value, the answers of the R vector that holds
# the same values; input that breaks the format is refused before any value
# is read (tools/memcheck.sh runs this file under the sanitizers too). The
# same answers on random values in every Arrow form: test-arrow-formas-*.R.

tipos <- table_kinds()
memcheck <- Sys.getenv("QUINTAREL_MEMCHECK")
tipos_lidos <- arrow_kinds_read()

# An error of class `class` from `expr`, whatever `expr` raises otherwise;
# returns the error, or one that says there was none.
expect_refused <- function(expr, class, label) {
  err <- tryCatch({
    expr
    simpleError("no error")
  }, error = identity)
  expect(inherits(err, class), sprintf("%s: expected an error of class %s, got %s: %s", label,
                                       class, class(err)[1], conditionMessage(err)))
  invisible(err)
}

funcoes <- list(doc_validar = doc_validar, doc_diagnosticar = doc_diagnosticar,
                doc_integer64 = doc_integer64, doc_normalizar = doc_normalizar,
                doc_formatar = doc_formatar, doc_completar = doc_completar)

textos <- c("111.444.777-35", "11144477735", "111.444.777-36", "111.444.777-45",
            "111.111.111-11", "11.222.333/0001-81", "12", "", NA, "1114447773\u00e95",
            "111\u00a0444\u00a0777\u201335", "123.456.789-0123", "00011144477735",
            "A1B2C3D4000193", "a1.b2c.3d4/0001-93")
inteiros <- bit64::as.integer64(c("11144477735", "11144477736", "1234567890", "11222333000181",
                                  "-11144477735", "0", NA, "9223372036854775807"))

# Each Arrow type, made from the R vector that holds the same values.
tipos_arrow <- list(
  string = list(r = textos, make = arrow_makers$string),
  large_string = list(r = textos, make = arrow_makers$large_string),
  string_view = list(r = textos, make = arrow_makers$string_view),
  dictionary = list(r = textos, make = arrow_makers$dictionary),
  dictionary_large_string = list(r = textos, make = function(x) {
    values <- nanoarrow::as_nanoarrow_array(unique(x[!is.na(x)]),
                                            schema = nanoarrow::na_large_string())
    dictionary_array(x, values = values)
  }),
  int64 = list(r = inteiros, make = arrow_makers$int64),
  uint64 = list(r = inteiros, make = arrow_makers$uint64),
  int32 = list(r = c(1234567890L, 1234567891L, -1234567890L, 0L, 12L, NA),
               make = arrow_makers$int32),
  double = list(r = c(11144477735, 11144477736, -11144477735, 11144477735.5, 11222333000181,
                      0, NA, NaN, Inf, -Inf, 1e19, 2^63),
                make = arrow_makers$double)
)
# Dictionaries with indices of every integer type.
indices <- list(int8 = nanoarrow::na_int8(), uint8 = nanoarrow::na_uint8(),
                int16 = nanoarrow::na_int16(), uint16 = nanoarrow::na_uint16(),
                uint32 = nanoarrow::na_uint32(), int64 = nanoarrow::na_int64(),
                uint64 = nanoarrow::na_uint64())
tipos_arrow[paste0("dictionary_", names(indices))] <- lapply(indices, function(index) {
  list(r = textos, make = function(x) dictionary_array(x, index))
})

test_that("every Arrow type gives the answers of the R vector of its values", {
  for (type in names(tipos_arrow)) {
    t <- tipos_arrow[[type]]
    for (tipo in tipos_lidos) {
      expect_answers_of(function() t$make(t$r), t$r, tipo, paste(type, tipo))
    }
  }
  expect_identical(doc_validar(nanoarrow::as_nanoarrow_array(textos))[1:4],
                   c(TRUE, TRUE, FALSE, FALSE))
})

test_that("a uint64 above the range of integer64 is no document", {
  big <- uint64_array(bit64::as.integer64(c("-1", "-11144477735", "11144477735",
                                            "9223372036854775807")))
  got <- doc_diagnosticar(big)
  expect_identical(got$resultado, c(FALSE, FALSE, TRUE, FALSE))
  expect_identical(got$erros, c(3L, 3L, 0L, 3L))
  expect_identical(doc_integer64(big),
                   bit64::as.integer64(c(NA, NA, "11144477735", "9223372036854775807")))
  expect_identical(from_arrow(doc_normalizar(big)), c(NA, NA, "11144477735", NA))
})

test_that("a dictionary reads its nulls and its own slice", {
  values <- c("111.444.777-35", "111.444.777-36", NA, "1")
  # Nulls among the indices and in the dictionary, and a dictionary that is
  # itself a slice of a longer array.
  x <- c("111.444.777-36", NA, "111.444.777-35", "1", "111.444.777-35", NA)
  sliced_values <- slice_array(nanoarrow::as_nanoarrow_array(c("12", values, "13")), 1L, 4L)
  for (index in list(nanoarrow::na_int8(), nanoarrow::na_uint16(), nanoarrow::na_int64())) {
    for (dict in list(nanoarrow::as_nanoarrow_array(values), sliced_values)) {
      with_null <- dictionary_array(x, index, values = dict)
      without <- dictionary_array(x, index)
      for (d in list(with_null, without)) {
        got <- doc_diagnosticar(d)
        expect_identical(got$resultado, c(FALSE, FALSE, TRUE, FALSE, TRUE, FALSE))
        expect_identical(got$erros, c(2L, 3L, 0L, 3L, 0L, 3L))
        expect_identical(from_arrow(doc_normalizar(d)), doc_normalizar(x))
      }
    }
  }
})

test_that("a dictionary index that points nowhere is refused", {
  # An index outside the dictionary (a negative one, one past its end, one
  # above 2^63 - 1) breaks the array: it is refused before any value is read,
  # never read outside the dictionary.
  dict <- nanoarrow::as_nanoarrow_array(c("111.444.777-35", "111.444.777-36"))
  broken <- list()
  for (k in list(list(nanoarrow::na_int8(), c(0L, 255L, 1L, 2L)),
                 list(nanoarrow::na_uint8(), c(0L, 255L, 1L, 2L)),
                 list(nanoarrow::na_int32(), c(0L, -1L, 1L, 2L)))) {
    width <- c(c = 1L, C = 1L, i = 4L)[[k[[1]]$format]]
    broken[[length(broken) + 1L]] <- array_from_buffers(
      nanoarrow::na_dictionary(nanoarrow::na_string(), k[[1]]), rep(TRUE, 4),
      list(int_bytes(k[[2]], width)), dictionary = dict
    )
  }
  big <- bit64::as.integer64(c("0", "-1"))
  broken[[length(broken) + 1L]] <- array_from_buffers(
    nanoarrow::na_dictionary(nanoarrow::na_string(), nanoarrow::na_uint64()),
    c(TRUE, TRUE), list(nanoarrow::as_nanoarrow_buffer(big)), dictionary = dict
  )
  for (d in broken) {
    for (f in list(doc_validar, doc_diagnosticar, doc_integer64, doc_normalizar)) {
      expect_error(f(d), "points at no value", class = "quintarel_error_arrow_invalid")
    }
  }
  # A null slot may hold any index.
  d <- array_from_buffers(nanoarrow::na_dictionary(nanoarrow::na_string(), nanoarrow::na_int8()),
                          c(TRUE, FALSE), list(int_bytes(c(0L, 99L), 1L)), dictionary = dict)
  expect_identical(doc_diagnosticar(d)$erros, c(0L, 3L))
})

test_that("each batch of a stream is read with its own dictionary", {
  first <- dictionary_array(c("111.444.777-35", "111.444.777-36"))
  second <- dictionary_array(c("111.444.777-36", "111.444.777-35", NA))
  stream <- function() nanoarrow::basic_array_stream(list(first, second))
  expect_identical(doc_diagnosticar(stream())$erros, c(0L, 2L, 2L, 0L, 3L))
  expect_identical(doc_integer64(stream()),
                   bit64::as.integer64(c("11144477735", "11144477736", "11144477736",
                                         "11144477735", NA)))
  expect_identical(from_arrow(doc_normalizar(stream())),
                   c("11144477735", "11144477736", "11144477736", "11144477735", NA))
})

test_that("an empty array, batch or stream gives an empty result", {
  empty <- list(
    string = nanoarrow::as_nanoarrow_array(character(0)),
    dictionary = nanoarrow::as_nanoarrow_array(factor(character(0))),
    int64 = nanoarrow::as_nanoarrow_array(bit64::integer64(0)),
    double = nanoarrow::as_nanoarrow_array(double(0)),
    record_batch = record_batch(nanoarrow::as_nanoarrow_array(character(0)))
  )
  for (type in names(empty)) {
    schema <- nanoarrow::infer_nanoarrow_schema(empty[[type]])
    inputs <- list(
      array = function() empty[[type]],
      no_batch = function() nanoarrow::basic_array_stream(list(), schema = schema),
      empty_batches = function() nanoarrow::basic_array_stream(rep(empty[type], 3))
    )
    for (form in names(inputs)) {
      label <- paste(type, form)
      expect_identical(doc_validar(inputs[[form]]()), logical(0), label = label)
      got <- doc_diagnosticar(inputs[[form]]())
      expect_identical(nrow(got), 0L, label = label)
      expect_identical(got$erros, integer(0), label = label)
      expect_identical(doc_integer64(inputs[[form]]()), bit64::integer64(0), label = label)
      expect_length(from_arrow(doc_normalizar(inputs[[form]]())), 0L)
    }
  }
})

test_that("an empty input of a type that cannot hold documents is refused too", {
  boolean <- nanoarrow::as_nanoarrow_array(logical(0))
  inputs <- list(array = function() boolean,
                 vctr = function() nanoarrow::as_nanoarrow_vctr(boolean),
                 stream = function() nanoarrow::basic_array_stream(list(boolean)),
                 no_batch = function() {
                   nanoarrow::basic_array_stream(list(), schema = nanoarrow::na_bool())
                 })
  for (form in names(inputs)) {
    for (f in names(funcoes)) {
      expect_refused(funcoes[[f]](inputs[[form]]()), "quintarel_error_arrow_type",
                     paste(f, form))
    }
  }
})

test_that("a record batch is read through its offset and its own nulls", {
  x <- c("1", "111.444.777-35", "2", "111.444.777-36", "11144477735", "3")
  batch <- record_batch(nanoarrow::as_nanoarrow_array(x))
  sliced <- slice_array(batch, 1L, 4L)
  expect_identical(doc_diagnosticar(sliced)$erros, c(0L, 3L, 2L, 0L))
  expect_identical(doc_integer64(sliced),
                   bit64::as.integer64(c("11144477735", "2", "11144477736", "11144477735")))
  # The text functions give one value per row of the batch, the same values.
  expect_identical(from_arrow(doc_normalizar(sliced)),
                   c("11144477735", "00000000002", "11144477736", "11144477735"))
  # A null row is a missing value, whatever its column holds.
  holed <- nanoarrow::nanoarrow_array_modify(batch, list(
    buffers = list(validity_bitmap(c(TRUE, FALSE, TRUE, TRUE, FALSE, TRUE))), null_count = 2
  ))
  expect_identical(doc_diagnosticar(holed)$erros, c(3L, 3L, 3L, 2L, 3L, 3L))
  expect_identical(doc_integer64(holed)[c(2, 5)], bit64::as.integer64(c(NA, NA)))
  expect_identical(from_arrow(doc_normalizar(holed))[c(2, 5)], c(NA_character_, NA))
})

test_that("a record batch of one column of numbers converts for the text functions", {
  batch <- record_batch(nanoarrow::as_nanoarrow_array(bit64::as.integer64(c("111444777", NA))))
  expect_identical(answer_or_error(from_arrow(doc_completar(batch))), c("11144477735", NA))
  expect_identical(answer_or_error(from_arrow(doc_normalizar(batch))), c("00111444777", NA))
  expect_identical(answer_or_error(from_arrow(doc_formatar(batch))), c("001.114.447-77", NA))
})

# Every function that takes Arrow input, each on a CPF column, or a CNPJ
# one for doc_cnpj_partes().
leitores_arrow <- c(funcoes, list(
  doc_anonimizar = doc_anonimizar, doc_identificar = doc_identificar,
  doc_regiao_fiscal = doc_regiao_fiscal, doc_cnpj_partes = doc_cnpj_partes
))

test_that("a record batch of several columns is refused with their names and `coluna`", {
  batch <- nanoarrow::as_nanoarrow_array(data.frame(cpf = "111.444.777-35", nome = "Ana"))
  for (f in names(leitores_arrow)) {
    err <- expect_refused(leitores_arrow[[f]](batch), "quintarel_error_arrow_columns", f)
    expect_match(conditionMessage(err), '"cpf", "nome"', fixed = TRUE, label = f)
    expect_match(conditionMessage(err), "`coluna`", fixed = TRUE, label = f)
  }
  none <- nanoarrow::as_nanoarrow_array(data.frame(row.names = 1:2))
  expect_error(doc_validar(none), class = "quintarel_error_arrow_columns")
  stream <- nanoarrow::basic_array_stream(list(batch))
  expect_error(doc_validar(stream), class = "quintarel_error_arrow_columns")
  expect_false(nanoarrow::nanoarrow_pointer_is_valid(stream))
})

test_that("a type that cannot hold documents is refused with its name", {
  refused <- list(
    boolean = nanoarrow::as_nanoarrow_array(c(TRUE, NA)),
    float = nanoarrow::as_nanoarrow_array(c(1, 2), schema = nanoarrow::na_float()),
    int8 = array_from_buffers(nanoarrow::na_int8(), c(TRUE, TRUE), list(int_bytes(1:2, 1L))),
    binary = nanoarrow::as_nanoarrow_array(list(charToRaw("11144477735")),
                                           schema = nanoarrow::na_binary()),
    list = nanoarrow::as_nanoarrow_array(list(1:2),
                                         schema = nanoarrow::na_list(nanoarrow::na_int32())),
    date32 = nanoarrow::as_nanoarrow_array(as.Date("2024-01-01")),
    `struct inside a struct` = record_batch(record_batch(nanoarrow::as_nanoarrow_array("1"))),
    `boolean in a dictionary` = array_from_buffers(
      nanoarrow::na_dictionary(nanoarrow::na_bool()), TRUE, list(int_bytes(0L, 4L)),
      dictionary = nanoarrow::as_nanoarrow_array(TRUE)
    )
  )
  for (type in names(refused)) {
    for (f in names(funcoes)) {
      err <- expect_refused(funcoes[[f]](refused[[type]]), "quintarel_error_arrow_type",
                            paste(f, type))
      expect_match(conditionMessage(err), paste("Arrow type", type), fixed = TRUE)
    }
  }
})

test_that("the answers do not depend on the number of threads", {
  skip_if(memcheck == "valgrind", "far too slow under valgrind")
  set.seed(1112)
  r <- rep_len(random_texts("cnpj", 30), 60000)
  want <- doc_diagnosticar(r, "cnpj")
  old <- doc_threads(1)
  on.exit(doc_threads(old))
  for (threads in c(1, 4)) {
    doc_threads(threads)
    for (type in c("string", "string_view", "dictionary")) {
      a <- tipos_arrow[[type]]$make(r)
      label <- paste(type, threads, "threads")
      expect_identical(doc_diagnosticar(a, "cnpj")$erros, want$erros, label = label)
      expect_identical(doc_integer64(a), doc_integer64(r), label = label)
    }
  }
})

test_that("doc_diagnosticar() holds the input in `dado` as a nanoarrow vctr", {
  x <- c("111.444.777-35", NA, "111.444.777-36")
  inputs <- list(
    array = function() nanoarrow::as_nanoarrow_array(x),
    stream = function() random_stream(x, nanoarrow::as_nanoarrow_array),
    vctr_slice = function() {
      nanoarrow::as_nanoarrow_vctr(nanoarrow::as_nanoarrow_array(c("1", x)))[2:4]
    }
  )
  for (form in names(inputs)) {
    got <- doc_diagnosticar(inputs[[form]]())
    expect_s3_class(got, "data.frame")
    expect_identical(names(got), c("dado", "resultado", "erros"))
    expect_identical(dim(got), c(3L, 3L), label = form)
    expect_identical(attr(got, "row.names"), 1:3)
    expect_s3_class(got$dado, "nanoarrow_vctr")
    values <- nanoarrow::convert_array_stream(nanoarrow::as_nanoarrow_array_stream(got$dado))
    expect_identical(values, x, label = form)
    expect_identical(got$erros, c(0L, 3L, 2L))
  }
  i64 <- nanoarrow::as_nanoarrow_array(bit64::as.integer64(c("11144477735", NA)))
  dado <- doc_diagnosticar(i64)$dado
  expect_identical(nanoarrow::convert_array_stream(nanoarrow::as_nanoarrow_array_stream(dado),
                                                   bit64::integer64()),
                   bit64::as.integer64(c("11144477735", NA)))
})

test_that("Arrow input is left as it was", {
  x <- c("111444777", "111.444.777-36", NA)
  a <- nanoarrow::as_nanoarrow_array(x)
  for (f in funcoes) f(a)
  expect_identical(nanoarrow::convert_array(a), x)
  expect_true(nanoarrow::nanoarrow_pointer_is_valid(a))
  expect_identical(from_arrow(doc_completar(a)), c("11144477735", "11144477735", NA))
})

test_that("a stream is read once and released", {
  stream <- function() {
    nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array("111.444.777-35"),
                                       nanoarrow::as_nanoarrow_array("111.444.777-36")))
  }
  for (f in names(leitores_arrow)) {
    s <- stream()
    expect_identical(NROW(from_arrow(leitores_arrow[[f]](s))), 2L, label = f)
    expect_false(nanoarrow::nanoarrow_pointer_is_valid(s), label = f)
    err <- expect_refused(leitores_arrow[[f]](s), "quintarel_error_arrow_invalid", f)
    expect_match(conditionMessage(err), "A stream is read once", fixed = TRUE, label = f)
    # Read by its column, the same.
    err <- expect_refused(leitores_arrow[[f]](s, coluna = "cpf"), "quintarel_error_arrow_invalid",
                          f)
    expect_match(conditionMessage(err), "A stream is read once", fixed = TRUE, label = f)
  }
  s <- stream()
  doc_validar(s)
  expect_snapshot(error = TRUE, doc_validar(s))
})

# An IPC stream of three record batches cut inside its second batch: the
# reader gives the first batch, then fails.
cut_ipc_stream <- function() {
  x <- c("111.444.777-35", "11144477735", NA, "111.444.777-36")
  batches <- lapply(1:3, function(i) nanoarrow::as_nanoarrow_array(data.frame(cpf = x)))
  whole <- tempfile(fileext = ".arrows")
  first <- tempfile(fileext = ".arrows")
  on.exit(unlink(c(whole, first)))
  nanoarrow::write_nanoarrow(nanoarrow::basic_array_stream(batches), whole)
  nanoarrow::write_nanoarrow(nanoarrow::basic_array_stream(batches[1]), first)
  # The schema and the first batch, without the end-of-stream marker, and
  # the start of the second batch.
  keep <- file.size(first) - 8 + 40
  readBin(whole, "raw", keep)
}

read_cut_stream <- function(bytes) {
  path <- tempfile(fileext = ".arrows")
  writeBin(bytes, path)
  nanoarrow::read_nanoarrow(path)
}

test_that("a stream that fails part-way gives the producer's message and is released", {
  bytes <- cut_ipc_stream()
  producer <- tryCatch(nanoarrow::convert_array_stream(read_cut_stream(bytes)),
                       error = conditionMessage)
  # nanoarrow's own error ends with the producer's message.
  message <- sub("^.*\\]: |^.*\\): ", "", producer)
  expect_true(nzchar(message))
  for (f in names(funcoes)) {
    s <- read_cut_stream(bytes)
    err <- expect_refused(funcoes[[f]](s), "quintarel_error_arrow_stream", f)
    expect_match(conditionMessage(err), message, fixed = TRUE, label = f)
    expect_false(nanoarrow::nanoarrow_pointer_is_valid(s), label = f)
  }
})

test_that("a stream whose batches break its schema is refused and released", {
  numbers <- nanoarrow::nanoarrow_array_set_schema(nanoarrow::as_nanoarrow_array(1:3),
                                                   nanoarrow::na_string(), validate = FALSE)
  wrong <- nanoarrow::basic_array_stream(
    list(nanoarrow::as_nanoarrow_array("111.444.777-35"), numbers),
    schema = nanoarrow::na_string(), validate = FALSE
  )
  expect_error(doc_validar(wrong), class = "quintarel_error_arrow_invalid")
  expect_false(nanoarrow::nanoarrow_pointer_is_valid(wrong))
})

test_that("validating a stream allocates the result and a constant per batch", {
  skip_if_not(capabilities("profmem"), "R was built without memory profiling")
  n <- 1e6
  batches <- 100
  batch <- doc_gerar(n / batches, formatado = TRUE, arrow = TRUE)
  bytes <- r_allocation(function() {
    doc_validar(nanoarrow::basic_array_stream(rep(list(batch), batches), validate = FALSE))
  })
  expect_gte(bytes, 4 * n)
  expect_lt(bytes, 4 * n + 1000 * batches + 5e4)
})

# Arrays that break the format, each made afresh. nanoarrow refuses to make
# most of them, so they are made from sound ones with its checks turned off.
strings_with <- function(offsets, data = charToRaw("111.444.777-3511144477735"),
                         schema = nanoarrow::na_string()) {
  array_from_buffers(schema, rep(TRUE, length(offsets) - 1L),
                     list(nanoarrow::as_nanoarrow_buffer(offsets),
                          if (!is.null(data)) nanoarrow::as_nanoarrow_buffer(data)),
                     validate = FALSE)
}

# String views: a template of one long string, whose views and data
# buffer are then replaced. A view is its length, its first four bytes,
# the index of its data buffer and its offset there.
views_with <- function(...) {
  views <- unlist(lapply(list(...), function(v) {
    writeBin(as.integer(c(v[1], 0L, v[2], v[3])), raw(), size = 4, endian = "little")
  }))
  template <- nanoarrow::as_nanoarrow_array(strrep("1", 20), schema = nanoarrow::na_string_view())
  nanoarrow::nanoarrow_array_modify(template, list(
    length = length(views) / 16, null_count = 0,
    buffers = list(NULL, views, charToRaw(strrep("111.444.777-35", 3)), NULL)
  ), validate = FALSE)
}

broken <- list(
  released = function() {
    a <- nanoarrow::as_nanoarrow_array("111.444.777-35")
    nanoarrow::nanoarrow_pointer_release(a)
    a
  },
  released_stream = function() {
    s <- nanoarrow::basic_array_stream(list(nanoarrow::as_nanoarrow_array("111.444.777-35")))
    nanoarrow::nanoarrow_pointer_release(s)
    s
  },
  released_chunk = function() {
    v <- nanoarrow::as_nanoarrow_vctr(nanoarrow::as_nanoarrow_array("111.444.777-35"))
    nanoarrow::nanoarrow_pointer_release(attr(v, "chunks")[[1]])
    v
  },
  vctr_not_a_slice = function() {
    v <- nanoarrow::as_nanoarrow_vctr(nanoarrow::as_nanoarrow_array(c("1", "2", "3")))
    structure(c(1L, 3L), schema = attr(v, "schema"), chunks = attr(v, "chunks"),
              offsets = attr(v, "offsets"), class = class(v))
  },
  vctr_past_its_chunks = function() {
    v <- nanoarrow::as_nanoarrow_vctr(nanoarrow::as_nanoarrow_array(c("1", "2", "3")))
    structure(2:5, schema = attr(v, "schema"), chunks = attr(v, "chunks"),
              offsets = attr(v, "offsets"), class = class(v))
  },
  int32_as_string = function() {
    nanoarrow::nanoarrow_array_set_schema(nanoarrow::as_nanoarrow_array(1:3),
                                          nanoarrow::na_string(), validate = FALSE)
  },
  string_as_int64 = function() {
    nanoarrow::nanoarrow_array_set_schema(nanoarrow::as_nanoarrow_array("1"),
                                          nanoarrow::na_int64(), validate = FALSE)
  },
  string_as_record_batch = function() {
    nanoarrow::nanoarrow_array_set_schema(nanoarrow::as_nanoarrow_array("1"),
                                          nanoarrow::na_struct(list(v = nanoarrow::na_string())),
                                          validate = FALSE)
  },
  no_dictionary = function() {
    nanoarrow::nanoarrow_array_set_schema(nanoarrow::as_nanoarrow_array(0:1),
                                          nanoarrow::na_dictionary(nanoarrow::na_string()),
                                          validate = FALSE)
  },
  dictionary_of_another_type = function() {
    nanoarrow::nanoarrow_array_set_schema(
      nanoarrow::as_nanoarrow_array(factor("111.444.777-35")),
      nanoarrow::na_dictionary(nanoarrow::na_int64()), validate = FALSE
    )
  },
  dictionary_indices_not_integers = function() {
    schema <- nanoarrow::nanoarrow_schema_modify(nanoarrow::na_dictionary(nanoarrow::na_string()),
                                                 list(format = "g"), validate = FALSE)
    nanoarrow::nanoarrow_array_set_schema(nanoarrow::as_nanoarrow_array(factor("111.444.777-35")),
                                          schema, validate = FALSE)
  },
  decreasing_offsets = function() strings_with(c(0L, 14L, 10L, 25L)),
  decreasing_large_offsets = function() {
    strings_with(bit64::as.integer64(c(0, 14, 10, 25)), schema = nanoarrow::na_large_string())
  },
  negative_first_offset = function() strings_with(c(-1L, 14L, 25L)),
  no_data_buffer = function() strings_with(c(0L, 14L, 25L), data = NULL),
  no_offsets_buffer = function() {
    a <- nanoarrow::as_nanoarrow_array(c("111.444.777-35", "1"))
    nanoarrow::nanoarrow_array_modify(a, list(buffers = list(NULL, NULL, a$buffers[[3]])),
                                      validate = FALSE)
  },
  no_values_buffer = function() {
    a <- nanoarrow::as_nanoarrow_array(c(1, 2))
    nanoarrow::nanoarrow_array_modify(a, list(buffers = list(NULL, NULL)), validate = FALSE)
  },
  view_past_its_buffer = function() views_with(c(14L, 0L, 0L), c(14L, 0L, 30L)),
  view_in_a_missing_buffer = function() views_with(c(14L, 1L, 0L)),
  view_at_a_negative_offset = function() views_with(c(14L, 0L, -1L)),
  view_of_negative_length = function() views_with(c(-1L, 0L, 0L)),
  view_past_2_31 = function() views_with(c(14L, 0L, .Machine$integer.max)),
  negative_length = function() set_array_field(nanoarrow::as_nanoarrow_array("1"), "length", -1),
  negative_offset = function() set_array_field(nanoarrow::as_nanoarrow_array("1"), "offset", -1),
  dictionary_of_negative_length = function() {
    set_array_field(nanoarrow::as_nanoarrow_array(factor("1")), "length", -1, "dictionary")
  },
  column_at_negative_offset = function() {
    set_array_field(record_batch(nanoarrow::as_nanoarrow_array("1")), "offset", -1, "column")
  },
  nulls_without_validity = function() {
    a <- nanoarrow::as_nanoarrow_array(c("11144477735", NA))
    nanoarrow::nanoarrow_array_modify(a, list(buffers = list(NULL, a$buffers[[2]], a$buffers[[3]])),
                                      validate = FALSE)
  },
  column_shorter_than_its_batch = function() {
    batch <- record_batch(nanoarrow::as_nanoarrow_array(c("1", "2", "3")))
    set_array_field(batch, "length", 2, "column")
  }
)

test_that("input that breaks the Arrow format is refused before any value is read", {
  for (what in names(broken)) {
    for (f in names(funcoes)) {
      expect_refused(funcoes[[f]](broken[[what]]()), "quintarel_error_arrow_invalid",
                     paste(f, what))
    }
  }
})

test_that("the layout check refuses what validation refuses and judges no value", {
  valida_ra <- getFromNamespace("valida_ra", "quintarel")
  outcome <- function(x, tipo) {
    tryCatch(valida_ra(x, tipo, FALSE), error = function(e) list(class(e), conditionMessage(e)))
  }
  boolean <- function() nanoarrow::basic_array_stream(list(), schema = nanoarrow::na_bool())
  inputs <- c(broken, boolean_stream = boolean)
  for (what in names(inputs)) {
    whole <- outcome(inputs[[what]](), "cpf")
    expect_type(whole, "list")
    expect_identical(outcome(inputs[[what]](), c("cpf", "layout")), whole, label = what)
  }
  cpfs <- nanoarrow::as_nanoarrow_array(c("111.444.777-35", "1", NA))
  stream <- nanoarrow::basic_array_stream(list(cpfs))
  for (x in list(cpfs, nanoarrow::as_nanoarrow_vctr(cpfs), stream)) {
    expect_identical(valida_ra(x, c("cpf", "layout"), FALSE), logical(0))
  }
})

test_that("doc_gerar(arrow = TRUE) makes the documents of arrow = FALSE as a string array", {
  kinds <- expand.grid(tipo = tipos, formatado = c(FALSE, TRUE), alfanumerico = FALSE,
                       stringsAsFactors = FALSE)
  kinds <- rbind(kinds, data.frame(tipo = "cnpj", formatado = c(FALSE, TRUE),
                                   alfanumerico = TRUE))
  for (i in seq_len(nrow(kinds))) {
    k <- kinds[i, ]
    label <- paste(k$tipo, k$formatado, k$alfanumerico)
    set.seed(1113 + i)
    a <- doc_gerar(500, k$tipo, k$formatado, k$alfanumerico, arrow = TRUE)
    set.seed(1113 + i)
    r <- doc_gerar(500, k$tipo, k$formatado, k$alfanumerico)
    expect_s3_class(a, "nanoarrow_array")
    expect_identical(nanoarrow::infer_nanoarrow_schema(a)$format, "u", label = label)
    expect_identical(nanoarrow::convert_array(a), r, label = label)
    expect_true(all(doc_validar(a, k$tipo)), label = label)
  }
  a <- doc_gerar(0, arrow = TRUE)
  expect_s3_class(a, "nanoarrow_array")
  expect_identical(nanoarrow::convert_array(a), character(0))
})

test_that("Arrow errors carry the package's classes and point at the user's call", {
  several <- nanoarrow::as_nanoarrow_array(data.frame(cpf = "1", nome = "Ana"))
  boolean <- nanoarrow::as_nanoarrow_array(TRUE)
  calls <- list(
    quote(doc_validar(several)), quote(doc_diagnosticar(several, "cnpj")),
    quote(doc_integer64(several)), quote(doc_normalizar(boolean, "pis")),
    quote(doc_formatar(boolean)), quote(doc_completar(boolean, "cei"))
  )
  for (call in calls) {
    err <- tryCatch(eval(call), error = identity)
    expect_s3_class(err, c("quintarel_error_arrow_data", "quintarel_error"))
    expect_identical(conditionCall(err), call)
  }
  invalid <- broken$decreasing_offsets()
  stream <- read_cut_stream(cut_ipc_stream())
  expect_snapshot(error = TRUE, {
    doc_validar(several)
    doc_integer64(boolean)
    doc_diagnosticar(invalid)
  })
  err <- tryCatch(doc_validar(stream), error = identity)
  expect_identical(conditionCall(err), quote(doc_validar(stream)))
  expect_s3_class(err, c("quintarel_error_arrow_stream", "quintarel_error_arrow_data",
                         "quintarel_error"))
  # An argument error about `arrow` is no error about Arrow data.
  err <- tryCatch(doc_gerar(1, arrow = NA), error = identity)
  expect_s3_class(err, c("quintarel_error_arrow", "quintarel_error"))
  expect_false(inherits(err, "quintarel_error_arrow_data"))
})

test_that("an Arrow array of type null is a column of missing values", {
  none <- nanoarrow::nanoarrow_array_modify(nanoarrow::nanoarrow_array_init(nanoarrow::na_na()),
                                            list(length = 3, null_count = 3))
  alike <- c(NA, NA, NA)
  for (f in setdiff(names(funcoes), "doc_diagnosticar")) {
    want <- funcoes[[f]](alike)
    if (f %in% c("doc_normalizar", "doc_formatar", "doc_completar")) want <- rep(NA_character_, 3)
    expect_identical(from_arrow(funcoes[[f]](none)), want, label = f)
  }
  expect_identical(doc_diagnosticar(none)$erros, rep(3L, 3))
  expect_identical(doc_validar(record_batch(none)), rep(FALSE, 3))
})

test_that("arrow's arrays, chunked arrays and readers are read like nanoarrow's", {
  skip_if_not_installed("arrow")
  x <- c("111.444.777-35", "111.444.777-36", NA)
  want <- c(0L, 2L, 3L)
  inputs <- list(
    array = function() arrow::Array$create(x),
    chunked = function() arrow::ChunkedArray$create(x[1:2], x[3]),
    table = function() arrow::arrow_table(cpf = x),
    reader = function() {
      arrow::as_record_batch_reader(arrow::arrow_table(cpf = x))
    }
  )
  for (form in names(inputs)) {
    expect_identical(doc_diagnosticar(inputs[[form]]())$erros, want, label = form)
    expect_identical(doc_integer64(inputs[[form]]()),
                     bit64::as.integer64(c("11144477735", "11144477736", NA)), label = form)
    expect_identical(from_arrow(doc_normalizar(inputs[[form]]())),
                     c("11144477735", "11144477736", NA))
  }
})

test_that("a DuckDB result read as an Arrow stream is validated without R strings", {
  skip_if_not_installed("duckdb")
  skip_if_not_installed("DBI")
  con <- DBI::dbConnect(duckdb::duckdb())
  on.exit(DBI::dbDisconnect(con, shutdown = TRUE))
  DBI::dbExecute(con, paste(
    "CREATE TABLE r AS SELECT * FROM (VALUES ('111.444.777-35'), ('111.444.777-36'),",
    "(NULL)) t(cpf)"
  ))
  # The result is cleared once its stream has been read.
  with_result <- function(f) {
    res <- DBI::dbSendQueryArrow(con, "SELECT cpf FROM r")
    on.exit(DBI::dbClearResult(res))
    f(DBI::dbFetchArrow(res))
  }
  expect_identical(with_result(doc_diagnosticar)$erros, c(0L, 2L, 3L))
  expect_identical(with_result(doc_integer64),
                   bit64::as.integer64(c("11144477735", "11144477736", NA)))
})
