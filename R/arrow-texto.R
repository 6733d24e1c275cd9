# Text answers of Arrow input, written as Arrow string arrays. Every answer
# of a kind has one width (the kind's size, or its mask), so an answer is
# held as a block: `valid`, one logical per element, and `bytes`, a raw
# matrix of `width` rows with one column per valid element. Numbers from
# the routines are written into blocks a group of four digits at a time;
# only texts the routines cannot reduce to a number (letters, a value
# count they do not report) are read from the array's bytes, and only
# texts outside ASCII become R strings, one each, for the reading rule's
# tables. A block becomes an array without one R string: its bytes are the
# data buffer, its offsets step by the width.

# Elements answered at a time.
text_chunk <- 2^20

text_block <- function(valid, bytes, width) {
  dim(bytes) <- c(width, sum(valid))
  list(valid = valid, bytes = bytes, width = width)
}

empty_block <- function(n, width) text_block(logical(n), raw(0), width)

# Blocks of one width, one after the other.
blocks_joined <- function(blocks, width) {
  if (length(blocks) == 1L) {
    return(blocks[[1L]])
  }
  valid <- unlist(lapply(blocks, `[[`, "valid"), use.names = FALSE)
  if (is.null(valid)) valid <- logical(0)
  text_block(valid, unlist(lapply(blocks, function(b) as.vector(b$bytes)), use.names = FALSE) %||%
               raw(0), width)
}

`%||%` <- function(a, b) if (is.null(a)) b else a

# A block with only the elements where `keep` is TRUE left valid.
block_kept <- function(b, keep) {
  text_block(b$valid & keep, b$bytes[, keep[b$valid], drop = FALSE], b$width)
}

# Elements `at` (positions from 1) of a block.
block_at <- function(b, at) {
  valid <- b$valid[at]
  valid[is.na(valid)] <- FALSE
  column <- cumsum(b$valid)[at[valid]]
  text_block(valid, b$bytes[, column, drop = FALSE], b$width)
}

# The block of `n` elements made of the blocks of disjoint positions:
# `parts` is a list of list(at, block).
blocks_placed <- function(n, width, parts) {
  valid <- logical(n)
  for (p in parts) valid[p$at] <- p$block$valid
  bytes <- matrix(as.raw(0L), width, sum(valid))
  rank <- cumsum(valid)
  for (p in parts) {
    if (any(p$block$valid)) bytes[, rank[p$at[p$block$valid]]] <- p$block$bytes
  }
  text_block(valid, bytes, width)
}

# A block as a nanoarrow string array; large_string when its data does not
# fit 32-bit offsets.
block_array <- function(b, large = block_is_large(b)) {
  n <- length(b$valid)
  steps <- b$valid * b$width
  offsets <- if (large) {
    bit64::as.integer64(c(0, cumsum(as.double(steps))))
  } else {
    c(0L, cumsum(as.integer(steps)))
  }
  array <- nanoarrow::nanoarrow_array_init(
    if (large) nanoarrow::na_large_string() else nanoarrow::na_string()
  )
  bytes <- b$bytes
  dim(bytes) <- NULL
  nanoarrow::nanoarrow_array_modify(array, list(
    length = n, null_count = sum(!b$valid),
    buffers = list(validity_buffer(b$valid), nanoarrow::as_nanoarrow_buffer(offsets),
                   nanoarrow::as_nanoarrow_buffer(bytes))
  ), validate = FALSE)
}

block_is_large <- function(b) as.double(sum(b$valid)) * b$width > .Machine$integer.max

# A validity bitmap, least significant bit first; NULL when nothing is missing.
validity_buffer <- function(valid) {
  if (all(valid)) {
    return(NULL)
  }
  bits <- c(valid, logical((8L - length(valid) %% 8L) %% 8L))
  nanoarrow::as_nanoarrow_buffer(packBits(bits, "raw"))
}

