# Hostile input: whatever R can hand them, the R functions and the native
# routines answer as documented or stop with an R error; they never crash and
# never read or write outside their memory (tools/memcheck.sh runs this file
# under AddressSanitizer, UndefinedBehaviorSanitizer and valgrind).
#
# The values are random. QUINTAREL_HOSTILE_N sets how many of each form are
# drawn per kind (default 150) and QUINTAREL_HOSTILE_SEED the seed, so a long
# run is, from the package root:
#   QUINTAREL_HOSTILE_N=20000 QUINTAREL_HOSTILE_SEED=$RANDOM \
#     Rscript -e 'testthat::test_file("tests/testthat/test-hostil.R",
#                                     package = "quintarel", load_package = "installed")'

hostil_n <- function() {
  n <- suppressWarnings(as.integer(Sys.getenv("QUINTAREL_HOSTILE_N", "150")))
  if (is.na(n) || n < 1L) 150L else n
}
hostil_seed <- function() {
  seed <- suppressWarnings(as.integer(Sys.getenv("QUINTAREL_HOSTILE_SEED", "5")))
  if (is.na(seed)) 5L else seed
}

kinds <- data.frame(
  tipo = c("cpf", "cnpj", "pis", "cei", "cns"),
  size = c(11L, 14L, 11L, 12L, 15L),
  base = c(9L, 12L, 10L, 11L, 11L)
)

# Models of the documented behaviour: the values are the ASCII digits and
# letters, read byte by byte; a text that holds a mask character, and a text
# in a known encoding that holds a letter or a number outside ASCII, is no
# document.

alnum_bytes <- as.raw(c(0x30:0x39, 0x41:0x5a, 0x61:0x7a))
digit_bytes <- as.raw(0x30:0x39)

# What the routines read of a text: its ASCII digits and letters, letters in
# upper case; NA stays NA.
readable <- function(x) {
  vapply(x, function(s) {
    if (is.na(s)) return(NA_character_)
    b <- charToRaw(s)
    toupper(rawToChar(b[b %in% alnum_bytes]))
  }, "", USE.NAMES = FALSE)
}

ascii_digits <- function(x) {
  vapply(x, function(s) {
    if (is.na(s)) return(NA_character_)
    b <- charToRaw(s)
    rawToChar(b[b %in% digit_bytes])
  }, "", USE.NAMES = FALSE)
}

has_ascii_letter <- function(x) {
  vapply(x, function(s) !is.na(s) && any(charToRaw(s) %in% alnum_bytes[-(1:10)]), TRUE,
         USE.NAMES = FALSE)
}

# tolower() of the ASCII letters only, byte by byte: what the routines do
# with a kind name, and safe on invalid text.
ascii_tolower <- function(s) {
  if (is.na(s)) return(NA_character_)
  b <- charToRaw(s)
  upper <- b >= as.raw(0x41) & b <= as.raw(0x5a)
  b[upper] <- as.raw(as.integer(b[upper]) + 32L)
  rawToChar(b)
}

all_same <- function(s) !is.na(s) & grepl("^(.)\\1*$", s)

# TRUE for a text that holds a byte from 0x80 up that is no separator: in a
# text read in a known encoding (UTF-8 when marked so or unmarked in a
# UTF-8 session, latin1 when marked latin1), a character outside the
# Unicode categories Zs and Pd, the minus sign and the full-width full stop,
# solidus and comma; in a text marked "bytes" or not valid in its encoding,
# any such byte. The classes are PCRE's, not the package's table.
foreign_text <- function(x) {
  vapply(x, function(s) {
    if (is.na(s) || !any(charToRaw(s) >= as.raw(0x80))) return(FALSE)
    u <- as_known_utf8(s)
    is.na(u) ||
      grepl("(?![\\x{00}-\\x{7f}\\x{2212}\\x{ff0c}\\x{ff0e}\\x{ff0f}])[^\\p{Zs}\\p{Pd}]", u,
            perl = TRUE)
  }, NA, USE.NAMES = FALSE)
}

# A text with bytes from 0x80 up, as UTF-8, when it is in a known encoding;
# NA otherwise.
as_known_utf8 <- function(s) {
  if (is.na(s) || !any(charToRaw(s) >= as.raw(0x80))) return(NA_character_)
  enc <- Encoding(s)
  if (enc == "latin1") return(iconv(s, "latin1", "UTF-8"))
  known <- enc == "UTF-8" || (enc == "unknown" && l10n_info()[["UTF-8"]])
  if (!known || !validUTF8(s)) return(NA_character_)
  Encoding(s) <- "UTF-8"
  s
}

