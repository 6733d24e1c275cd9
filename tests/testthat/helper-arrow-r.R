# The calls of every text function whose answer for Arrow strings differs
# from its answer for the R strings of the same bytes (marked UTF-8, as
# Arrow text is), as "function kind text" lines; none when they agree. The
# texts hold characters outside ASCII: separators (Unicode spaces and
# dashes, the minus sign, full-width separators), letters, digits and
# symbols, next to a few ASCII values. Written with escapes only, so that
# an R session in any locale can source this file and read the same texts.
arrow_r_disagreements <- function() {
  texts <- enc2utf8(c(
    "111\u2013444.777-35", "111\u00a0444\u2009777\u221235",
    "11\uff0e222\uff0e333\uff0f0001\uff0d81",
    "12\uff0c3", "1\u2013", "\u00b211", "\u00b2", "11\u00e9", "\u00df1", "A\u00c91",
    "1114447773\u0665", "\uff11\uff11", "\u0661\u0662", "\u20ac1", "1\u00a9", "\u00e91A",
    "11.222.333/0001\u00b2", "1023850106\u00b2", "\u00aa12"
  ))
  array <- nanoarrow::as_nanoarrow_array(texts)
  answer <- function(f) {
    out <- tryCatch(f(), error = function(e) class(e)[1L])
    if (inherits(out, "nanoarrow_array")) out <- nanoarrow::convert_array(out)
    if (is.data.frame(out)) out else unname(out)
  }
  # An Inscricao Estadual is read for one state.
  uf <- function(k) if (k == "ie") "SP"
  calls <- list(
    normalizar = function(x, k) doc_normalizar(x, k, uf(k)),
    normalizar_estrito = function(x, k) doc_normalizar(x, k, uf(k), estrito = TRUE),
    formatar = function(x, k) doc_formatar(x, k, uf(k)),
    completar = function(x, k) doc_completar(x, k, uf(k)),
    anonimizar = function(x, k) doc_anonimizar(x, k),
    validar = function(x, k) doc_validar(x, k, uf(k)),
    integer64 = function(x, k) doc_integer64(x, k),
    cnpj_partes = function(x, k) doc_cnpj_partes(x),
    identificar = function(x, k) doc_identificar(x, c(k, "cnpj"))
  )
  kinds <- c("cpf", "cnpj", "pis", "cei", "cns", "titulo", "cnj", "certidao", "ie")
  out <- character(0)
  for (f in names(calls)) {
    for (k in kinds) {
      r <- answer(function() calls[[f]](texts, k))
      a <- answer(function() calls[[f]](array, k))
      if (!identical(r, a)) out <- c(out, paste(f, k, paste(differing(r, a), collapse = ",")))
    }
  }
  out
}

# The positions where two answers differ, or "all" when they differ in kind.
differing <- function(r, a) {
  if (is.data.frame(r) && is.data.frame(a) && identical(dim(r), dim(a))) {
    return(which(!Reduce(`&`, Map(function(u, v) u %in% v & v %in% u | is.na(u) & is.na(v),
                                  r, a))))
  }
  if (!is.atomic(r) || !identical(class(r), class(a)) || length(r) != length(a)) {
    return("all")
  }
  which(!(r == a) %in% TRUE & !(is.na(r) & is.na(a)))
}