# The ten thousand groups of four digits, one per column: a number's digits
# are gathered four at a time instead of one division per digit.
digit_groups <- matrix(charToRaw(paste(sprintf("%04d", 0:9999), collapse = "")), nrow = 4L)

# The `size` digits of whole numbers below 10^size, at most 15 (doubles,
# exact), one column each. Split once into the eight low digits and the
# rest, the groups are integer arithmetic.
number_digits <- function(v, size) {
  high <- v %/% 1e8
  low <- as.integer(v - high * 1e8)
  high <- as.integer(high)
  groups <- list(low %% 10000L, low %/% 10000L, high %% 10000L, high %/% 10000L)
  k <- (size + 3L) %/% 4L
  pieces <- vector("list", k)
  for (g in seq_len(k)) {
    index <- groups[[g]] + 1L
    pieces[[k + 1L - g]] <- if (g < k) {
      digit_groups[, index, drop = FALSE]
    } else {
      digit_groups[(4L * k - size + 1L):4L, index, drop = FALSE]
    }
  }
  if (k == 1L) pieces[[1L]] else do.call(rbind, pieces)
}

# The status of every value of an array, as doc_diagnosticar() gives it.
statuses <- function(array, kind) {
  valida_ra(nanoarrow::as_nanoarrow_vctr(array), kind, TRUE)$erros
}

# The canonical block of integer64 numbers: NA, and numbers of more digits
# than the kind, are missing.
numbers_block <- function(n64, size) {
  # As doubles: every number of at most 15 digits is exact in one, and a
  # larger one compares as larger all the same, so bit64's warning that it
  # is not exact says nothing here. Subsetting the doubles costs a fraction
  # of subsetting the integer64 vector.
  v <- suppressWarnings(as.double(n64))
  valid <- !is.na(v) & v < 10^size
  text_block(valid, number_digits(v[valid], size), size)
}

# The bytes of a string array: the data, and each element's start (from 0)
# and length in it, and its validity. A string view's inline texts are read
# in its view buffer, the others in its variadic buffers after it.
string_bytes <- function(array, format) {
  n <- array$length
  valid <- validity_bits(array, array$offset, n)
  buffers <- array$buffers
  if (format == "vu") {
    views <- as.raw(buffers[[2L]])
    at <- array$offset + seq_len(n)
    fields <- matrix(as.integer(views), nrow = 16L)[, at, drop = FALSE]
    le32 <- function(r) {
      fields[r, ] + fields[r + 1L, ] * 256 + fields[r + 2L, ] * 65536 + fields[r + 3L, ] * 16777216
    }
    len <- le32(1L)
    variadic <- buffers[-c(1L, 2L, length(buffers))]
    sizes <- vapply(variadic, function(b) as.double(length(as.raw(b))), 0)
    before <- length(views) + c(0, cumsum(sizes))
    start <- ifelse(len <= 12, (at - 1) * 16 + 4, before[le32(9L) + 1] + le32(13L))
    data <- c(views, unlist(lapply(variadic, as.raw), use.names = FALSE))
    return(list(data = data, start = start, len = as.integer(len), valid = valid))
  }
  ends <- as.double(nanoarrow::convert_buffer(buffers[[2L]]))[array$offset + seq_len(n + 1L)]
  start <- ends[-(n + 1L)]
  list(data = as.raw(buffers[[3L]]), start = start, len = as.integer(ends[-1L] - start),
       valid = valid)
}

# What each byte is to the reading rule: 0 a separator (NUL included),
# 1 a digit, 2 a letter, 3 a mask character, 4 a byte outside ASCII. Made
# on each call: the mask characters are read with the package's data.
byte_kinds <- function() {
  k <- integer(256)
  k[48:57 + 1L] <- 1L
  k[c(65:90, 97:122) + 1L] <- 2L
  k[mask_characters + 1L] <- 3L
  k[128:255 + 1L] <- 4L
  k
}
upper_bytes <- as.raw(c(0:96, 65:90, 123:255))

