# doc_validar_arquivos(): a register split into Arrow IPC files, audited here
# and on the workers of real clusters (R's sockets and mirai daemons), with
# the same rows.

# Files with known counts; the values sit in the second of three columns.
register <- local({
  dir <- tempfile("registro")
  dir.create(dir)
  cpfs <- list(
    c("111.444.777-35", "111.444.777-45", "111.444.777-36", "111.111.111-11", NA, "12"),
    c(NA, NA, "111.444.777-35", "", "abc"),
    character(0),
    c("123.456.789-09", "123.456.789-09", "111.444.777-36")
  )
  paths <- file.path(dir, sprintf("parte-%d.arrows", seq_along(cpfs)))
  for (k in seq_along(cpfs)) {
    nanoarrow::write_nanoarrow(
      data.frame(id = seq_along(cpfs[[k]]), cpf = cpfs[[k]], uf = rep("SP", length(cpfs[[k]]))),
      paths[[k]]
    )
  }
  list(dir = dir, paths = paths, counts = data.frame(
    linhas = c(6, 5, 0, 3), validos = c(1, 1, 0, 2), invalidos = c(3, 0, 0, 1),
    rejeitados = c(1, 2, 0, 0), ausentes = c(1, 2, 0, 0)
  ))
})

expect_counts <- function(got, paths = register$paths, want = register$counts) {
  expect_identical(names(got), c("arquivo", names(want), "segundos", "falha"))
  expect_identical(got$arquivo, paths)
  expect_identical(as.list(got[names(want)]), as.list(want))
  expect_true(all(got$segundos >= 0))
  expect_identical(got$falha, rep(NA_character_, length(paths)))
}

# The files written for `paths` in `destino`, read back, and what the
# functions on R vectors give the same values.
expect_cleaned <- function(paths, destino, formatado = FALSE, erros = "erros") {
  for (p in paths) {
    before <- as.data.frame(nanoarrow::read_nanoarrow(p))
    after <- as.data.frame(nanoarrow::read_nanoarrow(file.path(destino, basename(p))))
    expect_identical(names(after), c(names(before), erros))
    expect_identical(after[c("id", "uf")], before[c("id", "uf")])
    f <- if (formatado) doc_formatar else doc_normalizar
    expect_identical(after$cpf, f(before$cpf))
    expect_identical(after[[erros]], doc_diagnosticar(before$cpf)$erros)
  }
}

test_that("each file is counted, one row per file, in order", {
  expect_counts(doc_validar_arquivos(register$paths, coluna = "cpf"))
  expect_counts(doc_validar_arquivos(register$paths, coluna = "cpf", mapa = lapply))
  rev <- rev(register$paths)
  expect_counts(doc_validar_arquivos(rev, coluna = "cpf"), rev, register$counts[4:1, ])
  empty <- doc_validar_arquivos(character(0))
  expect_identical(nrow(empty), 0L)
  expect_identical(names(empty), c("arquivo", names(register$counts), "segundos", "falha"))
})

test_that("a file of one column needs no `coluna`; `ler` reads any stream", {
  one <- tempfile(fileext = ".arrows")
  on.exit(unlink(one))
  nanoarrow::write_nanoarrow(data.frame(cpf = c("111.444.777-35", NA)), one)
  got <- doc_validar_arquivos(one)
  expect_identical(c(got$linhas, got$validos, got$ausentes), c(2, 1, 1))
  # Any reader: here a stream of plain arrays, and one of record batches.
  ler <- function(p) {
    nanoarrow::as_nanoarrow_array_stream(nanoarrow::read_nanoarrow(p))
  }
  expect_counts(doc_validar_arquivos(register$paths, coluna = "cpf", ler = ler))
  strings <- function(p) nanoarrow::as_nanoarrow_array(c("111.444.777-35", p))
  got <- doc_validar_arquivos(c("a", "b"), ler = strings)
  expect_identical(got$validos, c(1, 1))
  expect_identical(got$rejeitados, c(1, 1))
})

