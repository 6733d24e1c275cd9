# The kind table: the R functions and the native routines read the same
# rows, and a name that is no whole kind never reaches the routines.

test_that("the package's table has the facts of the tests' own reference", {
  kinds <- table_kinds()
  zeros <- function(m) gsub("#", "0", m, fixed = TRUE)
  expect_identical(quintarel:::kind_size[kinds], full_size[kinds])
  expect_identical(quintarel:::kind_base_size[kinds], base_length[kinds])
  expect_identical(quintarel:::kind_table$mask[match(kinds, quintarel:::kinds)],
                   unname(zeros(kind_mask[kinds])))
  expect_identical(unname(quintarel:::kind_rule[kinds]), kinds)
  expect_identical(names(which(quintarel:::kind_state)), "ie")
  expect_true(is.na(quintarel:::kind_rule[["ie"]]))
})

test_that("every name of the table reaches the routines as its own rule", {
  set.seed(2727)
  cpf_like <- 0
  for (k in table_kinds()) {
    docs <- valid_documents(k, 50)
    # The routine called with the table's native name knows the kind: a
    # name without a row of the native factory would be read as a CPF.
    rule <- quintarel:::kind_rule[[k]]
    expect_true(all(quintarel:::valida_ra(docs, rule, FALSE)), label = k)
    expect_true(all(doc_validar(docs, k)), label = k)
    if (k != "cpf") cpf_like <- max(cpf_like, mean(quintarel:::valida_ra(docs, "cpf", FALSE)))
    # The native size is the table's: one value more is no document, and a
    # completed base has the size.
    expect_identical(doc_diagnosticar(paste0("1", docs), k)$erros, rep(3L, 50L), label = k)
    full <- doc_completar(substr(doc_normalizar(docs, k), 1L, base_length[[k]]), k)
    expect_identical(nchar(full), rep(full_size[[k]], 50L), label = k)
  }
  # Other kinds' documents are mostly no CPF, so the loop above told the
  # rules apart.
  expect_lt(cpf_like, 0.5)
})

test_that("every state of the table reaches the routines as its own rule", {
  set.seed(2728)
  states <- quintarel:::ie_states
  for (k in seq_len(nrow(states))) {
    uf <- states$uf[[k]]
    rule <- paste0("ie_", tolower(uf))
    docs <- doc_gerar(30, "ie", uf = uf)
    expect_identical(doc_validar(docs, "ie", uf = uf), rep(TRUE, 30L), label = uf)
    # Its documents, and the same at the table's size with one value more,
    # which the native rule of that size refuses: a state without a native
    # row would be read as a CPF, and so would give other statuses.
    digits <- gsub("[^0-9P]", "", docs)
    full <- paste0(strrep("0", states$size[[k]] - nchar(digits)), digits)
    x <- c(digits, paste0("1", full))
    erros <- quintarel:::valida_ra(x, rule, TRUE)$erros
    expect_identical(erros, rep(c(0L, 3L), each = 30L), label = uf)
    expect_false(identical(erros, quintarel:::valida_ra(x, "cpf", TRUE)$erros), label = uf)
  }
  expect_identical(states$uf, c("AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT",
                                "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO",
                                "RR", "SC", "SP", "SE", "TO"))
})

test_that("a name that is no whole kind is refused before any routine runs", {
  routines <- c("valida_ra", "generate_digit", "converter_ra_")
  ns <- asNamespace("quintarel")
  log <- new.env()
  log$calls <- 0L
  record <- bquote(assign("calls", .(log)$calls + 1L, envir = .(log)))
  for (routine in routines) suppressMessages(trace(routine, record, where = ns, print = FALSE))
  on.exit(for (routine in routines) suppressMessages(untrace(routine, where = ns)))
  file <- tempfile(fileext = ".csv")
  utils::write.csv(data.frame(cpf = "11144477735"), file, row.names = FALSE)
  out <- tempfile()
  on.exit(unlink(c(file, out), recursive = TRUE), add = TRUE)
  bad <- list("rg", "cp", "cpff", "ie_sp", "chave_acesso_campos", "boleto_barras", "pis/pasep",
              " cpf", "", NA_character_, NA, c("cpf", "strict"), 1, NULL, "certidao2",
              "t\u00edtul")
  calls <- list(
    doc_validar = function(x, tipo) doc_validar(x, tipo),
    doc_diagnosticar = function(x, tipo) doc_diagnosticar(x, tipo),
    doc_normalizar = function(x, tipo) doc_normalizar(x, tipo),
    doc_formatar = function(x, tipo) doc_formatar(x, tipo),
    doc_completar = function(x, tipo) doc_completar(x, tipo),
    doc_anonimizar = function(x, tipo) doc_anonimizar(x, tipo),
    doc_integer64 = function(x, tipo) doc_integer64(x, tipo, estrito = TRUE),
    doc_identificar = function(x, tipo) doc_identificar(x, tipo),
    doc_gerar = function(x, tipo) doc_gerar(2, tipo),
    doc_validar_arquivos = function(x, tipo) doc_validar_arquivos(file, tipo),
    doc_limpar_arquivos = function(x, tipo) doc_limpar_arquivos(file, out, tipo)
  )
  inputs <- list(r = "111.444.777-35", arrow = nanoarrow::as_nanoarrow_array("111.444.777-35"))
  for (f in names(calls)) {
    class <- if (f == "doc_identificar") "quintarel_error_tipos" else "quintarel_error_tipo"
    for (input in names(inputs)) {
      for (tipo in bad) {
        label <- paste(f, input, encodeString(format(tipo)))
        expect_error(calls[[f]](inputs[[input]], tipo), class = class, label = label)
      }
      expect_identical(log$calls, 0L, label = paste(f, input))
      # A kind whose rule is its state's, without its state.
      expect_error(calls[[f]](inputs[[input]], "ie"), class = "quintarel_error", label = f)
      if (input == "r") expect_identical(log$calls, 0L, label = paste(f, "ie"))
      log$calls <- 0L
    }
  }
})

test_that("the help's table of kinds has every kind of the table with its facts", {
  rd <- paste(as.character(tools::Rd_db("quintarel")[["quintarel-tipos.Rd"]]), collapse = "")
  table <- regmatches(rd, regexpr("\\\\tabular\\{l+\\}\\{.*?\\n\\}", rd))
  rows <- strsplit(strsplit(table, "\\cr", fixed = TRUE)[[1L]], "\\tab", fixed = TRUE)
  rows <- Filter(function(r) length(r) == 6L, rows)
  facts <- quintarel:::kind_rows
  seen <- character()
  for (r in rows) {
    cells <- trimws(gsub("\\\\(code|verb)\\{([^}]*)\\}", "\\2", r))
    named <- regmatches(cells[1L], gregexpr('(?<=")[a-z_]+(?=")', cells[1L], perl = TRUE))[[1L]]
    for (k in intersect(named, facts$name[!facts$state])) {
      f <- facts[facts$name == k, ]
      # A kind without a base or a mask (the boleto) has the cell empty.
      want <- c(as.character(c(f$size, f$base)), f$mask, as.character(f$checks))
      expect_identical(cells[3:6], ifelse(is.na(want), "", want), label = k)
    }
    seen <- c(seen, named)
  }
  expect_setequal(seen, facts$name)
})
