# Runs `code` with `n` threads, then restores the setting.
with_threads <- function(n, code) {
  old <- doc_threads(n)
  on.exit(doc_threads(old))
  code
}