test_that("a file that fails stops the audit, naming it, or is marked with `continuar`", {
  paths <- c(register$paths[1:2], file.path(register$dir, "nenhum.arrows"))
  err <- expect_error(doc_validar_arquivos(paths, coluna = "cpf"),
                      class = "quintarel_error_arquivo")
  expect_match(conditionMessage(err), "nenhum.arrows", fixed = TRUE)
  got <- doc_validar_arquivos(paths, coluna = "cpf", continuar = TRUE)
  expect_identical(got$linhas, c(6, 5, NA))
  expect_identical(is.na(got$falha), c(TRUE, TRUE, FALSE))
  # A file that is no Arrow IPC, one without the column, and a reader that fails.
  junk <- tempfile(fileext = ".arrows")
  on.exit(unlink(junk))
  writeLines("cpf\n111.444.777-35", junk)
  got <- doc_validar_arquivos(c(junk, register$paths[1]), coluna = "cpf", continuar = TRUE)
  expect_identical(got$linhas, c(NA, 6))
  got <- doc_validar_arquivos(register$paths[1], coluna = "nome", continuar = TRUE)
  expect_match(got$falha, '"id", "cpf", "uf"', fixed = TRUE)
  got <- doc_validar_arquivos("x", ler = function(p) stop("no reader today"), continuar = TRUE)
  expect_match(got$falha, "no reader today", fixed = TRUE)
  # What a cluster gives for a task that died is a failed file too.
  dead <- function(x, f) list(f(x[[1]]), simpleError("worker lost"))
  got <- doc_validar_arquivos(register$paths[1:2], coluna = "cpf", mapa = dead,
                              continuar = TRUE)
  expect_match(got$falha[[2]], "worker lost", fixed = TRUE)
  expect_snapshot(error = TRUE, {
    doc_validar_arquivos(file.path("registro", "nenhum.arrows"))
  })
})

test_that("wrong arguments are refused with their class", {
  cases <- list(
    list(list(1), "quintarel_error_arquivos"),
    list(list(c("a", NA)), "quintarel_error_arquivos"),
    list(list("a", tipo = "rg"), "quintarel_error_tipo"),
    list(list("a", coluna = 1), "quintarel_error_coluna"),
    list(list("a", ler = "nanoarrow"), "quintarel_error_ler"),
    list(list("a", mapa = "lapply"), "quintarel_error_mapa"),
    list(list("a", continuar = NA), "quintarel_error_continuar"),
    list(list(register$paths, mapa = function(x, f) f(x[[1]])), "quintarel_error_mapa")
  )
  for (case in cases) {
    expect_error(do.call(doc_validar_arquivos, case[[1]]), class = case[[2]])
  }
})

test_that("the task sent to workers is small, whatever the caller holds", {
  sent <- NULL
  mapa <- function(x, f) {
    sent <<- length(serialize(f, NULL))
    lapply(x, f)
  }
  audit <- function() {
    big <- runif(1e6)  # in the caller's frame: it must not travel
    doc_validar_arquivos(register$paths, coluna = "cpf", mapa = mapa)
  }
  expect_counts(audit())
  expect_lt(sent, 2000)
})

# The library the package under test was installed in, passed on to the
# workers: they load quintarel themselves.
skip_if_no_workers <- function() {
  skip_on_cran()
  skip_if(Sys.getenv("QUINTAREL_MEMCHECK") != "", "workers under the memory checks")
}

test_that("a PSOCK cluster of two on 127.0.0.1 gives the same rows, in its workers", {
  skip_if_no_workers()
  cl <- parallel::makePSOCKcluster(2L, master = "127.0.0.1", setup_timeout = 60,
                                   timeout = 120)
  on.exit(parallel::stopCluster(cl), add = TRUE)
  parallel::clusterCall(cl, function(lib) .libPaths(lib), .libPaths())
  pids <- NULL
  mapa <- function(x, f) {
    out <- parallel::parLapplyLB(cl, x, local(function(p, f) list(f(p), Sys.getpid()),
                                              baseenv()), f)
    pids <<- vapply(out, `[[`, 0L, 2L)
    lapply(out, `[[`, 1L)
  }
  expect_counts(doc_validar_arquivos(register$paths, coluna = "cpf", mapa = mapa))
  expect_false(any(pids == Sys.getpid()))
  expect_true(all(pids %in% unlist(parallel::clusterCall(cl, Sys.getpid))))
  destino <- tempfile("limpo")
  on.exit(unlink(destino, recursive = TRUE), add = TRUE)
  expect_counts(doc_limpar_arquivos(register$paths, destino, coluna = "cpf", mapa = mapa))
  expect_false(any(pids == Sys.getpid()))
  expect_cleaned(register$paths, destino)
})

