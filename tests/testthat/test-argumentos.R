funcoes <- list(
  doc_validar = doc_validar, doc_diagnosticar = doc_diagnosticar,
  doc_completar = doc_completar
)

test_that("`tipo` must name one kind", {
  ruins <- list("rg", "pis/pasep", " cpf", "cnpj ", "", NA, NA_character_,
                c("cpf", "cnpj"), 1, 1L, TRUE, NULL, character(0))
  for (f in names(funcoes)) {
    for (tipo in ruins) {
      expect_error(funcoes[[f]]("11144477735", tipo), class = "quintarel_error_tipo",
                   label = paste(f, deparse(tipo)))
    }
  }
  expect_error(doc_validar("11144477735", "rg"), class = "quintarel_error")
})

test_that("`tipo` is read in any case", {
  expect_identical(doc_validar("11.222.333/0001-81", "CNPJ"), TRUE)
  expect_identical(doc_validar("11.222.333/0001-81", "Cnpj"), TRUE)
  expect_identical(doc_validar("111.444.777-35", "CPF"), TRUE)
  expect_identical(doc_diagnosticar("12030405062", "PIS")$erros, 1L)
  expect_identical(doc_diagnosticar("111222333443", "cEi")$erros, 0L)
  expect_identical(doc_validar("100000000000007", "CNS"), TRUE)
  expect_identical(doc_completar("111444777", "CPF"), doc_completar("111444777", "cpf"))
})

test_that("`x` must hold document values", {
  ruins <- list(list("11144477735"), data.frame(x = "11144477735"), NULL, TRUE,
                c(NA, FALSE), 1i, function() "11144477735", as.raw(1),
                # numbers with a meaning of their own are not document numbers
                as.Date("2024-01-01"), Sys.time(), as.difftime(1, units = "secs"))
  for (f in names(funcoes)) {
    for (x in ruins) {
      expect_error(funcoes[[f]](x, "cpf"), class = "quintarel_error_x",
                   label = paste(f, class(x)[1]))
    }
  }
  expect_error(doc_validar(list(), "cpf"), class = "quintarel_error")
})

test_that("an argument error points at the user's call", {
  err <- expect_error(doc_validar(list(1), "cpf"), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_validar(list(1), "cpf")))
  err <- expect_error(doc_diagnosticar("1", tipo = "rg"), class = "quintarel_error_tipo")
  expect_identical(conditionCall(err), quote(doc_diagnosticar("1", tipo = "rg")))
  err <- expect_error(doc_completar(NULL), class = "quintarel_error_x")
  expect_identical(conditionCall(err), quote(doc_completar(NULL)))
})

test_that("argument errors say what was expected", {
  expect_snapshot(error = TRUE, {
    doc_validar("11144477735", tipo = "rg")
    doc_diagnosticar("11144477735", tipo = c("cpf", "cnpj"))
    doc_validar(list("11144477735"))
    doc_validar(data.frame(x = "11144477735"))
    doc_validar(NULL)
    doc_completar(TRUE)
    doc_diagnosticar(1i)
  })
})

test_that("`estrito` is one TRUE or FALSE, wherever documents are read", {
  leitores <- list(
    doc_validar = function(e) doc_validar("11144477735", estrito = e),
    doc_diagnosticar = function(e) doc_diagnosticar("11144477735", estrito = e),
    doc_normalizar = function(e) doc_normalizar("11144477735", estrito = e),
    doc_formatar = function(e) doc_formatar("11144477735", estrito = e),
    doc_identificar = function(e) doc_identificar("11144477735", estrito = e),
    doc_integer64 = function(e) doc_integer64("11144477735", "cpf", estrito = e),
    doc_anonimizar = function(e) doc_anonimizar("11144477735", estrito = e),
    doc_regiao_fiscal = function(e) doc_regiao_fiscal("11144477735", estrito = e),
    doc_cnpj_partes = function(e) doc_cnpj_partes("11222333000181", estrito = e)
  )
  for (f in names(leitores)) {
    for (e in list(NA, "sim", c(TRUE, FALSE), 1, NULL)) {
      expect_error(leitores[[f]](e), class = "quintarel_error_estrito",
                   label = paste(f, deparse(e)))
    }
  }
  # A strict conversion compares a text with the size of a kind: it needs one.
  expect_error(doc_integer64("1", estrito = TRUE), class = "quintarel_error_tipo")
  expect_error(doc_integer64("1", tipo = "rg"), class = "quintarel_error_tipo")
})