# The canonical block of the elements of a string array read byte by byte,
# as normalize_text() reads R strings: values are ASCII digits and letters,
# upper-cased. Texts outside ASCII that pass every other test are read as
# R strings, one each.
bytes_block <- function(p, size, letters, strict) {
  n <- length(p$len)
  len <- ifelse(p$valid, p$len, 0L)
  bytes <- p$data[sequence(len, from = p$start + 1)]
  kind <- byte_kinds()[as.integer(bytes) + 1L]
  element <- rep.int(seq_len(n), len)
  value <- kind == 1L | kind == 2L
  count <- tabulate(element[value], n)
  ok <- p$valid & count > 0L & count <= size & tabulate(element[kind == 3L], n) == 0L &
    (letters | tabulate(element[kind == 2L], n) == 0L) & (!strict | count >= size)
  high <- ok & tabulate(element[kind == 4L], n) > 0L
  plain <- ok & !high
  keep <- value & plain[element]
  at <- element[keep]
  first <- c(0L, cumsum(count * plain))[at]
  rank <- cumsum(plain)
  out <- rep(as.raw(48L), sum(plain) * size)
  out[(rank[at] - 1) * size + size - count[at] + seq_along(at) - first] <-
    upper_bytes[as.integer(bytes[keep]) + 1L]
  b <- text_block(plain, out, size)
  if (any(high)) {
    b <- blocks_placed(n, size, list(list(at = which(!high), block = block_at(b, which(!high))),
                                     list(at = which(high),
                                          block = strings_block(texts_of(p, which(high)), size,
                                                                letters, strict))))
  }
  if (letters) b <- digits_at_end(b)
  b
}

# A CNPJ has digits where its check digits stand.
digits_at_end <- function(b) {
  if (!any(b$valid)) {
    return(b)
  }
  tail <- as.integer(b$bytes[b$width - 1:0, , drop = FALSE])
  letter <- colSums(matrix(tail > 57L, nrow = 2L)) > 0L
  if (!any(letter)) {
    return(b)
  }
  keep <- rep(TRUE, length(b$valid))
  keep[which(b$valid)[letter]] <- FALSE
  block_kept(b, keep)
}

# Elements `at` of a string array as R strings marked UTF-8, as Arrow text
# is, with the NUL bytes an R string cannot hold left out: to the reading
# rule they are punctuation anyway. They stay marked UTF-8 whatever the
# session's locale: translated to the native encoding of a C locale, a
# superscript two would become the ASCII letters and digits of "<U+00B2>",
# and be read as values.
texts_of <- function(p, at) {
  vapply(at, function(i) {
    s <- p$data[p$start[i] + seq_len(p$len[i])]
    `Encoding<-`(rawToChar(s[s != as.raw(0L)]), "UTF-8")
  }, "")
}

# The canonical block of R strings of the kind.
strings_block <- function(s, size, letters, strict) {
  canonical <- normalize_text(s, size, letters, strict)
  strings_to_block(canonical, size)
}

# Canonical texts (or NA) of one width as a block.
strings_to_block <- function(s, width) {
  valid <- !is.na(s)
  text_block(valid, charToRaw(paste(s[valid], collapse = "")), width)
}

# The schema of the column a text function reads in `array`: a record batch
# of one column is read as that column.
text_column <- function(array) {
  schema <- nanoarrow::infer_nanoarrow_schema(array)
  if (identical(schema$format, "+s")) {
    return(text_column(batch_column(array, 1L)))
  }
  list(array = array, schema = schema)
}

# The block `plain(array, format)` gives for the column of a checked Arrow
# array; a dictionary's values are each answered once, and its indices take
# their value's answer.
column_answer <- function(array, plain) {
  column <- text_column(array)
  array <- column$array
  if (!is.null(column$schema$dictionary)) {
    values <- column_answer(array$dictionary, plain)
    index <- nanoarrow::convert_array(nanoarrow::nanoarrow_array_modify(
      array, list(dictionary = NULL), validate = FALSE
    ), integer())
    return(block_at(values, ifelse(is.na(index), length(values$valid) + 1L, index + 1L)))
  }
  plain(array, column$schema$format)
}