test_that("a PSOCK worker that dies is an error of `mapa`, a mirai task's error its file's", {
  skip_if_no_workers()
  cl <- parallel::makePSOCKcluster(1L, master = "127.0.0.1", setup_timeout = 60, timeout = 120)
  on.exit(try(parallel::stopCluster(cl), silent = TRUE), add = TRUE)
  parallel::clusterCall(cl, function(lib) .libPaths(lib), .libPaths())
  mapa <- function(x, f) {
    parallel::parLapply(cl, x, function(p, f) {
      if (grepl("parte-2", p, fixed = TRUE)) tools::pskill(Sys.getpid())
      f(p)
    }, f)
  }
  err <- expect_error(doc_validar_arquivos(register$paths, coluna = "cpf", mapa = mapa,
                                           continuar = TRUE),
                      class = "quintarel_error_mapa")
  expect_match(conditionMessage(err), "connection", fixed = TRUE)
})

test_that("two mirai daemons on tcp://127.0.0.1 give the same rows, in their processes", {
  skip_if_no_workers()
  skip_if_not_installed("mirai")
  mirai::daemons(url = "tcp://127.0.0.1:0", dispatcher = TRUE)
  on.exit(mirai::daemons(0), add = TRUE)
  mirai::launch_local(2L)
  deadline <- Sys.time() + 60
  while (mirai::status()$connections < 2L && Sys.time() < deadline) Sys.sleep(0.05)
  expect_identical(mirai::status()$connections, 2L)
  # Every wait has a limit: a daemon that hangs fails the test, not the suite.
  wait <- function(m) {
    deadline <- Sys.time() + 120
    while (mirai::unresolved(m) && Sys.time() < deadline) Sys.sleep(0.02)
    expect_false(mirai::unresolved(m))
    m[]
  }
  wait(mirai::everywhere(.libPaths(lib), lib = .libPaths()))
  pids <- NULL
  mapa <- function(x, f) {
    out <- wait(mirai::mirai_map(x, function(p, f) list(f(p), Sys.getpid()),
                                       .args = list(f = f)))
    pids <<- vapply(out, `[[`, 0L, 2L)
    lapply(out, `[[`, 1L)
  }
  expect_counts(doc_validar_arquivos(register$paths, coluna = "cpf", mapa = mapa))
  expect_false(any(pids == Sys.getpid()))
  expect_length(unique(pids), 2L)
  # With `mapa = NULL` the files go to the session's daemons: the reader's
  # error carries the process that read each one.
  got <- doc_validar_arquivos(register$paths, ler = function(p) stop(Sys.getpid()),
                              continuar = TRUE)
  expect_true(all(as.integer(sub(".*: ", "", got$falha)) %in% pids))
  expect_counts(doc_validar_arquivos(register$paths, coluna = "cpf"))
  destino <- tempfile("limpo")
  on.exit(unlink(destino, recursive = TRUE), add = TRUE)
  expect_counts(doc_limpar_arquivos(register$paths, destino, coluna = "cpf", mapa = mapa))
  expect_length(unique(pids), 2L)
  expect_cleaned(register$paths, destino)
  # A task that fails on its daemon comes back as mirai's error value: a
  # failed file, named.
  failing <- function(x, f) {
    wait(mirai::mirai_map(x, function(p, f) {
      if (grepl("parte-2", p, fixed = TRUE)) stop("disk gone")
      f(p)
    }, .args = list(f = f)))
  }
  err <- expect_error(doc_validar_arquivos(register$paths, coluna = "cpf", mapa = failing),
                      class = "quintarel_error_arquivo")
  expect_match(conditionMessage(err), "parte-2.arrows", fixed = TRUE)
  got <- doc_validar_arquivos(register$paths, coluna = "cpf", mapa = failing, continuar = TRUE)
  expect_identical(is.na(got$linhas), c(FALSE, TRUE, FALSE, FALSE))
  expect_match(got$falha[[2]], "disk gone", fixed = TRUE)
})

