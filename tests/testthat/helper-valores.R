# Characters outside ASCII that make a text no document: letters and digits,
# the look-alikes of the mask characters (small asterisk, heavy asterisk,
# low asterisk, small number sign, Arabic five-pointed star, multiplication
# sign, middle dot) and other symbols; and the separators, which are skipped
# like ASCII punctuation: Unicode spaces and dashes, the minus sign and the
# full-width full stop, solidus, hyphen-minus and comma.
foreign_chars <- intToUtf8(c(0xe9, 0xc7, 0x131, 0xff10, 0xff15, 0xff21, 0xb2, 0x660, 0x966,
                             0xaa, 0x2164, 0xfe61, 0x2731, 0x204e, 0xfe5f, 0x66d, 0xd7, 0xb7,
                             0x201c, 0xb0, 0xad, 0x20ac), multiple = TRUE)
neutral_chars <- intToUtf8(c(0xa0, 0x2009, 0x202f, 0x3000, 0x2010, 0x2013, 0x2014, 0x2212,
                             0xff0e, 0xff0f, 0xff0d, 0xff0c), multiple = TRUE)
# Characters that stand for hidden digits in published documents, in and out
# of ASCII: a text that holds one is no document (outside ASCII, as any
# character that is no separator).
mask_chars <- intToUtf8(c(0x2a, 0x23, 0xff0a, 0xff03, 0x2217, 0x2022, 0x25cf), multiple = TRUE)

# Random values around the documents of a kind: valid ones, with one digit
# changed, cut short, made longer, with a letter, with a character outside
# ASCII of either sort, with a mask character in place of a digit or beside
# them, written with separators, and the degenerate ones.
random_values <- function(tipo, n) {
  valid <- valid_documents(tipo, n)
  size <- full_size[[tipo]]
  pos <- sample.int(size, n, replace = TRUE)
  insert <- function(docs, extra) {
    at <- sample.int(size, length(docs), replace = TRUE)
    paste0(substr(docs, 1L, at), extra, substr(docs, at + 1L, size))
  }
  c(
    valid,
    replace_at(valid, pos, (as.integer(substr(valid, pos, pos)) + 1L) %% 10L),
    substr(valid, 1L, sample.int(size - 1L, n, replace = TRUE)),
    sub("^0+", "", valid),
    paste0(valid, sample(0:9, n, replace = TRUE)),
    paste0("0", valid),
    insert(valid, sample(c(letters, LETTERS), n, replace = TRUE)),
    insert(valid, sample(foreign_chars, n, replace = TRUE)),
    insert(valid, sample(neutral_chars, n, replace = TRUE)),
    insert(valid, sample(mask_chars, n, replace = TRUE)),
    replace_at(valid, pos, sample(mask_chars, n, replace = TRUE)),
    fill_mask(valid, kind_mask[[tipo]]),
    valid_documents(tipo, n, letters = tipo == "cnpj"),
    "", "-", NA, "0", "00", strrep("9", size), strrep("1", 40)
  )
}
