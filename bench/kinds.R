# Validation speed of every kind against CPF, per value read, and of
# Inscrição Estadual by a state column against one state; ratios against
# baselines measured in the same run on one thread. See bench/README.md.
#
# "Per value read" is the time over the characters of the kind's values.
# Each value also costs the same whatever its length (its string fetched
# from memory, its verdict written), so a short kind pays that over fewer
# characters: a 7-digit municipality code within 1.5 times CPF per value
# read must take at most 0.95 times CPF's whole time. Each kind is timed in
# turn with CPF, run by run, so that both see the same load of a shared
# machine.
#
#   R_LIBS=<library with quintarel> Rscript bench/kinds.R [--n=1e7]

suppressPackageStartupMessages(library(quintarel))

args <- commandArgs(TRUE)
n_arg <- grep("^--n=", args, value = TRUE)
n <- if (length(n_arg) > 0L) as.numeric(sub("^--n=", "", n_arg[1L])) else 1e7
old <- doc_threads(1)

# Median of five timed runs of `f()`.
timed <- function(f) median(vapply(1:5, function(i) system.time(f())[["elapsed"]], 1))

# `n` texts of the kind: 1e5 generated documents, repeated.
texts <- function(tipo, uf = NULL) {
  set.seed(1)
  rep_len(doc_gerar(1e5, tipo, uf = uf), n)
}

# The boleto is read as generated, its 44-digit barcode.
kinds <- c("cpf", "titulo", "cnh", "renavam", "certidao", "cnj", "caepf", "nis",
           "chave_acesso", "cno", "nup", "municipio", "boleto")
size <- c(cpf = 11, titulo = 12, cnh = 11, renavam = 11, certidao = 32, cnj = 20, caepf = 14,
          nis = 11, chave_acesso = 44, cno = 12, nup = 17, municipio = 7, boleto = 44)
cpf <- texts("cpf")
# Five runs of CPF and of the kind, one after the other: the ratio of the
# medians per value read.
per_value <- vapply(kinds, function(k) {
  x <- if (k == "cpf") cpf else texts(k)
  t <- vapply(1:5, function(i) {
    c(system.time(doc_validar(cpf, "cpf"))[["elapsed"]],
      system.time(doc_validar(x, k))[["elapsed"]])
  }, c(0, 0))
  (median(t[2L, ]) / size[[k]]) / (median(t[1L, ]) / size[["cpf"]])
}, 1)
cat(sprintf("%-12s %6.2f x CPF per value read\n", kinds, per_value), sep = "")

set.seed(2)
states <- sample(c("AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG",
                   "PA", "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE",
                   "TO"), n, replace = TRUE)
x <- texts("ie", "SP")
one <- timed(function() doc_validar(x, "ie", uf = "SP"))
column <- timed(function() doc_validar(x, "ie", uf = states))
cat(sprintf("IE by a state column: %.2f x IE by one state\n", column / one))
doc_threads(old)
