# Writes the kinds' facts from their one table, tools/kinds.tsv, and the
# Inscrição Estadual states' from tools/ie-states.tsv, for the two sides that
# read them:
#
#   Rscript tools/kinds-table.R     # from the package root
#
# src/kind_table.h gets the factory's rows (each name and the rule class it
# makes) and the state rows of IE, as lists of X(...) entries that
# src/factory.cpp and src/ie.cpp expand into their tables; R/kinds-table.R
# gets the R tables that R/kinds.R builds its names from. Both are committed,
# and tools/test.sh fails when they are not what this script writes. The
# tables are checked first: a row that contradicts itself (a mask of another
# size, a rule class src/ does not have) stops the script with its reason.

read_table <- function(file) {
  utils::read.delim(file, colClasses = "character", comment.char = "#", na.strings = character(),
                    encoding = "UTF-8", quote = "")
}

kinds <- read_table(file.path("tools", "kinds.tsv"))
states <- read_table(file.path("tools", "ie-states.tsv"))

fail <- function(...) stop(sprintf(...), call. = FALSE)

flag <- function(v, column) {
  if (!all(v %in% c("TRUE", "FALSE"))) fail("kinds.tsv: `%s` must be TRUE or FALSE", column)
  v == "TRUE"
}
whole <- function(v, column, file, empty = FALSE) {
  ok <- grepl("^-?[0-9]+$", v) | (empty & v == "")
  if (!all(ok)) fail("%s: `%s` must be a whole number: %s", file, column, v[!ok][1])
  ifelse(v == "", NA_integer_, suppressWarnings(as.integer(v)))
}
blank_na <- function(v) ifelse(v == "", NA_character_, v)
zeros <- function(mask) nchar(gsub("[^0]", "", mask))

# The kinds' facts, checked.
size <- whole(kinds$size, "size", "kinds.tsv")
base <- whole(kinds$base, "base", "kinds.tsv", empty = TRUE)
checks <- whole(kinds$checks, "checks", "kinds.tsv", empty = TRUE)
letters <- flag(kinds$letters, "letters")
personal <- flag(kinds$personal, "personal")
state <- flag(kinds$state, "state")
mask <- blank_na(kinds$mask)
publication <- blank_na(kinds$publication)
rule <- blank_na(kinds$rule)
aliases <- strsplit(trimws(kinds$aliases), " +")
names_of <- Map(c, kinds$kind, aliases)
all_names <- unlist(names_of, use.names = FALSE)
if (!all(grepl("^[a-z_]+$", all_names))) {
  fail("kinds.tsv: a name is not lower-case ASCII letters and underscores")
}
if (anyDuplicated(all_names)) fail("kinds.tsv: the name \"%s\" is given twice",
                                   all_names[anyDuplicated(all_names)])
# A boleto is issued whole: it has no base, and its line is no mask.
issued_whole <- kinds$draw == "boleto"
bad <- !state & (is.na(checks) | !checks %in% 1:2 |
                   (!issued_whole & (is.na(base) | is.na(mask) | base >= size)))
if (any(bad)) fail("kinds.tsv: %s needs a base below its size, 1 or 2 checks and a mask",
                   kinds$kind[bad][1])
bad <- !is.na(mask) & zeros(mask) != size
if (any(bad)) fail("kinds.tsv: the mask of %s has not %d digits", kinds$kind[bad][1], size[bad][1])
# The published form hides the usual mask's first and last groups.
hide_ends <- function(m) {
  runs <- regmatches(m, gregexpr("0+|[^0]+", m))[[1L]]
  digits <- which(startsWith(runs, "0"))
  ends <- digits[c(1L, length(digits))]
  runs[ends] <- gsub("0", "*", runs[ends])
  paste(runs, collapse = "")
}
bad <- !is.na(publication) &
  (is.na(mask) | !personal | publication != vapply(ifelse(is.na(mask), "0", mask), hide_ends, ""))
if (any(bad)) fail("kinds.tsv: the publication mask of %s is not its mask with the first and last groups hidden, or the kind names no person", kinds$kind[bad][1]) # nolint: line_length_linter.
draws <- c("number", "cns", "titulo", "digits", "ie", "chave", "municipio", "boleto")
if (!all(kinds$draw %in% draws)) {
  fail("kinds.tsv: `draw` must be one of %s", paste(draws, collapse = ", "))
}
if (any(state != is.na(rule))) fail("kinds.tsv: a kind has a rule class or needs a state, not both")
headers <- unlist(lapply(Sys.glob(file.path("src", "*.h")), readLines))
classes <- sub("^class ([A-Za-z0-9_]+) : public Ra.*", "\\1",
               grep("^class [A-Za-z0-9_]+ : public Ra", headers, value = TRUE))
bad <- !is.na(rule) & !rule %in% classes
if (any(bad)) fail("kinds.tsv: src/ has no rule class %s (a class derived from Ra)", rule[bad][1])
spelled <- strsplit(trimws(kinds$spellings), " +")
spellings <- unlist(spelled)
if (!all(validUTF8(spellings)) || anyDuplicated(c(all_names, spellings))) {
  fail("kinds.tsv: a spelling is not UTF-8 or is another name")
}

# The states' facts, checked.
state_size <- whole(states$size, "size", "ie-states.tsv")
state_base <- whole(states$base, "base", "ie-states.tsv")
first <- whole(states$first, "first", "ie-states.tsv")
second <- whole(states$second, "second", "ie-states.tsv")
enum <- paste(readLines(file.path("src", "ie.h")), collapse = "\n")
enum <- regmatches(enum, regexpr("enum class Uf \\{[^}]*\\}", enum))
ufs <- regmatches(enum, gregexpr("[A-Z]{2}", enum))[[1L]]
if (anyDuplicated(states$uf) || !all(states$uf %in% ufs)) {
  fail("ie-states.tsv: a state is given twice or is no name of the enum Uf of src/ie.h")
}
if (any(state_base >= state_size | first < 0L | first >= state_size | second >= state_size |
          second < -1L | nchar(states$prefix) > state_base | !grepl("^[0-9]*$", states$prefix))) {
  fail("ie-states.tsv: a state's base, check indices or prefix do not fit its size")
}