test_that("IE in files is read by the state given, or by each row's state", {
  sp <- doc_gerar(6, "ie", uf = "SP")
  mg <- doc_gerar(3, "ie", uf = "MG")
  path <- tempfile(fileext = ".arrows")
  on.exit(unlink(path))
  # Rows: 6 SP, 3 MG, a CPF, a state that is none, a null state, a null value.
  ie <- c(sp, mg, "111.444.777-35", sp[1:2], NA)
  uf <- c(" sp", "SP", "Sp ", rep("SP", 3), rep("MG", 3), "SP", "XX", NA, "SP")
  nanoarrow::write_nanoarrow(data.frame(ie = ie, uf = uf), path)
  # The counts doc_diagnosticar() gives the same values.
  want <- function(states) {
    erros <- suppressWarnings(doc_diagnosticar(ie, "ie", uf = states))$erros
    as.numeric(c(sum(erros == 0L), sum(erros %in% 1:2), sum(erros == 3L & !is.na(ie)),
                 sum(is.na(ie))))
  }
  cases <- list(
    list("SP", want("SP")),
    list(" sp ", want("SP")),
    list("uf", want(toupper(trimws(uf))))
  )
  expect_identical(cases[[3]][[2]], c(9, 1, 2, 1))
  for (case in cases) {
    got <- doc_validar_arquivos(path, "ie", coluna = "ie", uf = case[[1]])
    expect_identical(unlist(got[c("validos", "invalidos", "rejeitados", "ausentes")],
                            use.names = FALSE), case[[2]], label = case[[1]])
  }
  # A state's values were never counted as CPFs.
  one <- tempfile(fileext = ".arrows")
  on.exit(unlink(one), add = TRUE)
  nanoarrow::write_nanoarrow(data.frame(ie = sp), one)
  expect_identical(doc_validar_arquivos(one, "ie", uf = "SP")$validos, 6)
  errors <- list(
    list(list(path, "ie", coluna = "ie"), "quintarel_error_uf"),
    list(list(path, "ie", coluna = "ie", uf = NA_character_), "quintarel_error_uf"),
    list(list(path, "ie", coluna = "ie", uf = c("SP", "MG")), "quintarel_error_uf"),
    list(list(path, "cpf", coluna = "ie", uf = "SP"), "quintarel_error_uf"),
    list(list(path, "ie", uf = "uf"), "quintarel_error_coluna")
  )
  for (case in errors) {
    expect_error(do.call(doc_validar_arquivos, case[[1]]), class = case[[2]])
  }
  got <- doc_validar_arquivos(path, "ie", coluna = "ie", uf = "estado", continuar = TRUE)
  expect_match(got$falha, '"ie", "uf"', fixed = TRUE)
  expect_snapshot(error = TRUE, {
    doc_validar_arquivos("registro.arrows", "ie")
  })
})

test_that("a file's counts are those of the rows it reads: slices and dictionaries", {
  cpf <- c("111.444.777-35", "123.456.789-09", "x", NA)
  batch <- nanoarrow::as_nanoarrow_array(data.frame(cpf = cpf))
  column <- nanoarrow::as_nanoarrow_array(cpf)
  dictionary <- nanoarrow::as_nanoarrow_array(factor(c(cpf[1:3], NA, NA), exclude = NULL))
  slice <- function(a, offset, length) {
    nanoarrow::nanoarrow_array_modify(a, list(offset = offset, length = length))
  }
  cases <- list(
    # reader, validos, invalidos, rejeitados, ausentes
    list("first 3 rows of a batch", slice(batch, 0, 3), c(2, 0, 1, 0)),
    list("last 2 rows of a batch", slice(batch, 2, 2), c(0, 0, 1, 1)),
    list("first 3 of an array", slice(column, 0, 3), c(2, 0, 1, 0)),
    list("dictionary with a null value", dictionary, c(2, 0, 1, 2)),
    list("slice of that dictionary", slice(dictionary, 1, 2), c(1, 0, 1, 0))
  )
  for (case in cases) {
    array <- case[[2]]
    got <- doc_validar_arquivos("x", ler = function(p) array)
    expect_identical(unlist(got[c("validos", "invalidos", "rejeitados", "ausentes")],
                            use.names = FALSE), case[[3]], label = case[[1]])
  }
})

