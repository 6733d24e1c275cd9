# Messages are whole sentences given to gettextf() (domain "R-quintarel",
# found from this namespace), so that po/ holds each one for its
# translators; the classes stay the same in every language.
quintarel_abort <- function(message, class, call) {
  condition <- errorCondition(message, class = c(class, "quintarel_error"), call = call)
  stop(condition)
}

# `accepted` is the kinds the function takes, which its message lists; a
# name close to one of them is offered. The kind returned is the name the
# routines know.
check_tipo <- function(tipo, call = sys.call(-1), accepted = kinds) {
  kind <- kind_name(tipo)
  if (!kind %in% accepted) {
    quintarel_abort(
      paste(c(gettextf("`tipo` must be one of %s.", paste0('"', accepted, '"', collapse = ", ")),
              did_you_mean(tipo, accepted)), collapse = " "),
      "quintarel_error_tipo", call
    )
  }
  kind
}

is_kind_name <- function(tipo, accepted = kinds) kind_name(tipo) %in% accepted

# The kind a single text names, in any case, as the routines know it: its
# ASCII name, or an accented spelling. NA for anything else, such as text
# that is not valid in its encoding. ASCII names are matched byte by byte
# first: tolower() fails on text that is not valid in its encoding.
kind_name <- function(tipo) {
  if (!is_single_text(tipo)) {
    return(NA_character_)
  }
  if (grepl(kind_name_pattern, tipo, useBytes = TRUE)) {
    return(kinds[match(tolower(tipo), kinds)])
  }
  unname(kind_spellings[fold_case(short_utf8(tipo))])
}

is_single_text <- function(x) is.character(x) && length(x) == 1L && !is.na(x)

# A short text (a name) as UTF-8, when it is in a known encoding and valid
# in it; NA otherwise.
short_utf8 <- function(s) {
  if (Encoding(s) == "bytes" || nchar(s, type = "bytes") > 20L) {
    return(NA_character_)
  }
  u <- tryCatch(enc2utf8(s), error = function(e) NA_character_)
  if (is.na(u) || !validUTF8(u)) NA_character_ else u
}

# Lower case of a UTF-8 text of ASCII letters and the accented letters of
# the kinds' spellings, whatever the session's locale.
fold_case <- function(s) {
  chartr("ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00cd\u00c3", "abcdefghijklmnopqrstuvwxyz\u00ed\u00e3", s)
}

# The sentence that offers the names of `accepted` closest to the text
# `given`, or none when no name is close: one edit (a letter missing, added,
# changed, or two neighbours swapped) for a name of up to five letters, two
# for a longer one. Accents and case do not count.
did_you_mean <- function(given, accepted) {
  s <- if (is_single_text(given)) short_utf8(given) else NA_character_
  if (is.na(s)) {
    return(character())
  }
  d <- edit_distances(chartr("\u00ed\u00e3", "ia", fold_case(s)), accepted)
  close <- d > 0 & d <= ifelse(nchar(accepted) <= 5L, 1, 2)
  if (!any(close)) {
    return(character())
  }
  offered <- accepted[close][order(d[close])]
  sprintf(ngettext(length(offered), "Did you mean %s?", "Did you mean one of %s?"),
          paste0('"', offered, '"', collapse = ", "))
}

# The edits that make `a` into each of `b`: letters deleted, inserted or
# changed, and a swap of two neighbours counted as one.
edit_distances <- function(a, b) {
  d <- drop(utils::adist(a, b))
  d[d == 2 & vapply(b, swapped_once, NA, a = a)] <- 1
  d
}

swapped_once <- function(a, b) {
  a <- strsplit(a, "", fixed = TRUE)[[1L]]
  b <- strsplit(b, "", fixed = TRUE)[[1L]]
  if (length(a) != length(b)) {
    return(FALSE)
  }
  k <- which(a != b)
  length(k) == 2L && k[2L] == k[1L] + 1L && a[k[1L]] == b[k[2L]] && a[k[2L]] == b[k[1L]]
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

# `estrito` of a function that reads one kind only (`kind`, "cpf" or
# "cnpj"): a kind name given there, as if the function took `tipo`, is told
# so.
check_estrito_of <- function(estrito, kind, call = sys.call(-1)) {
  if (is_kind_name(estrito)) {
    message <- if (kind == "cnpj") {
      gettextf("`estrito` must be a single `TRUE` or `FALSE`, not the kind name \"%s\": this function reads CNPJs only, and takes no `tipo`.", estrito) # nolint: line_length_linter.
    } else {
      gettextf("`estrito` must be a single `TRUE` or `FALSE`, not the kind name \"%s\": this function reads CPFs only, and takes no `tipo`.", estrito) # nolint: line_length_linter.
    }
    quintarel_abort(message, "quintarel_error_estrito", call)
  }
  check_flag(estrito, "estrito", call)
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
