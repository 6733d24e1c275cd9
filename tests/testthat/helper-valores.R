# Characters outside ASCII: letters and digits, which make a text no
# document, and others, which are skipped like punctuation.
estrangeiros <- intToUtf8(c(0xe9, 0xc7, 0x131, 0xff10, 0xff15, 0xff21, 0xb2, 0x660, 0x966,
                            0xaa, 0x2164), multiple = TRUE)
neutros <- intToUtf8(c(0xa0, 0x2013, 0x2014, 0x201c, 0x201d, 0xb7, 0x3000, 0xb0),
                     multiple = TRUE)
# Characters that stand for hidden digits in published documents, in and out
# of ASCII: a text that holds one is no document.
mascaras <- intToUtf8(c(0x2a, 0x23, 0xff0a, 0xff03, 0x2217, 0x2022, 0x25cf), multiple = TRUE)

# Random values around the documents of a kind: valid ones, with one digit
# changed, cut short, made longer, with a letter, with a character outside
# ASCII of either sort, with a mask character in place of a digit or beside
# them, written with separators, and the degenerate ones.
valores_aleatorios <- function(tipo, n) {
  validos <- documentos_validos(tipo, n)
  tamanho <- tamanho_doc[[tipo]]
  pos <- sample.int(tamanho, n, replace = TRUE)
  inserir <- function(docs, extra) {
    at <- sample.int(tamanho, length(docs), replace = TRUE)
    paste0(substr(docs, 1L, at), extra, substr(docs, at + 1L, tamanho))
  }
  c(
    validos,
    trocar(validos, pos, (as.integer(substr(validos, pos, pos)) + 1L) %% 10L),
    substr(validos, 1L, sample.int(tamanho - 1L, n, replace = TRUE)),
    sub("^0+", "", validos),
    paste0(validos, sample(0:9, n, replace = TRUE)),
    paste0("0", validos),
    inserir(validos, sample(c(letters, LETTERS), n, replace = TRUE)),
    inserir(validos, sample(estrangeiros, n, replace = TRUE)),
    inserir(validos, sample(neutros, n, replace = TRUE)),
    inserir(validos, sample(mascaras, n, replace = TRUE)),
    trocar(validos, pos, sample(mascaras, n, replace = TRUE)),
    formatar(validos, mascara_doc[[tipo]]),
    documentos_validos(tipo, n, letras = tipo == "cnpj"),
    "", "-", NA, "0", "00", strrep("9", tamanho), strrep("1", 40)
  )
}
