#' Inscrição Estadual
#'
#' `tipo = "ie"` reads the state registration that sits beside a CNPJ in
#' fiscal data. Each state has its own rule, so every function that takes it
#' also takes `uf`: one state for all values, or a vector of states as long
#' as `x` (a register's state column), in any case and with blanks around it
#' trimmed (`"SP "`, `" sp"`). [doc_validar()] and [doc_diagnosticar()] read
#' a state column in one pass, each value by its own state's rule, about as
#' fast as one state for all values, and so do [doc_normalizar()],
#' [doc_formatar()] (each value in its own state's mask) and
#' [doc_completar()]. Arrow input is read from its buffers, as for every
#' kind, without making R values of it (a stream read by a state column is
#' read whole into a nanoarrow vctr first, so that its length can be
#' checked against `uf`'s, and the text answer is then one Arrow string
#' array). A single unknown state is an
#' error, and so is a `uf` of another length than `x`; in a state column, a
#' value that is no state (`"São Paulo"`, `NA`, `""`) gives its row no
#' answer (`FALSE`, status 3, `NA`), and one warning of class
#' `quintarel_warning_uf` says how many rows and shows the first few such
#' values.
#'
#' | UF | Digits | Checks | Prefix | Mask |
#' |---|---|---|---|---|
#' | AC | 13 | 2 | 01 | `00.000.000/000-00` |
#' | AL | 9 | 1 | 24 | |
#' | AP | 9 | 1 | 03 | |
#' | AM | 9 | 1 | | |
#' | BA | 8 or 9 | 2 | | `0000000-00` |
#' | CE | 9 | 1 | | |
#' | DF | 13 | 2 | 07 or 08 | `00000000000-00` |
#' | ES | 9 | 1 | | |
#' | GO | 9 | 1 | 10, 11, 15, 20 to 29 | `00.000.000-0` |
#' | MA | 9 | 1 | 12 | |
#' | MT | 11 (shorter ones with leading zeros) | 1 | | `0000000000-0` |
#' | MS | 9 | 1 | 28 | |
#' | MG | 13 | 2 | | `000.000.000/0000` |
#' | PA | 9 | 1 | 15 | `00-000000-0` |
#' | PB | 9 | 1 | | |
#' | PR | 10 | 2 | | `000.00000-00` |
#' | PE | 9 | 2 | | `0000000-00` |
#' | PI | 9 | 1 | | `00.000.000-0` |
#' | RJ | 8 | 1 | | `00.000.00-0` |
#' | RN | 9 or 10 | 1 | 20 | `00.000.000-0`, `00.0.000.000-0` |
#' | RS | 10 | 1 | | `000/0000000` |
#' | RO | 14, or the old 9 | 1 | | `0000000000000-0`, `000.00000-0` |
#' | RR | 9 | 1 | 24 | `00000000-0` |
#' | SC | 9 | 1 | | `000.000.000` |
#' | SP | 12, or `P` and 12 (produtor rural, 1 check) | 2 || `000.000.000.000`, `P-00000000.0/000` |
#' | SE | 9 | 1 | | `00000000-0` |
#' | TO | 11 (positions 3 and 4: 01, 02, 03 or 99), or 9 | 1 | | `00 00 000000 0` |
#'
#' A state without a mask here is written in its bare digits. Numbers read
#' with leading zeros, like every kind; a state's shorter form is the longer
#' one with leading zeros where the rules make them the same number (BA,
#' RN, MT), so the canonical text of a BA number has 9 digits.
#'
#' RO and TO have two forms with rules of their own, and the length of the
#' text names the form, so that a base never has two check digits. In RO a
#' text of 9 digits is the old form (municipality, company, check digit, the
#' check over the company's 5 digits only), and any other text the current
#' one of 14 digits, read with leading zeros: `"101625213"` validates and
#' `"101625219"` does not, and `"00000563293781"` validates and
#' `"00000563293784"` does not. In TO a text of up to 9 digits is the 9-digit
#' form, and one of 10 or 11 digits the 11-digit form: `"030546370"`
#' validates and `"030546372"` does not. Both short forms keep their 9
#' digits in the canonical text. A number (double, `integer64`, an Arrow
#' number) has lost its leading zeros and cannot tell its form: in RO it is
#' read in the current form (101625219 validates, 101625213 does not), in TO
#' in the form of its count of digits. When completing, a base has one value
#' fewer than its form: in RO a text of 8 or 9 values completes the old form.
#' SP's produtor rural number keeps its `P`; its last three digits are not
#' checked. A text of 13 digits is no SP number: SP's numbers have 12 digits,
#' or `P` and 12.
#'
#' Where the sources disagree, the reading chosen is the one the state's
#' published roteiro supports, else the one most independent validators
#' share:
#' * GO: prefixes 10, 11 and 15 (every validator) and 20 to 29 (the SINTEGRA
#'   page); check digit 1 for a remainder of 1 between 10103105 and
#'   10119997 (most validators); 11094402 takes only 0 as its check digit
#'   (most validators reject 1).
#' * DF: prefix 08 is accepted with 07 (most validators).
#' * MS: prefix 28 only (the SINTEGRA page); 50 is rejected.
#' * AL: the third digit (company type) is not restricted (most
#'   validators).
#' * PE: only the 9-digit eFisco form; the old 14-digit CACEPE is not read.
#' * RO: the old 9-digit form is read (the SINTEGRA page describes it).
#'
#' `estrito` does not apply to Inscrição Estadual: several states have
#' forms of different lengths, read as the longest one with leading zeros.
#'
#' A base has one check digit in every state (SP's produtor rural aside,
#' whose last digits are not checked): a changed digit always fails a
#' state's check digit when it is itself a check digit; a changed base digit
#' can keep it where the rule maps two
#' remainders to one digit (every "11 minus the remainder" state), where a
#' digit is not checked (TO's positions 3 and 4, SP produtor rural's last
#' three, RO's old municipality) or, in RR, where the sum is taken mod 9.
#'
#' @seealso `r conventions_help`
#' @examples
#' doc_validar(c("110.042.490.114", "P-01100424.3/002", "062.307.904/0081"), "ie",
#'             uf = c("SP", "sp", "MG"))
#' doc_diagnosticar(c("1234567-48", "1234567-49"), "ie", uf = "BA")
#' doc_formatar("0623079040081", "ie", uf = "MG")
#' doc_validar(c("101.62521-3", "101625219", "00000563293781"), "ie", uf = "RO")
#' doc_validar(c("110042490114", "110042490114"), "ie", uf = c("SP ", " sp"))
#' @name quintarel-ie
#' @concept validate
NULL