# The canonical block of one checked Arrow array of `tipo`.
canonical_block <- function(array, tipo, estrito) {
  column_answer(array, function(a, format) plain_canonical(a, format, tipo, estrito))
}

plain_canonical <- function(array, format, tipo, estrito) {
  size <- kind_size[[tipo]]
  letters <- kind_letters[[tipo]]
  n <- array$length
  if (format == "n") {
    return(empty_block(n, size))
  }
  numeric <- size <= 15L
  if (format %in% c("u", "U", "vu")) {
    if (!numeric) {
      return(bytes_block(string_bytes(array, format), size, letters, estrito))
    }
    # The routines give each text's number and status: a number with a
    # status other than "no document" has at most the kind's values, all
    # digits, so it is the text's canonical form. The rest are read from
    # their bytes: letters, and numbers of texts the checks turned away.
    n64 <- converter_ra_(array)
    fast <- !is.na(n64) & statuses(array, reading(tipo, estrito)) != 3L
    rest <- !fast & (if (letters) validity_bits(array, array$offset, n) else !is.na(n64))
    if (!any(rest)) {
      if (!all(fast)) n64[!fast] <- NA
      return(numbers_block(n64, size))
    }
    fast_at <- which(fast)
    rest <- which(rest)
    p <- string_bytes(array, format)
    sub <- list(data = p$data, start = p$start[rest], len = p$len[rest], valid = p$valid[rest])
    return(blocks_placed(n, size, list(
      list(at = fast_at, block = numbers_block(n64[fast_at], size)),
      list(at = rest, block = bytes_block(sub, size, letters, estrito))
    )))
  }
  # Numbers: integers and doubles as the routine converts them. A kind too
  # long for a double takes the few numbers there are through R's writing
  # of them.
  if (numeric) {
    return(numbers_block(converter_ra_(array), size))
  }
  s <- if (format %in% c("l", "L")) {
    pad_digits(as.character(converter_ra_(array)), size)
  } else {
    normalize_double(nanoarrow::convert_array(array, double()), size)
  }
  strings_to_block(s, size)
}

# A block written in a mask: the separators are rows of their own, and one
# gather puts every row where the mask has it.
masked_block <- function(b, mask) {
  if (length(mask$separators) == 0L) {
    return(b)
  }
  seps <- charToRaw(paste(mask$separators, collapse = ""))
  width <- b$width + length(seps)
  m <- ncol(b$bytes)
  rows <- rbind(b$bytes, matrix(rep(seps, m), nrow = length(seps)))
  order <- integer(0)
  digit <- 0L
  sep <- b$width
  for (g in seq_along(mask$widths)) {
    order <- c(order, digit + seq_len(mask$widths[[g]]))
    digit <- digit + mask$widths[[g]]
    if (g <= length(mask$separators)) {
      k <- nchar(mask$separators[[g]], type = "bytes")
      order <- c(order, sep + seq_len(k))
      sep <- sep + k
    }
  }
  text_block(b$valid, rows[order, , drop = FALSE], width)
}

# The answer of `column_block` over Arrow input, as Arrow: an array for an
# array or a vctr, a stream of the batches' answers for a stream, each
# batch's answer made as the batch is read and the input released at the
# end. nanoarrow makes streams only over arrays already made, so the answer
# stream holds the answers (their buffers, no R strings) and no input.
# `array_of` makes an array of a block; `schema` is the answers' schema.
arrow_texts <- function(x, call, coluna, column_block, array_of = block_array,
                        schema = function(large) {
                          if (large) nanoarrow::na_large_string() else nanoarrow::na_string()
                        }) {
  x <- arrow_input(x)
  one <- function(a) {
    arrow_call(valida_ra(a, c("cpf", "layout"), FALSE), call)
    sliced_answer(a, function(slice) arrow_call(column_block(slice), call))
  }
  if (inherits(x, "nanoarrow_array_stream")) {
    return(stream_texts(read_batches(x, call, coluna, one), coluna, array_of, schema))
  }
  if (!is.null(coluna)) x <- arrow_column(x, coluna, call)
  if (inherits(x, "nanoarrow_vctr")) {
    # The vctr itself is checked too: its selection may point past its chunks.
    arrow_call(valida_ra(x, c("cpf", "layout"), FALSE), call)
    blocks <- lapply(attr(x, "chunks", exact = TRUE), one)
    if (length(blocks) == 0L) {
      return(array_of(one(nanoarrow::as_nanoarrow_array(character(0))), large = FALSE))
    }
    b <- blocks_joined(blocks, blocks[[1L]]$width)
    if (!is_whole(x)) b <- block_at(b, unclass(x))
    return(array_of(b, large = block_is_large(b)))
  }
  b <- one(x)
  array_of(b, large = block_is_large(b))
}