# TRUE for a text that holds a mask character, the byte of * or # in any
# encoding (outside ASCII a look-alike is a foreign character).
masked_text <- function(x) {
  vapply(x, function(s) !is.na(s) && any(charToRaw(s) %in% charToRaw("*#")), NA,
         USE.NAMES = FALSE)
}

left_pad <- function(s, width) {
  ifelse(nchar(s) < width, paste0(strrep("0", pmax(width - nchar(s), 0L)), s), s)
}

# Validation of text, as far as it can be told without the check digits:
# which values are rejected before any check (status 3), and that any other
# value is judged as its readable part `r` written with leading zeros.
expect_validation_model <- function(x, r, kind) {
  got <- doc_diagnosticar(x, kind$tipo)
  expect_s3_class(got, "data.frame")
  expect_identical(names(got), c("dado", "resultado", "erros"))
  expect_identical(nrow(got), length(x))
  expect_identical(got$dado, x)
  expect_type(got$resultado, "logical")
  expect_type(got$erros, "integer")
  expect_false(anyNA(got$erros))
  expect_true(all(got$erros %in% 0:3))
  expect_identical(got$resultado, got$erros == 0L)
  expect_identical(doc_validar(x, kind$tipo), got$resultado)

  n <- nchar(r)
  rejected <- is.na(r) | n < 2L | n > kind$size | all_same(r) | foreign_text(x) |
    masked_text(x) | (kind$tipo != "cnpj" & grepl("[A-Z]", r)) |
    (kind$tipo == "cnpj" & grepl("[A-Z]", substr(left_pad(r, kind$size), 13L, 14L))) |
    (kind$tipo == "cns" & !substr(left_pad(r, kind$size), 1L, 1L) %in% c(1, 2, 7, 8, 9))
  expect_identical(got$erros[rejected], rep(3L, sum(rejected)))
  expect_true(all(got$erros[!rejected] %in% 0:2))
  checked <- which(!rejected)
  expect_identical(got$erros[checked],
                   doc_diagnosticar(left_pad(r[checked], kind$size), kind$tipo)$erros)
  invisible(got)
}

# A completed document: NA where the base cannot be one (no value, more
# values than the kind, a letter outside a CNPJ, a letter or digit outside
# ASCII, a mask character), otherwise the base read in exactly the kind's base length followed
# by check digits that validate (a document whose values are all equal is
# rejected as such).
expect_completion_of_text <- function(x, r, kind) {
  got <- doc_completar(x, kind$tipo)
  expect_type(got, "character")
  expect_length(got, length(x))
  base <- substr(left_pad(r, kind$base), 1L, kind$base)
  impossible <- is.na(r) | nchar(r) == 0L | nchar(r) > kind$size | foreign_text(x) |
    masked_text(x) |
    (kind$tipo != "cnpj" & grepl("[A-Z]", r)) |
    (kind$tipo == "cns" & !substr(base, 1L, 1L) %in% c("1", "2"))
  expect_identical(is.na(got), impossible)
  done <- got[!impossible]
  alphabet <- if (kind$tipo == "cnpj") "^[0-9A-Z]{12}[0-9]{2}$" else
    sprintf("^[0-9]{%d}$", kind$size)
  expect_true(all(grepl(alphabet, done)))
  expect_identical(substr(done, 1L, kind$base), base[!impossible])
  status <- doc_diagnosticar(done, kind$tipo)$erros
  expect_true(all(status == 0L | (status == 3L & all_same(done))))
  invisible(got)
}

# Text to integer64: the ASCII digits as a number; NA when there is no
# digit, a letter (also outside ASCII), or more than 64 bits hold.
expect_conversion_of_text <- function(x) {
  got <- doc_integer64(x)
  expect_s3_class(got, "integer64")
  expect_length(got, length(x))
  expect_null(names(got))
  d <- sub("^0+(?=.)", "", ascii_digits(x), perl = TRUE)
  missing <- is.na(x) | d == "" | has_ascii_letter(x) | foreign_text(x) | masked_text(x) |
    nchar(d) > 19L |
    (nchar(d) == 19L & d > "9223372036854775807")
  expect_identical(is.na(got), missing)
  expect_identical(as.character(got[!missing]), d[!missing])
}