# Inscrição Estadual: one native kind name per state ("ie_sp"); a state
# column is read by the routines themselves, the values and the states
# together as list(values, states) under the kind name "ie", each value by
# its own state's rule in one pass. `ie_states` is in R/kinds-table.R.

# Each element's state, as its row of `ie_states`, from `uf`: one state for
# all, or one per element. A single unknown state is an error, and so is a
# `uf` of another length; in a vector, an element whose state is unknown or
# missing is no document, and one warning says how many there are.
check_ie_uf <- function(uf, n, call) {
  if ((is.character(uf) || is.factor(uf)) && !length(uf) %in% c(1L, n)) {
    quintarel_abort(
      gettextf(
        "`uf` has %s values and `x` has %s: `uf` must be one state for every value of `x`, or a state for each value.", # nolint: line_length_linter.
        format(length(uf), scientific = FALSE), format(n, scientific = FALSE)
      ),
      "quintarel_error_uf", call
    )
  }
  code <- ie_state_codes(uf, n)
  if (is.null(code) || (length(code) == 1L && is.na(code))) {
    quintarel_abort(
      gettext(
        "`uf` must be the state of every value of `x` for `tipo = \"ie\"`: the abbreviation of one of the 27 states, such as \"SP\", or a vector of them as long as `x`." # nolint: line_length_linter.
      ),
      "quintarel_error_uf", call
    )
  }
  if (anyNA(code)) warn_unknown_states(uf, which(is.na(code)), call)
  code
}