# The block of a checked array, a slice at a time when it is long: the
# writer's vectors are a few hundred bytes a value, and stay so many only
# for one slice.
sliced_answer <- function(a, answer) {
  n <- a$length
  if (n <= text_chunk) {
    return(answer(a))
  }
  blocks <- lapply(seq(0, n - 1, by = text_chunk), function(from) {
    answer(nanoarrow::nanoarrow_array_modify(
      a, list(offset = a$offset + from, length = min(text_chunk, n - from),
              null_count = if (identical(a$null_count, 0L)) 0L else -1L),
      validate = FALSE
    ))
  })
  blocks_joined(blocks, blocks[[1L]]$width)
}

# The answer stream of the blocks of a stream's batches, `read` as
# read_batches() gives them. Record batches in, record batches out, of one
# column named as the one read: an Arrow IPC file holds record batches only,
# so the answer can be written into one as it comes.
stream_texts <- function(read, coluna, array_of, schema) {
  large <- any(vapply(read$batches, block_is_large, NA))
  arrays <- lapply(read$batches, array_of, large = large)
  out_schema <- schema(large)
  name <- if (!is.null(coluna)) coluna else batch_column_name(read$schema)
  if (!is.null(name) && !identical(out_schema$format, "+s")) {
    arrays <- lapply(arrays, one_column_batch, name = name)
    out_schema <- nanoarrow::na_struct(structure(list(out_schema), names = name))
  }
  nanoarrow::basic_array_stream(arrays, schema = out_schema, validate = FALSE)
}

# The published mask of a block of canonical texts: the kind's usual mask
# with its first and last groups hidden.
published_block <- function(b, tipo) {
  mask <- kind_mask[[tipo]]
  out <- masked_block(b, mask)
  hidden <- c(seq_len(mask$widths[[1L]]),
              out$width + 1L - seq_len(mask$widths[[length(mask$widths)]]))
  out$bytes[hidden, ] <- as.raw(42L)
  out
}

# doc_anonimizar() of one checked array: a valid document, or a text
# written exactly as the published mask, with or without its separators.
plain_published <- function(array, format, tipo, estrito) {
  b <- plain_canonical(array, format, tipo, estrito)
  b <- block_kept(b, valida_ra(array, reading(tipo, estrito), FALSE))
  if (!format %in% c("u", "U", "vu")) {
    return(published_block(b, tipo))
  }
  mask <- kind_mask[[tipo]]
  size <- kind_size[[tipo]]
  p <- without_nul(string_bytes(array, format), !b$valid)
  parts <- list()
  for (separators in c(FALSE, TRUE)) {
    template <- published_template(mask, separators)
    at <- which(p$valid & !b$valid & p$len == length(template))
    if (length(at) == 0L) next
    bytes <- matrix(p$data[sequence(rep(length(template), length(at)), from = p$start[at] + 1)],
                    nrow = length(template))
    codes <- matrix(as.integer(bytes), nrow = length(template))
    digit <- is.na(template)
    fits <- colSums(codes[!digit, , drop = FALSE] != template[!digit]) == 0L &
      colSums(codes[digit, , drop = FALSE] < 48L | codes[digit, , drop = FALSE] > 57L) == 0L
    if (!any(fits)) next
    digits <- bytes[digit, fits, drop = FALSE]
    hidden <- matrix(as.raw(48L), mask$widths[[1L]], sum(fits))
    last <- matrix(as.raw(48L), mask$widths[[length(mask$widths)]], sum(fits))
    parts[[length(parts) + 1L]] <- list(
      at = at[fits], block = text_block(rep(TRUE, sum(fits)), rbind(hidden, digits, last), size)
    )
  }
  if (length(parts)) {
    done <- sort(unlist(lapply(parts, `[[`, "at")))
    rest <- setdiff(seq_along(b$valid), done)
    b <- blocks_placed(length(b$valid), size,
                       c(list(list(at = rest, block = block_at(b, rest))), parts))
  }
  published_block(b, tipo)
}