random_bytes <- function(n, max_length) {
  # Mostly short values around the kinds' sizes, some long ones, and a few
  # up to the longest; the bytes come from all 255 non-NUL values or from an
  # alphabet of digits, letters and separators that often makes a document.
  lengths <- sample(c(0:40, 41:300, max_length), n, replace = TRUE,
                    prob = c(rep(20, 41), rep(1, 260), 2))
  lengths[sample.int(n, min(n, 3L))] <- sample.int(max_length, min(n, 3L))
  docish <- as.integer(charToRaw("0123456789012345678901234567890123456789aZ.-/ "))
  vapply(lengths, function(len) {
    pool <- if (runif(1) < 0.5) 1:255 else docish
    b <- as.raw(pool[sample.int(length(pool), len, replace = TRUE)])
    s <- rawToChar(b)
    Encoding(s) <- sample(c("unknown", "latin1", "UTF-8"), 1L)
    s
  }, "")
}

# Valid documents with characters that carry no value between their
# characters: ASCII punctuation and control characters (not the asterisk
# or the number sign, which mask digits), and the separators outside ASCII
# in the text's encoding (none in a text marked "bytes").
noise_utf8 <- intToUtf8(c(0xa0, 0x1680, 0x2000:0x200a, 0x202f, 0x205f, 0x3000, 0x2010:0x2015,
                          0x2212, 0x2e3a, 0xfe58, 0xff0c:0xff0f, 0x10ead), multiple = TRUE)
noise_latin1 <- 0xa0
noisy_valid <- function(n, kind) {
  bases <- vapply(seq_len(n), function(i) {
    pool <- if (kind$tipo == "cnpj") c(0:9, LETTERS) else 0:9
    paste(sample(pool, kind$base, replace = TRUE), collapse = "")
  }, "")
  if (kind$tipo == "cns") substr(bases, 1L, 1L) <- sample(c("1", "2"), n, replace = TRUE)
  docs <- doc_completar(bases, kind$tipo)
  docs <- docs[!all_same(docs)]
  ascii_noise <- setdiff(1:127, c(as.integer(alnum_bytes), 0x23L, 0x2aL))
  vapply(docs, function(d) {
    chars <- strsplit(if (runif(1) < 0.5) tolower(d) else d, "")[[1]]
    enc <- sample(c("bytes", "latin1", "UTF-8"), 1L)
    noise <- function() {
      k <- sample(0:3, 1L)
      if (enc == "UTF-8") {
        pieces <- c(sample(noise_utf8, k, replace = TRUE),
                    rawToChar(as.raw(sample(ascii_noise, 1))))
        return(charToRaw(paste(sample(pieces, k), collapse = "")))
      }
      high <- if (enc == "latin1") noise_latin1 else integer()
      as.raw(sample(c(ascii_noise, high), k, replace = TRUE))
    }
    s <- rawToChar(unlist(lapply(chars, function(ch) c(noise(), charToRaw(ch)))))
    Encoding(s) <- enc
    s
  }, "", USE.NAMES = FALSE)
}

power_of_ten64 <- function(k) bit64::as.integer64(paste0("1", strrep("0", k)))

bits_to_double <- function(bytes) readBin(as.raw(bytes), "double", length(bytes) %/% 8L)

# One double per column of bytes, the least significant byte first.
doubles_from_bytes <- function(...) bits_to_double(c(rbind(...)))

hostile_doubles <- function(n) {
  random_bits <- bits_to_double(sample(0:255, 8L * n, replace = TRUE))
  any_byte <- function() matrix(sample(0:255, 6L * n, TRUE), 6L)
  # NaN: every exponent bit set, any fraction (quiet or signalling), either sign.
  nan_payloads <- doubles_from_bytes(any_byte(), sample(0xf0:0xff, n, TRUE),
                                     sample(c(0x7f, 0xff), n, TRUE))
  subnormals <- doubles_from_bytes(any_byte(), sample(0x00:0x0f, n, TRUE),
                                   sample(c(0x00, 0x80), n, TRUE))
  k <- 0:18
  near_powers <- c(10^k - 1, 10^k, 10^k + 1, 10^k - 0.5, 10^k * (1 + 2^-52), 10^k * (1 - 2^-53))
  specials <- c(NA, NaN, Inf, -Inf, 0, -0, 5e-324, .Machine$double.xmin, .Machine$double.xmax,
                2^63, 2^63 * (1 - 2^-53), 2^63 * (1 + 2^-52), -2^63, 2^53, 2^53 + 2, 2^31, -1,
                0.5, 11144477735.5)
  documents <- floor(runif(n) * 10^sample(2:15, n, TRUE))
  c(random_bits, nan_payloads, subnormals, near_powers, -near_powers, specials, documents)
}