test_that("a mapa, a worker or a reader that fails is a classed error naming the file", {
  died <- structure(19L, class = "errorValue")
  cases <- list(
    # what the cluster gave for the second file, and what falha says
    list(died, "19"),
    list(simpleError("worker lost"), "worker lost"),
    list(NULL, "NULL"),
    list(list(linhas = "6"), "the row of a file"),
    list(c(register$counts[1, ], segundos = 0, falha = NA), "the row of a file")
  )
  for (case in cases) {
    row <- case[[1]]
    mapa <- function(x, f) list(f(x[[1]]), row)
    err <- expect_error(doc_validar_arquivos(register$paths[1:2], coluna = "cpf", mapa = mapa),
                        class = "quintarel_error_arquivo")
    expect_match(conditionMessage(err), basename(register$paths[[2]]), fixed = TRUE)
    got <- doc_validar_arquivos(register$paths[1:2], coluna = "cpf", mapa = mapa,
                                continuar = TRUE)
    expect_identical(got$linhas, c(6, NA))
    expect_match(got$falha[[2]], case[[2]], fixed = TRUE)
  }
  expect_error(doc_validar_arquivos(register$paths, mapa = function(x, f) stop("lost")),
               class = "quintarel_error_mapa")
  junk <- file.path(tempdir(), "registro.csv")
  writeLines("cpf\n111.444.777-35", junk)
  on.exit(unlink(junk))
  tidy <- function(x) {
    gsub("registro[0-9a-f]+", "registro", gsub(tempdir(), "<tmp>", x, fixed = TRUE))
  }
  expect_snapshot(error = TRUE, transform = tidy, {
    doc_validar_arquivos(junk)
    doc_validar_arquivos("registro.arrows", ler = function(p) list(p))
    doc_validar_arquivos(register$paths[1:2], coluna = "cpf",
                         mapa = function(x, f) list(f(x[[1]]), 42))
    doc_validar_arquivos(register$paths, mapa = function(x, f) stop("connection lost"))
  })
})

# doc_limpar_arquivos(): each file written again, its values answered.

test_that("each file is written cleaned in `destino`, with the audit's counts", {
  destino <- tempfile("limpo")
  on.exit(unlink(destino, recursive = TRUE))
  sums <- unname(tools::md5sum(register$paths))
  got <- doc_limpar_arquivos(register$paths, destino, coluna = "cpf")
  expect_counts(got)
  expect_cleaned(register$paths, destino)
  expect_identical(unname(tools::md5sum(register$paths)), sums)
  got <- doc_limpar_arquivos(register$paths, destino, coluna = "cpf", formatado = TRUE,
                             erros = "status", mapa = lapply)
  expect_counts(got)
  expect_cleaned(register$paths, destino, formatado = TRUE, erros = "status")
  expect_setequal(list.files(destino), basename(register$paths))
  # Inscrição Estadual of one state.
  sp <- c(doc_gerar(3, "ie", uf = "SP"), "110.042.490.115", NA)
  path <- tempfile(fileext = ".arrow")
  on.exit(unlink(path), add = TRUE)
  nanoarrow::write_nanoarrow(data.frame(ie = sp), path)
  got <- doc_limpar_arquivos(path, destino, "ie", uf = "SP")
  expect_identical(c(got$validos, got$invalidos, got$ausentes), c(3, 1, 1))
  back <- as.data.frame(nanoarrow::read_nanoarrow(file.path(destino, sub("arrow$", "arrows",
                                                                        basename(path)))))
  expect_identical(back$ie, doc_normalizar(sp, "ie", uf = "SP"))
  expect_identical(back$erros, doc_diagnosticar(sp, "ie", uf = "SP")$erros)
})

