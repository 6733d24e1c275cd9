# The answers of the functions whose answers are made of what the routines
# read (the fiscal region, the título's state, the CNPJ join, the Pix key
# type) to hostile values in every input form, R values and the Arrow values
# of the same bytes (helper-motor.R); written with escapes only, so that a
# session in any locale reads the same texts.
reading_cases <- function() {
  set.seed(29)
  cpf <- doc_gerar(4, "cpf")
  titulo <- doc_gerar(4, "titulo")
  roots <- substr(c(doc_gerar(3, "cnpj"), doc_gerar(3, "cnpj", alfanumerico = TRUE)), 1L, 8L)
  keys <- c(cpf, doc_gerar(2, "cnpj"), doc_gerar(2, "cnpj", alfanumerico = TRUE),
            "+5511987654321", "fulano.de-tal@example.com.br", "a{|}~`@x-y.z9",
            "123e4567-e89b-12d3-a456-426655440000", paste0(strrep("a", 65), "@example.com"))
  list(
    cpf = motor_texts(cpf, doc_formatar(cpf), doc_anonimizar(cpf)),
    titulo = motor_texts(titulo, doc_formatar(titulo, "titulo"), character(0)),
    raiz = motor_texts(roots, paste0(substr(roots, 1L, 2L), ".", substr(roots, 3L, 5L), ".",
                                     substring(roots, 6L)), character(0)),
    pix = motor_texts(keys, toupper(keys), character(0))
  )
}

reading_calls <- list(
  regiao = function(x) doc_regiao_fiscal(x),
  regiao_estrito = function(x) doc_regiao_fiscal(x, estrito = TRUE),
  uf_titulo = function(x) doc_uf_titulo(x),
  cnpj_juntar = function(x) doc_cnpj_juntar(x, "0001"),
  cnpj_juntar_dv = function(x) doc_cnpj_juntar(x, x, x),
  pix = function(x) doc_pix_tipo(x)
)

# The answers, and the calls whose R and Arrow answers differ.
reading_answers <- function() {
  answers <- list()
  differ <- character(0)
  cases <- reading_cases()
  for (name in names(cases)) {
    texts <- cases[[name]]
    forms <- c(text_forms(texts), number_forms(c(suppressWarnings(as.double(texts)), -1, 2.5)))
    for (f in names(reading_calls)) {
      for (form in names(forms)) {
        r <- motor_answer(reading_calls[[f]], forms[[form]]$r)
        a <- motor_answer(reading_calls[[f]], forms[[form]]$arrow())
        answers[[paste(f, name, form)]] <- r
        if (!identical(r, a)) differ <- c(differ, paste(f, name, form))
      }
    }
  }
  list(answers = answers, differ = differ)
}