test_that("a typo that drops digits validates widened, and not read strictly", {
  typos <- data.frame(
    x = c("944.276.482-9", "191", "00000000191", "94427648290"),
    widened = c(0L, 0L, 0L, 0L),
    strict = c(3L, 3L, 0L, 0L)
  )
  expect_identical(doc_diagnosticar(typos$x)$erros, typos$widened)
  expect_identical(doc_diagnosticar(typos$x, estrito = TRUE)$erros, typos$strict)
  expect_identical(doc_normalizar(typos$x, estrito = TRUE),
                   c(NA, NA, "00000000191", "94427648290"))
  expect_identical(doc_integer64(typos$x, "cpf", estrito = TRUE),
                   bit64::as.integer64(c(NA, NA, 191, 94427648290)))
  # Numbers hold no leading zeros: they are widened, read strictly or not.
  expect_identical(doc_validar(c(191, 94427648290), estrito = TRUE), c(TRUE, TRUE))
})

test_that("a misspelled kind offers the closest names, and only close ones", {
  cases <- list(
    list(tipo = "cpnj", offered = c("cnpj", "cnj")),
    list(tipo = "cnpf", offered = c("cpf", "cnpj")),
    list(tipo = "titlo", offered = "titulo"),
    list(tipo = "Renavan", offered = "renavam"),
    list(tipo = "certdiao", offered = "certidao"),
    list(tipo = "t\u00edtlo", offered = "titulo"),
    list(tipo = "rg", offered = character()),
    list(tipo = "passaporte", offered = character())
  )
  for (case in cases) {
    e <- expect_error(doc_validar("1", case$tipo), class = "quintarel_error_tipo")
    offer <- regmatches(e$message, regexpr("Did you mean.*$", e$message))
    got <- regmatches(offer, gregexpr('"[a-z]+"', offer))
    got <- if (length(got)) gsub('"', "", got[[1]]) else character()
    expect_identical(got, case$offered, label = case$tipo)
  }
  # Names that are no kind of `tipos` are offered in the same way; "ie"
  # is no kind doc_identificar() can tell.
  expect_error(doc_identificar("1", c("cpf", "cpnj")), 'Did you mean one of "cnpj", "cnj"\\?',
               class = "quintarel_error_tipos")
  expect_snapshot(error = TRUE, {
    doc_validar("11144477735", tipo = "cpnj")
    doc_identificar("11144477735", tipos = "titlo")
  })
})

test_that("the accented names of the kinds are kinds, in any case and encoding", {
  titulo <- c("t\u00edtulo", "T\u00cdTULO", "T\u00edtulo")
  certidao <- c("certid\u00e3o", "CERTID\u00c3O")
  spelled <- c(titulo, certidao, iconv(c(titulo[1], certidao[2]), "UTF-8", "latin1"))
  expect_identical(Encoding(spelled[6:7]), rep("latin1", 2L))
  ascii <- c(rep("titulo", 3L), rep("certidao", 2L), "titulo", "certidao")
  docs <- list(titulo = doc_gerar(3, "titulo"), certidao = doc_gerar(3, "certidao"))
  for (k in seq_along(spelled)) {
    x <- docs[[ascii[k]]]
    base <- substr(x, 1L, c(titulo = 10L, certidao = 30L)[[ascii[k]]])
    for (f in list(doc_validar, doc_normalizar, doc_formatar)) {
      expect_identical(f(x, spelled[k]), f(x, ascii[k]), label = spelled[k])
    }
    expect_identical(doc_diagnosticar(x, spelled[k]), doc_diagnosticar(x, ascii[k]))
    expect_identical(doc_completar(base, spelled[k]), doc_completar(base, ascii[k]))
    expect_true(all(doc_validar(doc_gerar(2, spelled[k]), ascii[k])))
    expect_identical(doc_identificar(x, c("cpf", spelled[k])), rep(ascii[k], 3L))
  }
  expect_identical(doc_integer64(docs$titulo, "T\u00cdTULO"), doc_integer64(docs$titulo, "titulo"))
  # Text that is no valid name in its encoding stays no kind, and no error
  # of R's own.
  bytes <- "t\xedtulo"
  Encoding(bytes) <- "bytes"
  invalid <- "t\xedtulo"
  Encoding(invalid) <- "UTF-8"
  for (tipo in list(bytes, invalid, "t\u00ectulo", "ti\u0301tulo")) {
    expect_error(doc_validar("1", tipo), class = "quintarel_error_tipo")
  }
})