test_that("a file of several batches is written batch by batch, the longest first", {
  cpfs <- list(c(doc_gerar(40, formatado = TRUE), "111.444.777-36", NA), c("12", NA),
               character(0), c(NA, "111.444.777-35", "abc"))
  batches <- lapply(cpfs, function(cpf) {
    nanoarrow::as_nanoarrow_array(data.frame(id = seq_along(cpf), cpf = cpf))
  })
  path <- tempfile(fileext = ".arrows")
  destino <- tempfile("limpo")
  on.exit(unlink(c(path, destino), recursive = TRUE))
  nanoarrow::write_nanoarrow(nanoarrow::basic_array_stream(batches), path)
  got <- doc_limpar_arquivos(path, destino, coluna = "cpf")
  expect_identical(unlist(got[c("linhas", "validos", "invalidos", "rejeitados", "ausentes")],
                          use.names = FALSE), c(47, 41, 2, 1, 3))
  stream <- nanoarrow::read_nanoarrow(file.path(destino, basename(path)))
  back <- list()
  while (!is.null(b <- stream$get_next())) back[[length(back) + 1L]] <- as.data.frame(b)
  expect_identical(vapply(back, nrow, 0L), lengths(cpfs))
  for (k in seq_along(cpfs)) {
    expect_identical(back[[k]]$id, seq_along(cpfs[[k]]))
    expect_identical(back[[k]]$cpf, doc_normalizar(cpfs[[k]]))
    expect_identical(back[[k]]$erros, doc_diagnosticar(cpfs[[k]])$erros)
  }
})

test_that("one reading gives the answers of doc_normalizar() and the codes of doc_diagnosticar()", {
  # The cleaning reads each value once ("status"), for both answers.
  set.seed(30)
  for (tipo in c(setdiff(quintarel:::kinds, "ie"), "ie_sp")) {
    made <- if (tipo == "ie_sp") doc_gerar(8, "ie", uf = "SP") else doc_gerar(8, tipo)
    x <- c(made, paste0(made[1:3], "1"), sub(".$", "", made[4:5]), NA, "", "abc", "0",
           strrep("1", nchar(made[[1]])), "\u00e9123", "12-34", " 99 ")
    x <- sample(x)
    forms <- c(list(text = function() x, factor = function() factor(x),
                    number = function() suppressWarnings(as.numeric(x))),
               arrow_forms(x, nanoarrow::as_nanoarrow_array),
               list(dictionary = function() dictionary_array(x)))
    for (name in names(forms)) {
      for (strict in list(NULL, "strict")) {
        v <- forms[[name]]
        b <- quintarel:::valida_ra(v(), c(tipo, "canonical", strict, "status"), FALSE)
        plain <- quintarel:::valida_ra(v(), c(tipo, "canonical", strict), FALSE)
        label <- paste(tipo, name, strict)
        arrow <- inherits(v(), c("nanoarrow_array", "nanoarrow_array_stream"))
        codes <- quintarel:::valida_ra(if (arrow) nanoarrow::as_nanoarrow_vctr(v()) else v(),
                                       c(tipo, strict), TRUE)$erros
        expect_identical(b$erros, codes, label = label)
        expect_identical(b$valid, plain$valid, label = label)
        expect_identical(b$bytes, as.vector(plain$bytes), label = label)
        expect_identical(b$ends, plain$ends, label = label)
      }
    }
  }
})

# A string array whose validity bitmap is made from R's logicals. nanoarrow
# leaves the unused bits of the last byte of a string column's bitmap
# unset, and valgrind reports them when the fixture is written to a file.
string_array <- function(x) {
  texts <- x
  texts[is.na(texts)] <- ""
  a <- nanoarrow::as_nanoarrow_array(texts)
  if (!anyNA(x)) return(a)
  bits <- packBits(c(!is.na(x), logical((8L - length(x) %% 8L) %% 8L)), "raw")
  nanoarrow::nanoarrow_array_modify(
    a, list(null_count = sum(is.na(x)), buffers = list(bits, a$buffers[[2L]], a$buffers[[3L]]))
  )
}