hostile_integer64 <- function(n) {
  random_bits <- bits_to_double(sample(0:255, 8L * n, replace = TRUE))
  small <- doubles_from_bytes(matrix(sample(0:255, 6L * n, TRUE), 6L), 0, 0)
  p <- power_of_ten64(0:18)
  edges <- c(p - 1L, p, p + 1L, -p, bit64::as.integer64(c("9223372036854775807", "-1", "0")),
             bit64::NA_integer64_)
  minimum <- bits_to_double(c(0, 0, 0, 0, 0, 0, 0, 0x80))  # what bit64 calls NA
  structure(c(random_bits, small, unclass(edges), minimum), class = "integer64")
}

test_that("random bytes: every kind validates, completes and converts as documented", {
  set.seed(hostil_seed())
  x <- c(random_bytes(5L * hostil_n(), 1e5), NA, "", "NA", strrep("1", 1e5),
         strrep("\xff", 1e5))
  r <- readable(x)
  for (i in seq_len(nrow(kinds))) {
    expect_validation_model(x, r, kinds[i, ])
    expect_completion_of_text(x, r, kinds[i, ])
  }
  expect_conversion_of_text(x)
})

test_that("bytes without a value are skipped wherever they are", {
  set.seed(hostil_seed())
  for (i in seq_len(nrow(kinds))) {
    kind <- kinds[i, ]
    x <- noisy_valid(hostil_n(), kind)
    expect_true(all(doc_validar(x, kind$tipo)))
    expect_identical(doc_completar(x, kind$tipo),
                     doc_completar(substr(readable(x), 1L, kind$base), kind$tipo))
  }
})

test_that("a factor is read by its labels, whatever their bytes", {
  set.seed(hostil_seed())
  labels <- c(random_bytes(hostil_n(), 1e4), noisy_valid(20L, kinds[1, ]))
  labels <- labels[!duplicated(lapply(labels, charToRaw))]
  codes <- sample(c(seq_along(labels), NA), 3L * length(labels), replace = TRUE)
  f <- structure(codes, levels = labels, class = "factor")
  text <- labels[codes]
  for (tipo in kinds$tipo) {
    got <- doc_diagnosticar(f, tipo)
    expect_identical(got$dado, f)
    expect_identical(got[c("resultado", "erros")],
                     doc_diagnosticar(text, tipo)[c("resultado", "erros")])
    expect_identical(doc_completar(f, tipo), doc_completar(text, tipo))
  }
  expect_identical(doc_integer64(f), doc_integer64(text))
  ordered_f <- structure(codes, levels = labels, class = c("ordered", "factor"))
  expect_identical(doc_validar(ordered_f, "cnpj"), doc_validar(text, "cnpj"))
})

test_that("impossible factor codes and levels are missing values to the routines", {
  bad_codes <- structure(c(0L, -1L, 3L, NA, 1L, .Machine$integer.max),
                         levels = c("11144477735", "x"), class = "factor")
  expect_identical(doc_diagnosticar(bad_codes)$erros, c(3L, 3L, 3L, 3L, 0L, 3L))
  # Not what factor() makes, but what a .Call can be handed: levels that are
  # not text, no levels.
  odd <- list(
    structure(c(1L, 1L), levels = 11144477735, class = "factor"),
    structure(c(1L, 1L), class = "factor")
  )
  for (f in odd) {
    expect_identical(quintarel:::valida_ra(f, "cpf", FALSE), rep(FALSE, length(f)))
  }
})

