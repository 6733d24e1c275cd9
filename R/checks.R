# Messages are whole sentences given to gettextf() (domain "R-quintarel",
# found from this namespace), so that po/ holds each one for its
# translators; the classes stay the same in every language.
quintarel_abort <- function(message, class, call) {
  condition <- errorCondition(message, class = c(class, "quintarel_error"), call = call)
  stop(condition)
}

# `accepted` is the kinds the function takes, which its message lists.
check_tipo <- function(tipo, call = sys.call(-1), accepted = kinds) {
  if (!is_kind_name(tipo, accepted)) {
    quintarel_abort(
      gettextf("`tipo` must be one of %s.", paste0('"', accepted, '"', collapse = ", ")),
      "quintarel_error_tipo", call
    )
  }
  tolower(tipo)
}

# Matched byte by byte first: tolower() fails on text that is not valid in
# its encoding, and a kind name is plain ASCII anyway.
is_kind_name <- function(tipo, accepted = kinds) {
  is.character(tipo) && length(tipo) == 1L && !is.na(tipo) &&
    grepl(kind_name_pattern, tipo, useBytes = TRUE) && tolower(tipo) %in% accepted
}

# The kind argument of the validation routine: the kind name, and the
# reading option "strict" after it when a text shorter than the kind is to
# be no document.
reading <- function(tipo, estrito) {
  if (estrito) c(tipo, "strict") else tipo
}

# The forms the native routines read: character, factor (its labels),
# double and integer64. Integers become doubles, an ordered factor a plain
# factor, and an all-missing logical vector missing texts. A number with a
# class of its own (a date, a time, a duration) is not a document number;
# one marked with I() is. Dimensions and classes are dropped: the routines
# read a plain vector, element by element. Arrow input is not seen here:
# each function hands it to the routines before.
check_x <- function(x, call = sys.call(-1)) {
  y <- read_form(x)
  if (is.null(y)) {
    abort_not_values(x, "x", call)
  }
  y
}

# The error for an argument that holds no document values.
abort_not_values <- function(value, arg, call) {
  quintarel_abort(
    gettextf(
      "`%s` must be a character vector, factor, double, integer or `integer64` vector, or Arrow data, not %s.", # nolint: line_length_linter.
      arg, describe_type(value)
    ),
    paste0("quintarel_error_", arg), call
  )
}

# `x` in the form the routines read, or NULL when it holds no document
# values.
read_form <- function(x) {
  if (identical(oldClass(x), "factor")) {
    return(x)
  }
  if (is.factor(x)) {
    return(structure(unclass(x), levels = levels(x), class = "factor"))
  }
  if (inherits(x, "integer64")) {
    return(plain_vector(x, "integer64"))
  }
  if (is.character(x)) {
    return(plain_vector(x))
  }
  read_plain_form(x)
}

# Numbers and missing values: I() marks a column as it is, and the value is
# still a plain number.
read_plain_form <- function(x) {
  if (is.numeric(x) && (is.null(oldClass(x)) || identical(oldClass(x), "AsIs"))) {
    return(if (is.integer(x)) as.double(x) else plain_vector(x, oldClass(x)))
  }
  if (is.logical(x) && all(is.na(x))) {
    return(rep(NA_character_, length(x)))
  }
  NULL
}

# `x` with its names and the class `cls` only; `x` itself when it has no
# more, so that nothing is copied.
plain_vector <- function(x, cls = NULL) {
  if (identical(oldClass(x), cls) && is.null(dim(x))) {
    return(x)
  }
  structure(as.vector(unclass(x)), names = names(x), class = cls)
}

# A single whole number, at least `min`: not NA, not infinite, not an
# integer64 (whose arithmetic R's own functions do not know).
is_count <- function(n, min) {
  is_single_number(n) && n >= min && n == trunc(n)
}

is_single_number <- function(n) {
  is.numeric(n) && !inherits(n, "integer64") && length(n) == 1L && is.finite(n)
}

describe_type <- function(x) {
  if (is.null(x)) {
    return("NULL")
  }
  if (is.logical(x)) {
    return(gettext("a logical vector with values other than `NA`"))
  }
  if (is.data.frame(x)) {
    return(gettext("a data frame"))
  }
  gettextf("an object of class \"%s\"", class(x)[1L])
}

check_n <- function(n, call = sys.call(-1)) {
  if (!is_count(n, 0)) {
    quintarel_abort(
      gettext("`n` must be a single non-negative whole number."),
      "quintarel_error_n", call
    )
  }
  as.double(n)
}

# A flag is one TRUE or FALSE; the error class is named after the argument.
check_flag <- function(value, arg, call = sys.call(-1)) {
  if (!is.logical(value) || length(value) != 1L || is.na(value)) {
    quintarel_abort(
      gettextf("`%s` must be a single `TRUE` or `FALSE`.", arg),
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
  # Setting attributes copies the result, which on a large register costs
  # more than the threads that made it save: only a result that carries more
  # than its class is stripped.
  if (!identical(attributes(out), if (integer64) list(class = "integer64"))) {
    attributes(out) <- NULL
    if (integer64) oldClass(out) <- "integer64"
  }
  if (!is_arrow(x) && !is.null(names(x))) names(out) <- names(x)
  out
}

# Which elements of the text `x` name an entry of `table` once `fold`
# (tolower, toupper) has set their case. `pattern` is matched byte by byte
# first: folding fails on text that is not valid in its encoding, and every
# name in the tables is plain ASCII anyway.
names_in <- function(x, pattern, table, fold) {
  ok <- !is.na(x) & grepl(pattern, x, useBytes = TRUE)
  ok[ok] <- fold(x[ok]) %in% table
  ok
}

# The values of `x` as an R vector the routines read, for functions whose
# results are R strings anyway: Arrow input is converted once, here.
values_of <- function(x, call) {
  if (is_arrow(x)) x <- arrow_as_vector(x, call)
  check_x(x, call)
}