test_that("a cleaned file is byte for byte what nanoarrow writes of its batches", {
  # The package writes the batches after the first itself (and, its schema
  # once known, the whole file): their bytes must be nanoarrow's, with
  # nulls or none in any column, columns of every layout, and batches of no
  # rows among them.
  set.seed(31)
  batch <- function(n, nulls) {
    cpf <- sample(c(doc_gerar(20, formatado = TRUE), "111.444.777-36", "", "abc", NA), n, TRUE)
    nome <- sample(c("ana", "b\u00e9", NA), n, TRUE)
    id <- seq_len(n)
    if (!nulls) {
      cpf[is.na(cpf)] <- "12"
      nome[is.na(nome)] <- "x"
    } else {
      id[seq_len(min(n, 3))] <- NA
    }
    a <- nanoarrow::as_nanoarrow_array(data.frame(
      id = id, cpf = cpf, z = stats::runif(n), ok = sample(c(TRUE, FALSE, NA), n, TRUE),
      nome = nome, dia = as.Date("2020-01-01") + seq_len(n), big = bit64::as.integer64(id)
    ))
    columns <- a$children
    columns$cpf <- string_array(cpf)
    columns$nome <- string_array(nome)
    nanoarrow::nanoarrow_array_modify(a, list(children = columns))
  }
  shapes <- list(list(c(300, 0), c(200, 1), c(0, 0), c(100, 0), c(257, 1)),
                 list(c(0, 0), c(9, 1), c(64, 0)), list(c(5, 1)))
  dir <- tempfile("lotes")
  dir.create(dir)
  destino <- tempfile("limpo")
  on.exit(unlink(c(dir, destino), recursive = TRUE))
  paths <- file.path(dir, sprintf("parte-%d.arrows", seq_along(shapes)))
  for (k in seq_along(shapes)) {
    batches <- lapply(shapes[[k]], function(s) batch(s[[1]], s[[2]] == 1))
    nanoarrow::write_nanoarrow(nanoarrow::basic_array_stream(batches), paths[[k]])
  }
  for (formatado in c(FALSE, TRUE)) {
    # Twice: the second time, this process knows the files' schema.
    for (round in 1:2) {
      doc_limpar_arquivos(paths, destino, coluna = "cpf", formatado = formatado, mapa = lapply)
      for (p in paths) {
        out <- file.path(destino, basename(p))
        again <- tempfile(fileext = ".arrows")
        nanoarrow::write_nanoarrow(nanoarrow::read_nanoarrow(out), again)
        expect_identical(readBin(out, "raw", 1e6), readBin(again, "raw", 1e6))
        unlink(again)
        back <- as.data.frame(nanoarrow::read_nanoarrow(out))
        before <- as.data.frame(nanoarrow::read_nanoarrow(p))
        expect_identical(back[setdiff(names(before), "cpf")], before[setdiff(names(before), "cpf")])
        f <- if (formatado) doc_formatar else doc_normalizar
        expect_identical(back$cpf, f(before$cpf))
        expect_identical(back$erros, doc_diagnosticar(before$cpf)$erros)
      }
    }
  }
})

test_that("no input is overwritten, and a file that fails leaves nothing", {
  destino <- tempfile("limpo")
  on.exit(unlink(destino, recursive = TRUE))
  twin <- file.path(tempfile("outro"), basename(register$paths[[1]]))
  dir.create(dirname(twin))
  file.copy(register$paths[[1]], twin)
  on.exit(unlink(dirname(twin), recursive = TRUE), add = TRUE)
  cases <- list(
    list(list(register$paths, register$dir, coluna = "cpf"), "quintarel_error_destino"),
    list(list(c(register$paths[[1]], twin), destino, coluna = "cpf"), "quintarel_error_destino"),
    list(list(register$paths, register$paths[[1]], coluna = "cpf"), "quintarel_error_destino"),
    list(list(register$paths, NA_character_), "quintarel_error_destino"),
    list(list(register$paths, destino, coluna = "cpf", erros = ""), "quintarel_error_erros"),
    list(list(register$paths, destino, coluna = "cpf", formatado = NA),
         "quintarel_error_formatado"),
    list(list(register$paths, destino, "ie", coluna = "cpf", uf = "uf"), "quintarel_error_uf"),
    list(list(register$paths, destino, "ie", coluna = "cpf"), "quintarel_error_uf")
  )
  for (case in cases) {
    expect_error(do.call(doc_limpar_arquivos, case[[1]]), class = case[[2]])
  }
  got <- doc_limpar_arquivos(register$paths[1:2], destino, coluna = "cpf", erros = "uf",
                             continuar = TRUE)
  expect_match(got$falha, '"uf"', fixed = TRUE)
  expect_length(list.files(destino, all.files = TRUE, no.. = TRUE), 0L)
  expect_snapshot(error = TRUE, {
    doc_limpar_arquivos(c("a/parte.arrows", "b/parte.parquet"), tempdir())
  })
})
