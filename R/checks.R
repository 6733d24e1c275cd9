kinds <- c("cpf", "cnpj", "pis", "cei", "cns")

# Positions of a complete document and of its base (the document without its
# check digits) for each kind.
kind_size <- c(cpf = 11L, cnpj = 14L, pis = 11L, cei = 12L, cns = 15L)
kind_base_size <- c(cpf = 9L, cnpj = 12L, pis = 10L, cei = 11L, cns = 11L)

quintarel_abort <- function(message, class, call) {
  stop(errorCondition(message, class = c(class, "quintarel_error"), call = call))
}

check_tipo <- function(tipo, call = sys.call(-1)) {
  # Matched byte by byte first: tolower() fails on text that is not valid in
  # its encoding, and a kind name is plain ASCII anyway.
  if (!is.character(tipo) || length(tipo) != 1L || is.na(tipo) ||
      !grepl("^[A-Za-z]{3,4}$", tipo, useBytes = TRUE) || !tolower(tipo) %in% kinds) {
    quintarel_abort(
      sprintf("`tipo` must be one of %s.", paste0('"', kinds, '"', collapse = ", ")),
      "quintarel_error_tipo", call
    )
  }
  tolower(tipo)
}

# The forms the native routines read: character, factor (its labels),
# double and integer64. Integers become doubles, an ordered factor a plain
# factor, and an all-missing logical vector missing texts. A number with a
# class of its own (a date, a time, a duration) is not a document number;
# one marked with I() is. Dimensions and classes of text are dropped: the
# routines read a plain vector, element by element. Arrow input is not seen
# here: each function hands it to the routines before.
check_x <- function(x, call = sys.call(-1)) {
  if (identical(oldClass(x), "factor")) {
    return(x)
  }
  if (is.character(x)) {
    if (!is.null(dim(x)) || !is.null(oldClass(x))) {
      x <- structure(as.vector(unclass(x)), names = names(x))
    }
    return(x)
  }
  if (is.factor(x)) {
    return(structure(unclass(x), levels = levels(x), class = "factor"))
  }
  if (inherits(x, "integer64")) {
    if (!identical(oldClass(x), "integer64") || !is.null(dim(x))) {
      x <- structure(as.vector(unclass(x)), names = names(x), class = "integer64")
    }
    return(x)
  }
  # I() marks a column as it is: the value is still a plain number.
  plain <- is.null(oldClass(x)) || identical(oldClass(x), "AsIs")
  if (is.double(x) && plain) {
    if (!is.null(dim(x))) x <- as.vector(x)
    return(x)
  }
  if (is.integer(x) && plain) {
    return(as.double(x))
  }
  if (is.logical(x) && all(is.na(x))) {
    return(rep(NA_character_, length(x)))
  }
  quintarel_abort(
    paste0(
      "`x` must be a character vector, factor, double, integer or `integer64` ",
      "vector, or Arrow data, not ", describe_type(x), "."
    ),
    "quintarel_error_x", call
  )
}

describe_type <- function(x) {
  if (is.null(x)) {
    return("NULL")
  }
  if (is.logical(x)) {
    return("a logical vector with values other than `NA`")
  }
  if (is.data.frame(x)) {
    return("a data frame")
  }
  paste0("an object of class \"", class(x)[1L], "\"")
}

check_n <- function(n, call = sys.call(-1)) {
  if (!is.numeric(n) || inherits(n, "integer64") || length(n) != 1L || is.na(n) ||
      !is.finite(n) || n < 0 || n != trunc(n)) {
    quintarel_abort(
      "`n` must be a single non-negative whole number.",
      "quintarel_error_n", call
    )
  }
  as.double(n)
}

# A flag is one TRUE or FALSE; the error class is named after the argument.
check_flag <- function(value, arg, call = sys.call(-1)) {
  if (!is.logical(value) || length(value) != 1L || is.na(value)) {
    quintarel_abort(
      sprintf("`%s` must be a single `TRUE` or `FALSE`.", arg),
      paste0("quintarel_error_", arg), call
    )
  }
  value
}

# The result of a function with `names(x)` as its only attribute besides
# the class of an integer64: every function keeps the names of its input
# and nothing else of it.
with_names_of <- function(out, x) {
  integer64 <- inherits(out, "integer64")
  attributes(out) <- NULL
  if (integer64) oldClass(out) <- "integer64"
  if (!is_arrow(x) && !is.null(names(x))) names(out) <- names(x)
  out
}