test_that("doubles of every bit pattern validate and complete as their digits", {
  set.seed(hostil_seed())
  x <- hostile_doubles(hostil_n())
  for (i in seq_len(nrow(kinds))) {
    kind <- kinds[i, ]
    got <- doc_diagnosticar(x, kind$tipo)
    expect_true(all(got$erros %in% 0:3))
    expect_identical(got$resultado, got$erros == 0L)
    number <- !is.na(x) & is.finite(x) & x >= 0 & x == floor(x)
    fits <- number & x < 10^kind$size
    expect_identical(got$erros[!fits], rep(3L, sum(!fits)))
    as_text <- left_pad(sprintf("%.0f", abs(x[fits])), kind$size)
    expect_identical(got$erros[fits], doc_diagnosticar(as_text, kind$tipo)$erros)

    done <- doc_completar(x, kind$tipo)
    expect_type(done, "double")
    expect_length(done, length(x))
    # A missing value, whatever its NaN payload, comes back as R's NA.
    nan <- is.na(x)
    expect_identical(writeBin(done[nan], raw()), writeBin(rep(NA_real_, sum(nan)), raw()))
    base <- number & x < 10^kind$base
    expect_true(all(is.na(done[!nan & !base])))
    from_text <- doc_completar(sprintf("%.0f", abs(x[base])), kind$tipo)
    expect_identical(done[base], as.numeric(from_text))
  }
  # A number is read as a document number: a negative, fractional or
  # non-finite one, or one of 2^63 or more, is missing, and nothing warns.
  number <- !is.na(x) & is.finite(x) & x >= 0 & x == floor(x) & x < 2^63
  got <- expect_silent(doc_integer64(x))
  expect_identical(is.na(got), !number)
  expect_identical(got[number], bit64::as.integer64(x[number]))
})

test_that("integer64 values of every bit pattern validate, complete and convert as their digits", {
  set.seed(hostil_seed())
  x <- hostile_integer64(hostil_n())
  text <- as.character(x)
  for (i in seq_len(nrow(kinds))) {
    kind <- kinds[i, ]
    got <- doc_diagnosticar(x, kind$tipo)
    expect_identical(got$dado, x)
    expect_true(all(got$erros %in% 0:3))
    expect_identical(got$resultado, got$erros == 0L)
    fits <- !is.na(x) & x >= 0L & x < power_of_ten64(kind$size)
    expect_identical(got$erros[!fits], rep(3L, sum(!fits)))
    expect_identical(got$erros[fits],
                     doc_diagnosticar(left_pad(text[fits], kind$size), kind$tipo)$erros)

    done <- doc_completar(x, kind$tipo)
    expect_s3_class(done, "integer64")
    expect_length(done, length(x))
    base <- !is.na(x) & x >= 0L & x < power_of_ten64(kind$base)
    expect_true(all(is.na(done[!base])))
    expect_identical(as.character(done[base]),
                     sub("^0+(?=.)", "", doc_completar(text[base], kind$tipo), perl = TRUE))
  }
  negative <- !is.na(x) & x < 0L
  expected <- x
  expected[negative] <- NA
  expect_identical(doc_integer64(x), expected)
})

test_that("integers, all-missing logicals and empty vectors of each form", {
  x <- c(NA, 0L, 1L, -1L, .Machine$integer.max, -.Machine$integer.max, 111444777L, 12345678L)
  empty <- list(character(0), factor(character(0)), double(0), integer(0),
                bit64::integer64(0), logical(0))
  for (tipo in kinds$tipo) {
    expect_identical(doc_diagnosticar(x, tipo)$erros, doc_diagnosticar(as.double(x), tipo)$erros)
    expect_identical(doc_completar(x, tipo), doc_completar(as.double(x), tipo))
    expect_identical(doc_diagnosticar(c(NA, NA), tipo)$erros, c(3L, 3L))
    expect_identical(doc_completar(c(NA, NA), tipo), c(NA_character_, NA_character_))
    for (e in empty) {
      expect_identical(doc_validar(e, tipo), logical(0))
      expect_identical(nrow(doc_diagnosticar(e, tipo)), 0L)
      expect_length(doc_completar(e, tipo), 0L)
    }
  }
  expect_identical(doc_integer64(c(NA, NA)), bit64::as.integer64(c(NA, NA)))
})