# The one state of doc_gerar(), whose rule every number drawn follows.
check_ie_state <- function(uf, call) {
  code <- if ((is.character(uf) || is.factor(uf)) && length(uf) == 1L) {
    state_codes(as.character(uf))
  }
  if (is.null(code) || is.na(code)) {
    quintarel_abort(
      gettext(
        "`uf` must be given for `tipo = \"ie\"`: the abbreviation of one of the 27 states, such as \"SP\", whose rule the numbers follow." # nolint: line_length_linter.
      ),
      "quintarel_error_uf", call
    )
  }
  code
}

# The one warning for the elements `bad` of a state column `uf` that name
# no state: how many, and the first few values.
warn_unknown_states <- function(uf, bad, call) {
  values <- unique(as.character(uf[bad]))
  shown <- ifelse(is.na(values), "NA", encodeString(values, quote = "\""))
  shown <- paste(c(utils::head(shown, 5L), if (length(shown) > 5L) "..."), collapse = ", ")
  count <- length(bad)
  message <- sprintf(
    ngettext(count, "%s value of `uf` is no state (%s), and its row gets no answer.",
             "%s values of `uf` are no state (%s), and their rows get no answer."),
    format(count, scientific = FALSE), shown
  )
  condition <- warningCondition(message, class = c("quintarel_warning_uf", "quintarel_warning"),
                                call = call)
  warning(condition)
}

# The rows of `ie_states` of `uf`, text or factor, one state or `n`; NULL
# when `uf` is neither. A factor's levels are matched, once each.
ie_state_codes <- function(uf, n) {
  if (!(is.character(uf) || is.factor(uf)) || !(length(uf) %in% c(1L, n))) {
    return(NULL)
  }
  if (is.factor(uf)) state_codes(levels(uf))[as.integer(uf)] else state_codes(uf)
}

# The rows of `ie_states` of the texts `uf`, NA for no state. States
# written in upper case are matched at once; only the others are read again,
# each distinct one once, with blanks trimmed and in any case.
state_codes <- function(uf) {
  code <- match(uf, ie_states$uf)
  other <- which(is.na(code) & !is.na(uf))
  if (length(other) > 0L) {
    values <- uf[other]
    distinct <- unique(values)
    fold <- function(v) toupper(trimws(v))
    known <- names_in(distinct, "^[[:space:]]*[A-Za-z]{2}[[:space:]]*$", ie_states$uf, fold)
    rows <- rep(NA_integer_, length(distinct))
    rows[known] <- match(fold(distinct[known]), ie_states$uf)
    code[other] <- rows[match(values, distinct)]
  }
  code
}

# `uf` given with a kind that has no state.
check_no_uf <- function(uf, tipo, call) {
  if (!is.null(uf)) {
    quintarel_abort(
      gettextf('`uf` is for `tipo = "ie"` only, not "%s".', tipo),
      "quintarel_error_uf", call
    )
  }
}

ie_kind <- function(state) paste0("ie_", tolower(state))

# The states of `uf` as the validation routine reads them for `n` values:
# one state's row of `ie_states`, or a state column, which the routine
# reads itself, on its threads (a factor as its levels' rows, matched here
# once each). The errors and the one warning of check_ie_uf(); the
# routine's reading option "states" reads a column of texts into state
# codes, 0 for a text that names no state, and the codes are what the
# validation then reads, so that the texts are read once.
ie_routine_states <- function(uf, n, call) {
  if (!is.character(uf) || length(uf) != n || n == 1L) {
    return(check_ie_uf(uf, n, call))
  }
  codes <- valida_ra(list(NULL, uf), c("ie", "states"), FALSE)
  # min() reads the codes without making a vector of their size.
  if (length(codes) > 0L && min(codes) == 0L) warn_unknown_states(uf, which(codes == 0L), call)
  codes
}

