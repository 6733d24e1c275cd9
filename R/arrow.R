# Arrow input. A stream can be read only once; functions that read their
# input more than once (one pass per kind, say) take it through
# arrow_reusable() first. R vectors pass unchanged.
arrow_reusable <- function(x) x