test_that("names and other attributes on x", {
  set.seed(hostil_seed())
  x <- c(noisy_valid(4L, kinds[1, ]), random_bytes(4L, 50L))
  odd_names <- c("a", "a", NA, "", "\xff\xfe", strrep("n", 1e4), "caf\xe9", "z")
  named <- structure(x, names = odd_names, extra = list(1, "a"))
  got <- doc_validar(named)
  expect_identical(attributes(got), list(names = odd_names))
  expect_identical(unname(got), doc_validar(x))
  expect_identical(names(doc_completar(named)), odd_names)
  expect_identical(as.vector(doc_completar(named)), doc_completar(x))
  expect_identical(doc_diagnosticar(named)$erros, doc_diagnosticar(x)$erros)
  expect_identical(attributes(doc_integer64(named)),
                   list(class = "integer64", names = odd_names))

  numbers <- structure(c(11144477735, 1, NA, 12345678909), names = c("a", NA, "", "a"), foo = 1)
  expect_identical(names(doc_validar(numbers)), names(numbers))
  expect_identical(names(doc_completar(numbers)), names(numbers))
  ints <- structure(c(111444777L, NA), names = c("x", "y"), foo = "bar")
  expect_identical(doc_completar(ints), c(x = 11144477735, y = NA))
})

test_that("a matrix or a classed vector gets one row and one `dado` per element", {
  x <- c("11144477735", "11144477736", "1", NA, "11144477735", "0")
  shapes <- list(
    matrix(x, 2L, 3L, dimnames = list(c("a", "b"), NULL)),
    array(x, c(1L, 3L, 2L)),
    structure(x, class = "documentos"),
    structure(c(11144477735, 1), class = c("integer64", "documentos"))
  )
  for (s in shapes) {
    got <- doc_diagnosticar(s)
    expect_identical(names(got), c("dado", "resultado", "erros"))
    expect_identical(nrow(got), length(s))
    expect_identical(got$resultado, doc_validar(s))
    elements <- s
    dim(elements) <- NULL
    expect_identical(got$dado, elements)
  }
})

test_that("vectors R keeps in compact form read like ordinary ones", {
  # Text made from integers and sequences of doubles are ALTREP objects,
  # expanded only when their data are asked for.
  text <- as.character(111444770:111444779)
  numbers <- (2^31):(2^31 + 9)
  for (tipo in kinds$tipo) {
    expect_identical(doc_diagnosticar(text, tipo)$erros,
                     doc_diagnosticar(paste0(text, ""), tipo)$erros)
    expect_identical(doc_completar(text, tipo), doc_completar(paste0(text, ""), tipo))
    expect_identical(doc_diagnosticar(numbers, tipo)$erros,
                     doc_diagnosticar(numbers + 0, tipo)$erros)
    expect_identical(doc_completar(numbers, tipo), doc_completar(numbers + 0, tipo))
    in_place <- as.character(111444770:111444779)
    quintarel:::generate_digit(in_place, tipo)
    expect_identical(in_place, doc_completar(text, tipo))
  }
  expect_identical(doc_integer64(text), doc_integer64(paste0(text, "")))
})

native_inputs <- function() {
  set.seed(hostil_seed())
  list(
    text = c(random_bytes(40L, 2000L), NA, "11144477735"),
    double = hostile_doubles(20L),
    integer64 = hostile_integer64(20L),
    factor = structure(c(1L, 2L, NA, 2L), levels = c("11144477735", "\xff1"), class = "factor")
  )
}

test_that("the native routines agree with the R functions on every form", {
  for (x in native_inputs()) {
    for (tipo in kinds$tipo) {
      expect_identical(quintarel:::valida_ra(x, tipo, FALSE), doc_validar(x, tipo))
      df <- quintarel:::valida_ra(x, tipo, TRUE)
      expect_identical(df$dado, x)
      expect_identical(df$erros, doc_diagnosticar(x, tipo)$erros)
      if (!is.factor(x)) {
        y <- x[]  # the routine completes in place
        expect_null(quintarel:::generate_digit(y, tipo))
        expect_identical(y, doc_completar(x, tipo))
      }
    }
    # Text is converted by the routine itself; numbers go to bit64 as they
    # are, and doc_integer64() reads them as document numbers first.
    if (is.character(x)) {
      expect_identical(quintarel:::converter_ra_(x), doc_integer64(x))
    } else if (!is.factor(x)) {
      expect_identical(suppressWarnings(quintarel:::converter_ra_(x)),
                       suppressWarnings(bit64::as.integer64(x)))
    }
  }
})

# Every R type, as x, tipo or retorna_df. A language object is evaluated
# when handed on to as.data.frame() or as.integer64(), so the ones here are
# harmless.
every_type <- list(
  NULL, NA, c(TRUE, FALSE), logical(0), 1L, integer(0), 2.5, double(0), 1i, as.raw(1:3),
  "cpf", character(0), list(1, "a"), list(), new.env(), function(x) x, sum, quote(pi),
  quote(identity(1)), pairlist(1, 2), expression(1), methods::getClass("numeric"),
  bit64::as.integer64(1:2), factor("a"), data.frame(a = 1:2)
)