# What the routines read for IE values `y` (R values, or Arrow input that
# they read from its buffers) of `n` values under `uf`: with one state the
# values under that state's kind name; with a state column the values and
# the states together under "ie", each value then read by its own state's
# rule in one pass.
ie_input <- function(y, uf, n, call) {
  states <- ie_routine_states(uf, n, call)
  if (length(states) == 1L) {
    return(list(kind = ie_kind(ie_states$uf[[states]]), x = y))
  }
  list(kind = "ie", x = list(y, as.integer(states)))
}

# The routine's answer for IE values `y` of `n` values under `uf`: the
# logical results, or with `status` its data frame, `dado` holding the
# values.
ie_verdicts <- function(y, uf, n, status, call) {
  input <- ie_input(y, uf, n, call)
  arrow_call(valida_ra(input$x, input$kind, status), call)
}

# The text answer of IE values `x` under `uf`, `block(input)` the routines'
# block for an ie_input(). R input answers a character vector with the
# names of `x`. Arrow input of one state is answered as every kind's (a
# stream batch by batch, as a stream); by a state column, which must be as
# long as the input, a stream is read whole into a vctr first, and the
# answer is an Arrow string array.
ie_text_answer <- function(x, uf, call, coluna, block) {
  if (!is_arrow(x)) {
    y <- check_x(x, call)
    input <- ie_input(y, uf, length(y), call)
    return(with_names_of(block_strings(block(input)), x))
  }
  if ((is.character(uf) || is.factor(uf)) && length(uf) == 1L) {
    kind <- ie_kind(ie_states$uf[[check_ie_uf(uf, 1L, call)]])
    return(arrow_texts(x, call, coluna, function(v) block(list(kind = kind, x = v))))
  }
  x <- arrow_reusable(x, call, coluna)
  if (inherits(x, "nanoarrow_array")) arrow_call(valida_ra(x, c("cpf", "layout"), FALSE), call)
  n <- if (inherits(x, "nanoarrow_array")) x$length else length(x)
  input <- ie_input(x, uf, n, call)
  block_array(arrow_call(block(input), call))
}

# doc_validar() of IE values. Arrow input with one state is read by the
# routine as every kind is, a stream batch by batch; with a state column,
# which must be as long as the input, a stream is read whole into a vctr
# first (its batches as they are, no R values made).
ie_validation <- function(x, uf, coluna, call) {
  if (!is_arrow(x)) {
    y <- check_x(x, call)
    return(with_names_of(ie_verdicts(y, uf, length(y), FALSE, call), x))
  }
  if ((is.character(uf) || is.factor(uf)) && length(uf) == 1L) {
    kind <- ie_kind(ie_states$uf[[check_ie_uf(uf, 1L, call)]])
    return(arrow_by_column(x, coluna, function(a) valida_ra(a, kind, FALSE), logical(0), call))
  }
  x <- arrow_reusable(x, call, coluna)
  if (inherits(x, "nanoarrow_array")) arrow_call(valida_ra(x, c("cpf", "layout"), FALSE), call)
  ie_verdicts(x, uf, if (inherits(x, "nanoarrow_array")) x$length else length(x), FALSE, call)
}

# doc_diagnosticar() of IE values: the routine's data frame, `dado` as `x`
# was given (Arrow input as a nanoarrow vctr).
ie_diagnosis <- function(x, uf, coluna, call) {
  if (is_arrow(x)) {
    x <- arrow_vctr(x, call, coluna)
    return(ie_verdicts(x, uf, length(x), TRUE, call))
  }
  y <- check_x(x, call)
  out <- ie_verdicts(y, uf, length(y), TRUE, call)
  if (identical(y, x) && !inherits(x, "AsIs")) out else diagnosis_of(x, out)
}

# Bases of one state: its prefix, then digits drawn uniformly.
draw_ie <- function(state) {
  row <- ie_states[ie_states$uf == state, ]
  function(n, tipo) {
    rest <- row$base - nchar(row$prefix)
    head <- if (nzchar(row$prefix)) as.numeric(row$prefix) * 10^rest else 0
    head + (sample.int(10^rest, n, replace = TRUE) - 1)
  }
}