# The bytes of a published mask, position by position: NA where a kept
# digit stands, the asterisk or the separator elsewhere.
published_template <- function(mask, separators) {
  k <- length(mask$widths)
  out <- integer(0)
  for (g in seq_len(k)) {
    out <- c(out, rep(if (g == 1L || g == k) 42L else NA_integer_, mask$widths[[g]]))
    if (separators && g < k) out <- c(out, as.integer(charToRaw(mask$separators[[g]])))
  }
  out
}

# doc_cnpj_partes() of a block of valid CNPJs: a struct array of its four
# columns.
partes_array <- function(b, large = FALSE) {
  n <- length(b$valid)
  part <- function(rows) {
    block_array(text_block(b$valid, b$bytes[rows, , drop = FALSE], length(rows)), large = FALSE)
  }
  matriz <- rep(NA, n)
  ordem <- matrix(as.integer(b$bytes[9:12, , drop = FALSE]), nrow = 4L)
  matriz[b$valid] <- colSums(ordem != c(48L, 48L, 48L, 49L)) == 0L
  children <- list(basico = part(1:8), ordem = part(9:12), dv = part(13:14),
                   matriz = nanoarrow::as_nanoarrow_array(matriz))
  nanoarrow::nanoarrow_array_modify(nanoarrow::nanoarrow_array_init(partes_schema()),
                                    list(length = n, null_count = 0, children = children),
                                    validate = FALSE)
}

partes_schema <- function(large = FALSE) {
  nanoarrow::na_struct(list(basico = nanoarrow::na_string(), ordem = nanoarrow::na_string(),
                            dv = nanoarrow::na_string(), matriz = nanoarrow::na_bool()))
}

# doc_completar() of one checked array. A numeric base is completed as a
# number: its count of values, read from the bytes, says where a longer
# value is cut. Bases with letters, texts outside ASCII and the kinds too
# long for a number are completed as R strings, one each.
plain_completed <- function(array, format, tipo) {
  size <- kind_size[[tipo]]
  base <- kind_base_size[[tipo]]
  numeric <- size <= 15L
  n <- array$length
  if (format == "n" || (!numeric && !format %in% c("u", "U", "vu"))) {
    return(empty_block(n, size))
  }
  complete_numbers <- function(n64) {
    n64 <- n64[]
    generate_digit(n64, tipo)
    numbers_block(n64, size)
  }
  if (!format %in% c("u", "U", "vu")) {
    return(complete_numbers(converter_ra_(array)))
  }
  parts <- list()
  n64 <- NULL
  if (numeric) {
    # Read strictly, a text that is not turned away has exactly the kind's
    # values: its base is its number without the check digits. A text no
    # longer in bytes than a base has no more values than one, and is its
    # base. The others are read from their bytes.
    n64 <- converter_ra_(array)
    whole <- !is.na(n64) & statuses(array, reading(tipo, TRUE)) != 3L
    p <- string_bytes(array, format)
    short <- !whole & !is.na(n64) & p$len <= base
    at <- which(whole | short)
    cut <- ifelse(whole[at], 10^(size - base), 1)
    parts[[1L]] <- list(at = at, block = complete_numbers(
      bit64::as.integer64(as.double(n64[at]) %/% cut)
    ))
    p$valid <- p$valid & !(whole | short)
  } else {
    p <- string_bytes(array, format)
  }
  r <- byte_reading(p)
  possible <- p$valid & r$count > 0L & r$count <= size & r$masks == 0L &
    (kind_letters[[tipo]] | r$letters == 0L)
  by_number <- possible & numeric & r$letters == 0L & r$high == 0L
  at <- which(by_number)
  if (length(at)) {
    v <- as.double(n64[at])
    cut <- pmax(r$count[at] - base, 0L)
    parts[[length(parts) + 1L]] <- list(
      at = at, block = complete_numbers(bit64::as.integer64(v %/% 10^cut))
    )
  }
  at <- which(possible & !by_number)
  if (length(at)) {
    s <- texts_of(p, at)
    generate_digit(s, tipo)
    parts[[length(parts) + 1L]] <- list(at = at, block = strings_to_block(s, size))
  }
  blocks_placed(n, size, parts)
}