# The text of each element of an R vector as R code; texts outside ASCII
# with \u escapes, so that R reads them alike in any locale.
r_items <- function(v) {
  if (is.logical(v)) {
    return(ifelse(v, "TRUE", "FALSE"))
  }
  if (!is.character(v)) {
    return(ifelse(is.na(v), "NA", paste0(v, "L")))
  }
  quoted <- encodeString(v, quote = "\"")
  out <- vapply(quoted, function(s) {
    cps <- utf8ToInt(s)
    paste(ifelse(cps < 128L, intToUtf8(cps, multiple = TRUE), sprintf("\\u%04x", cps)),
          collapse = "")
  }, "", USE.NAMES = FALSE)
  ifelse(is.na(v), "NA", out)
}

# An R vector written as code, `start` columns into its line, wrapped at 100
# columns under its first element.
r_literal <- function(v, start) {
  items <- paste0(r_items(v), c(rep(",", length(v) - 1L), ")"))
  lines <- character()
  line <- paste0("c(", items[1L])
  for (item in items[-1L]) {
    width <- if (length(lines)) start + 2L else start
    if (width + nchar(line) + 1L + nchar(item) > 100L) {
      lines <- c(lines, line)
      line <- item
    } else {
      line <- paste(line, item)
    }
  }
  lines <- c(lines, line)
  if (length(lines) > 1L) lines[-1L] <- paste0(strrep(" ", start + 2L), lines[-1L])
  paste(lines, collapse = "\n")
}

r_frame <- function(name, columns) {
  cols <- vapply(names(columns), function(col) {
    paste0("  ", col, " = ", r_literal(columns[[col]], nchar(col) + 5L), ",")
  }, "")
  c(paste0(name, " <- data.frame("), cols, "  stringsAsFactors = FALSE", ")")
}

rows <- rep(seq_len(nrow(kinds)), lengths(names_of))
r_file <- c(
  "# Generated by tools/kinds-table.R from tools/kinds.tsv and tools/ie-states.tsv:",
  "# do not edit by hand. Change the tables, run `Rscript tools/kinds-table.R`",
  "# from the package root and commit what it writes (CONTRIBUTING.md).",
  "",
  "# The kinds, one row per name a user may give: an alias has the facts of",
  "# its kind (`kind`). R/kinds.R builds the package's names from it; the",
  "# columns are those of tools/kinds.tsv, with NA for an empty field.",
  r_frame("kind_rows", list(
    name = all_names, kind = kinds$kind[rows], size = size[rows], base = base[rows],
    checks = checks[rows], letters = letters[rows], mask = mask[rows],
    publication = publication[rows], personal = personal[rows], draw = kinds$draw[rows],
    state = state[rows], rule = rule[rows]
  )),
  "",
  "# The accented spellings of the kinds' names, and the name each spells.",
  paste0("kind_spellings <- c(",
         paste(r_items(unlist(spelled)), "=", r_items(rep(kinds$kind, lengths(spelled))),
               collapse = ", "), ")"),
  "",
  "# Inscrição Estadual, one row per state: the size its numbers are read at,",
  "# the usual masks of its forms (\"a|b\"), its base and the prefix of the",
  "# bases doc_gerar() draws. The routines know the state's rule as",
  "# \"ie_\" and the state in lower case.",
  r_frame("ie_states", list(
    uf = states$uf, size = state_size, mask = states$mask, base = state_base,
    prefix = states$prefix
  ))
)

factory <- !state[rows]
width <- max(nchar(all_names[factory])) + 3L
kind_lines <- sprintf("  X(%s %s)", formatC(paste0("\"", all_names[factory], "\","),
                                              width = -width), rule[rows][factory])
state_lines <- sprintf("  X(\"ie_%s\", %s, %d, %d, %d, \"%s\")", tolower(states$uf), states$uf,
                       state_size, first, second, states$mask)
continued <- function(lines) {
  w <- max(nchar(lines)) + 1L
  n <- length(lines)
  c(paste0(formatC(lines[-n], width = -w), "\\"), lines[n])
}
header <- c(
  "// Generated by tools/kinds-table.R from tools/kinds.tsv and tools/ie-states.tsv:",
  "// do not edit by hand.",
  "#ifndef QUINTAREL_KIND_TABLE_H",
  "#define QUINTAREL_KIND_TABLE_H",
  "",
  "// Every kind name the factory knows and the rule class it makes, as",
  "// X(name, class); a kind whose rule is its state's has the state rows below.",
  continued(c("#define QUINTAREL_KIND_ROWS(X)", kind_lines)),
  "",
  "// Every state of Inscrição Estadual, as X(name, uf, size, first, second,",
  "// masks): the kind name of its rule, its name in the enum Uf, the size its",
  "// numbers are read at, the index of the check digit computed first and of",
  "// the one computed second (-1 for none), the usual masks of its forms.",
  sprintf("#define QUINTAREL_IE_STATE_COUNT %d", nrow(states)),
  continued(c("#define QUINTAREL_IE_STATE_ROWS(X)", state_lines)),
  "",
  "#endif  // QUINTAREL_KIND_TABLE_H"
)

writeLines(header, file.path("src", "kind_table.h"))
writeLines(r_file, file.path("R", "kinds-table.R"))
cat("wrote", length(all_names), "kind names and", nrow(states), "states\n")