test_that("a kind name where `estrito` stands says that the function reads one kind", {
  for (tipo in c("cnpj", "CPF", "t\u00edtulo")) {
    expect_error(doc_cnpj_partes("11222333000181", tipo), "reads CNPJs only",
                 class = "quintarel_error_estrito")
    expect_error(doc_regiao_fiscal("11144477735", tipo), "reads CPFs only",
                 class = "quintarel_error_estrito")
  }
  expect_snapshot(error = TRUE, {
    doc_cnpj_partes("11222333000181", "cnpj")
    doc_regiao_fiscal("11144477735", "cpf")
  })
})

# Every function that takes `tipo`, on documents of the kind, as R text and
# as Arrow text, read widened and strictly.
read_with_every_function <- function(tipo) {
  uf <- if (tipo == "ie") "SP"
  x <- doc_gerar(3, tipo, uf = uf)
  for (v in list(x, nanoarrow::as_nanoarrow_array(x))) {
    for (estrito in c(FALSE, TRUE)) {
      doc_validar(v, tipo, uf = uf, estrito = estrito)
      doc_diagnosticar(v, tipo, uf = uf, estrito = estrito)
      doc_normalizar(v, tipo, uf = uf, estrito = estrito)
      doc_formatar(v, tipo, uf = uf, estrito = estrito)
    }
    doc_completar(v, tipo, uf = uf)
  }
  doc_gerar(2, tipo, formatado = TRUE, uf = uf)
}

# The functions of the published kinds, of identification and of the CNPJ
# and CPF alone.
read_with_one_kind_functions <- function() {
  for (tipo in c("cpf", "pis", "cei", "cns", "nis")) {
    for (v in list(doc_gerar(3, tipo), doc_gerar(3, tipo, arrow = TRUE))) {
      doc_anonimizar(v, tipo, estrito = TRUE)
      doc_integer64(v, tipo, estrito = TRUE)
      doc_identificar(v, c(tipo, "cnpj", "titulo"), estrito = TRUE)
    }
  }
  for (v in list(doc_gerar(3, "cnpj"), doc_gerar(3, "cnpj", arrow = TRUE))) {
    doc_cnpj_partes(v, estrito = TRUE)
  }
  doc_regiao_fiscal(doc_gerar(3), estrito = TRUE)
  doc_cnpj_juntar("11222333", "0001")
  doc_chave_partes(doc_gerar(3, "chave_acesso"))
  doc_boleto_partes(doc_gerar(3, "boleto"))
  doc_pix_tipo(doc_gerar(3))
}

test_that("no function passes the routines a kind name they would not know whole", {
  # The names the native factory knows; any other would be read as a CPF.
  states <- c("AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
              "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO")
  # Besides the kinds, the names only the package's own readings use.
  known <- c(setdiff(reference_kinds$name, "ie"), paste0("ie_", tolower(states)), "boleto",
             "chave_acesso_campos", "boleto_barras")
  log <- new.env()
  log$seen <- character()
  ns <- asNamespace("quintarel")
  record <- bquote(assign("seen", c(.(log)$seen, paste(tipo, collapse = "+")), envir = .(log)))
  for (routine in c("valida_ra", "generate_digit")) {
    suppressMessages(trace(routine, tracer = record, where = ns, print = FALSE))
  }
  on.exit(for (routine in c("valida_ra", "generate_digit")) {
    suppressMessages(untrace(routine, where = ns))
  })
  spelled <- c(reference_kinds$name, "ie", "CPF", "t\u00edtulo", "CERTID\u00c3O")
  for (tipo in spelled) read_with_every_function(tipo)
  read_with_one_kind_functions()
  expect_gt(length(log$seen), 100L)
  # The reading options after the kind name are no kind.
  options <- paste0("\\+(strict|layout|canonical|base|valid|published|formatted|own-mask|",
                    "pix|values|status|mask=[^+]*|width=[0-9]+)")
  names <- unique(gsub(options, "", log$seen))
  expect_identical(setdiff(names, known), character(0))
})