# What the bytes of each element of a string array hold: its count of
# values (ASCII digits and letters), of letters, of mask characters and of
# bytes outside ASCII.
byte_reading <- function(p) {
  n <- length(p$len)
  len <- ifelse(p$valid, p$len, 0L)
  kind <- byte_kinds()[as.integer(p$data[sequence(len, from = p$start + 1)]) + 1L]
  element <- rep.int(seq_len(n), len)
  list(count = tabulate(element[kind == 1L | kind == 2L], n),
       letters = tabulate(element[kind == 2L], n), masks = tabulate(element[kind == 3L], n),
       high = tabulate(element[kind == 4L], n))
}

# A text function's answer to Arrow input. An Inscrição Estadual has the
# mask of its state, one width per state: its answer is made by `r_path`
# over the R values, as R strings, and then written as an array. So is a
# boleto's, whose line is read as its barcode, and a NUP's, whose 17 digits
# the number blocks below (doubles of up to 15 digits) do not hold.
arrow_text_answer <- function(x, tipo, call, coluna, uf, column_block, r_path) {
  if (tipo %in% c("ie", "boleto", "nup")) {
    out <- unname(r_path(arrow_as_vector(x, call, coluna)))
    # A completed number is written as its canonical text, as every other
    # kind's is: as.character() would write 8000000 as "8e+06".
    if (!is.character(out)) out <- normalize(out, tipo, call, uf = uf)
    return(nanoarrow::as_nanoarrow_array(as.character(out)))
  }
  check_no_uf(uf, tipo, call)
  arrow_texts(x, call, coluna, column_block)
}

# The name of the one column of a record batch schema; NULL for any other.
batch_column_name <- function(schema) {
  if (!identical(schema$format, "+s") || length(schema$children) != 1L) {
    return(NULL)
  }
  schema$children[[1L]]$name %||% ""
}

# A record batch of the one column `array`, named `name`.
one_column_batch <- function(array, name) {
  schema <- nanoarrow::na_struct(
    structure(list(nanoarrow::infer_nanoarrow_schema(array)), names = name)
  )
  nanoarrow::nanoarrow_array_modify(
    nanoarrow::nanoarrow_array_init(schema),
    list(length = array$length, null_count = 0, children = structure(list(array), names = name)),
    validate = FALSE
  )
}

# The texts of a string array where `which` is TRUE without their NUL
# bytes, punctuation to the reading rule, gathered into data of their own;
# the other elements become empty.
without_nul <- function(p, which) {
  len <- ifelse(p$valid & which, p$len, 0L)
  bytes <- p$data[sequence(len, from = p$start + 1)]
  element <- rep.int(seq_along(len), len)
  kept <- bytes != as.raw(0L)
  len <- tabulate(element[kept], length(len))
  list(data = bytes[kept], start = c(0, cumsum(as.double(len)))[seq_along(len)], len = len,
       valid = p$valid)
}
