// Document texts for the benchmark's inputs. R's own substr() and paste0()
// would make several strings per element, each one looked up in R's global
// string cache, and take a minute per million documents; here each text is
// made once.
#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <string>

// The whole numbers in `x` written with `width` digits, leading zeros
// included, into the 'd' positions of `mask` (every other character of the
// mask is copied). An empty mask means the bare digits.
// [[Rcpp::export]]
SEXP make_texts(SEXP x, int width, std::string mask) {
  if (mask.empty()) mask.assign(std::size_t(width), 'd');
  std::size_t slots = 0;
  for (char c : mask) slots += c == 'd';
  if (width < 1 || width > 18 || slots != std::size_t(width))
    Rcpp::stop("`mask` must hold exactly `width` digit positions, at most 18.");
  R_xlen_t n = XLENGTH(x);
  const double* v = REAL(x);
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  std::string text = mask;
  char digits[18];
  for (R_xlen_t i = 0; i < n; ++i) {
    if (!(v[i] >= 0 && v[i] < 1e18 && v[i] == std::floor(v[i])))
      Rcpp::stop("every number must be whole and not negative.");
    uint64_t u = uint64_t(v[i]);
    for (int j = width - 1; j >= 0; --j) {
      digits[j] = char('0' + u % 10u);
      u /= 10u;
    }
    int k = 0;
    for (std::size_t p = 0; p < mask.size(); ++p)
      if (mask[p] == 'd') text[p] = digits[k++];
    SET_STRING_ELT(out, i, Rf_mkCharLenCE(text.data(), int(text.size()), CE_UTF8));
  }
  UNPROTECT(1);
  return out;
}