test_that("x of every R type: a result for each element or an R error", {
  for (x in every_type) {
    v <- quintarel:::valida_ra(x, "cpf", FALSE)
    expect_type(v, "logical")
    expect_length(v, length(x))
    df <- tryCatch(quintarel:::valida_ra(x, "cpf", TRUE), error = function(e) e)
    expect_true(inherits(df, "error") || is.data.frame(df))
    # Only character and double vectors are completed, in place: the others
    # are handed over as they are and must come back untouched.
    if (typeof(x) %in% c("character", "double")) {
      expect_null(quintarel:::generate_digit(x[], "cpf"))
    } else {
      before <- x
      expect_null(quintarel:::generate_digit(x, "cpf"))
      expect_identical(x, before)
    }
    conv <- tryCatch(quintarel:::converter_ra_(x), error = function(e) e)
    expect_true(inherits(conv, "error") || inherits(conv, "integer64"))
    r <- tryCatch(doc_validar(x), error = function(e) e)
    expect_true(is.logical(r) || inherits(r, "quintarel_error_x"))
  }
})

# The routines read the first name of `tipo`, in any case, a name of no kind
# meaning CPF, and refuse what is no text; the R functions take one name of
# a kind and refuse anything else.
expect_tipo_read_as_documented <- function(tipo, x, by_kind) {
  if (is.character(tipo) && length(tipo) >= 1L) {
    kind <- ascii_tolower(tipo[1])
    if (is.na(kind) || !kind %in% kinds$tipo) kind <- "cpf"
    expect_identical(quintarel:::valida_ra(x, tipo, TRUE), by_kind[[kind]]$valid)
    y <- x[]
    quintarel:::generate_digit(y, tipo)
    expect_identical(y, by_kind[[kind]]$done)
  } else {
    expect_error(quintarel:::valida_ra(x, tipo, FALSE))
    expect_error(quintarel:::generate_digit(x[], tipo))
  }
  kind <- if (is.character(tipo) && length(tipo) == 1L) ascii_tolower(tipo)
  if (!is.null(kind) && kind %in% kinds$tipo) {
    expect_identical(doc_validar(x, tipo), by_kind[[kind]]$valid$resultado)
  } else {
    expect_error(doc_validar(x, tipo), class = "quintarel_error_tipo")
    expect_error(doc_completar(x, tipo), class = "quintarel_error_tipo")
  }
}

test_that("tipo of every R type and length", {
  x <- c("11144477735", "11.222.333/0001-81", "12030405061", "111222333443",
         "100000010000018", "A1B2C3D4000193", NA, "1", "123456789", "10000001000")
  by_kind <- lapply(stats::setNames(kinds$tipo, kinds$tipo), function(kind) {
    y <- x[]
    quintarel:::generate_digit(y, kind)
    list(valid = quintarel:::valida_ra(x, kind, TRUE), done = y)
  })
  latin1 <- "cnpj\xe9"
  Encoding(latin1) <- "latin1"
  names <- list(NA_character_, "", " cpf", "cnpj ", strrep("cnpj", 1e5), "cnpj\xe9", latin1,
                "c\xc3\xa7", "\xff", "pis/pasep", "CPF\n", "CnPj", "PIS", "cEi", "CNS",
                c("cnpj", "cpf"), c("CNS", NA), c(NA, "cnpj"))
  for (tipo in c(every_type, names)) expect_tipo_read_as_documented(tipo, x, by_kind)
})

test_that("retorna_df of every R type and length", {
  x <- c("11144477735", "1", NA)
  logical_result <- quintarel:::valida_ra(x, "cpf", FALSE)
  df_result <- quintarel:::valida_ra(x, "cpf", TRUE)
  for (flag in c(every_type, list(c(NA, TRUE), c(FALSE, TRUE), c(TRUE, NA), rep(TRUE, 1e5)))) {
    if (is.logical(flag) && length(flag) >= 1L) {
      expected <- if (isTRUE(flag[1])) df_result else logical_result
      expect_identical(quintarel:::valida_ra(x, "cpf", flag), expected)
    } else {
      expect_error(quintarel:::valida_ra(x, "cpf", flag))
    }
  }
})
