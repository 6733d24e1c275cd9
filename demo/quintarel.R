# A small synthetic register: formatted and bare values of every kind, some
# valid, some with a wrong check digit, one missing.
library(quintarel)
path <- system.file("extdata", "documentos.csv", package = "quintarel")
register <- utils::read.csv(path, colClasses = "character", na.strings = "")

# One diagnosis per kind: the value, whether it is valid, and which check
# failed (0 valid, 1 first check, 2 second check, 3 rejected before any).
for (kind in unique(register$tipo)) {
  cat("\n==", toupper(kind), "\n")
  print(doc_diagnosticar(register$valor[register$tipo == kind], tipo = kind))
}

# Bases completed with their check digits, and texts turned into integer64.
doc_completar(c("111.444.777", "12345678"), tipo = "cpf")
doc_completar("A1B2C3D40001", tipo = "cnpj")
doc_integer64(c("111.444.777-35", "11.222.333/0001-81"))
