// The validation and completion routines that R calls: they read their
// arguments and hand the work to the element loops.
#include <Rcpp.h>

#include <cstring>

#include "arrow.h"
#include "completion.h"
#include "messages.h"
#include "threads.h"
#include "validation.h"
#include "writer.h"

namespace {

// The kind name is the first element of `tipo`; R's missing string reads as
// the name "NA", which selects CPF like any other unknown name.
const char* kind_name(SEXP tipo) {
  if (TYPEOF(tipo) != STRSXP || XLENGTH(tipo) < 1)
    Rcpp::stop(_("`tipo` must be a character vector with at least one element."));
  return R_CHAR(STRING_ELT(tipo, 0));
}

// The elements of `tipo` after the kind name are reading options: "strict"
// reads a text shorter than the kind as no document; "layout" checks an
// Arrow input's layout alone, as the reading of any value would check it
// first, and judges no value. "canonical", "base", "valid", "mask=...",
// "own-mask", "published", "width=...", "pix" and "values" ask for a text
// answer instead of verdicts (writer.h). Any other element is ignored, as it
// always was.
bool reading_option(SEXP tipo, const char* name) {
  for (R_xlen_t k = 1; k < XLENGTH(tipo); ++k) {
    SEXP option = STRING_ELT(tipo, k);
    if (option != NA_STRING && std::strcmp(R_CHAR(option), name) == 0) return true;
  }
  return false;
}

bool first_flag(SEXP retorna_df) {
  if (TYPEOF(retorna_df) != LGLSXP || XLENGTH(retorna_df) < 1)
    Rcpp::stop(_("`retorna_df` must be a logical vector with at least one element."));
  return LOGICAL(retorna_df)[0] == TRUE;
}

// Names that can name the rows of a data frame, as R's as.data.frame()
// takes them: one for each row, none missing (R refuses the data frame
// then; its rows are numbered here) and no two alike, an empty one included.
bool row_labels(SEXP labels) {
  if (TYPEOF(labels) != STRSXP) return false;
  R_xlen_t n = XLENGTH(labels);
  for (R_xlen_t i = 0; i < n; ++i)
    if (STRING_ELT(labels, i) == NA_STRING) return false;
  return Rf_any_duplicated(labels, FALSE) == 0;
}

// The data frame is made here, attribute by attribute, so that no R code
// runs: R's as.data.frame() would be looked up from the user's session. It
// is what as.data.frame() makes of list(dado = x, resultado, erros): the
// names of `x`, when they can, name the rows and leave `dado`; a nanoarrow
// vctr keeps them and its rows are numbered, as nanoarrow's method does;
// a vector marked with I() keeps them too, as R's method for it does.
SEXP data_frame(SEXP x, SEXP resultado, SEXP erros) {
  R_xlen_t n = XLENGTH(resultado);
  // Only a vector of values is a column: a call's tags are no names.
  SEXP labels = Rf_isVectorAtomic(x) ? Rf_getAttrib(x, R_NamesSymbol) : R_NilValue;
  bool vctr = Rf_inherits(x, "nanoarrow_vctr");
  bool named_rows = !vctr && row_labels(labels);
  Rcpp::Shield<SEXP> dado(
      labels == R_NilValue || vctr || Rf_inherits(x, "AsIs") ? x : Rf_shallow_duplicate(x));
  if (dado != x) Rf_setAttrib(dado, R_NamesSymbol, R_NilValue);
  Rcpp::Shield<SEXP> df(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(df, 0, dado);
  SET_VECTOR_ELT(df, 1, resultado);
  SET_VECTOR_ELT(df, 2, erros);
  Rcpp::Shield<SEXP> names(Rf_allocVector(STRSXP, 3));
  SET_STRING_ELT(names, 0, Rf_mkChar("dado"));
  SET_STRING_ELT(names, 1, Rf_mkChar("resultado"));
  SET_STRING_ELT(names, 2, Rf_mkChar("erros"));
  Rf_setAttrib(df, R_NamesSymbol, names);
  if (named_rows) {
    Rf_setAttrib(df, R_RowNamesSymbol, labels);
  } else {
    // Rows numbered from 1, in R's compact form c(NA, -n).
    Rcpp::Shield<SEXP> rows(n <= R_xlen_t(INT_MAX) ? Rf_allocVector(INTSXP, 2)
                                                   : Rf_allocVector(REALSXP, 2));
    if (TYPEOF(rows) == INTSXP) {
      INTEGER(rows)[0] = NA_INTEGER;
      INTEGER(rows)[1] = -int(n);
    } else {
      REAL(rows)[0] = NA_REAL;
      REAL(rows)[1] = -double(n);
    }
    Rf_setAttrib(df, R_RowNamesSymbol, rows);
  }
  Rf_setAttrib(df, R_ClassSymbol, Rf_mkString("data.frame"));
  return df;
}

}  // namespace

// [[Rcpp::export]]
SEXP valida_ra(SEXP x, SEXP tipo, SEXP retorna_df) {
  const char* kind = kind_name(tipo);
  bool as_data_frame = first_flag(retorna_df);
  // Values read by a state column are the list's first element.
  SEXP values = state_column_values(x, kind);
  SEXP dado = values == R_NilValue ? x : values;
  // An array or a stream is one R object, not a column of values: the data
  // frame holds Arrow values as a nanoarrow vctr.
  if (as_data_frame && (is_arrow_array(dado) || is_arrow_stream(dado)))
    Rcpp::stop(_("`x` must be a vector or a nanoarrow vctr to be returned in a data frame."));
  // The setting of doc_threads(), read once for the whole call.
  int setting = thread_setting();
  // The R functions that only need an Arrow input's layout checked, before
  // they read it their own way, get an empty logical vector.
  if (reading_option(tipo, "layout")) return check_layout(dado, setting);
  // "states": the state code of each element of a state column.
  if (reading_option(tipo, "states")) return known_states(x, kind, setting);
  // The text answers: see writer.h for their options and their block.
  WriteOptions answers = write_options(tipo);
  if (answers.any()) return write_texts(x, kind, answers, setting);
  Rcpp::Shield<SEXP> verdicts(
      validate_vector(x, kind, as_data_frame, reading_option(tipo, "strict"), setting));
  if (!as_data_frame) return VECTOR_ELT(verdicts, 0);
  return data_frame(dado, VECTOR_ELT(verdicts, 0), VECTOR_ELT(verdicts, 1));
}

// [[Rcpp::export]]
void generate_digit(Rcpp::RObject x, SEXP tipo) {
  const char* kind = kind_name(tipo);
  complete_vector(x, kind, thread_setting());
}
