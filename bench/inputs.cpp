// Document texts for the benchmark's inputs. R's own substr() and paste0()
// would make several strings per element, each one looked up in R's global
// string cache, and take a minute per million documents; here each text is
// made once, as an R string, into the buffers of an Arrow string array, or
// into a CSV file, always the same bytes for the same number.
#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes whole numbers with `width` digits, leading zeros included, into the
// 'd' positions of `mask` (every other character of the mask is copied). An
// empty mask means the bare digits.
class MaskedText {
 public:
  MaskedText(int width, std::string mask) : width_(width), text_(std::move(mask)) {
    if (text_.empty()) text_.assign(std::size_t(width), 'd');
    std::size_t slots = 0;
    for (char c : text_) slots += c == 'd';
    if (width < 1 || width > 18 || slots != std::size_t(width))
      Rcpp::stop("`mask` must hold exactly `width` digit positions, at most 18.");
    for (std::size_t p = 0; p < text_.size(); ++p)
      if (text_[p] == 'd') slots_.push_back(p);
  }

  std::size_t size() const { return text_.size(); }

  const std::string& of(double v) {
    if (!(v >= 0 && v < 1e18 && v == std::floor(v)))
      Rcpp::stop("every number must be whole and not negative.");
    uint64_t u = uint64_t(v);
    for (int j = width_ - 1; j >= 0; --j) {
      text_[slots_[std::size_t(j)]] = char('0' + u % 10u);
      u /= 10u;
    }
    return text_;
  }

 private:
  int width_;
  std::string text_;
  std::vector<std::size_t> slots_;
};

}  // namespace

// The texts of the whole numbers in `x` as an R character vector.
// [[Rcpp::export]]
SEXP make_texts(SEXP x, int width, std::string mask) {
  MaskedText texts(width, mask);
  R_xlen_t n = XLENGTH(x);
  const double* v = REAL(x);
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const std::string& t = texts.of(v[i]);
    SET_STRING_ELT(out, i, Rf_mkCharLenCE(t.data(), int(t.size()), CE_UTF8));
  }
  UNPROTECT(1);
  return out;
}

// The same texts as the two buffers of an Arrow string array: `offsets`
// (32-bit, one more than the texts) and `data`, the bytes one after another.
// [[Rcpp::export]]
Rcpp::List make_text_buffers(SEXP x, int width, std::string mask) {
  MaskedText texts(width, mask);
  R_xlen_t n = XLENGTH(x);
  double bytes = double(n) * double(texts.size());
  if (bytes > 2147483647.0) Rcpp::stop("the texts do not fit 32-bit offsets.");
  const double* v = REAL(x);
  Rcpp::IntegerVector offsets(n + 1);
  Rcpp::RawVector data(static_cast<R_xlen_t>(bytes));
  unsigned char* at = RAW(data);
  int* o = INTEGER(offsets);
  o[0] = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const std::string& t = texts.of(v[i]);
    std::memcpy(at, t.data(), t.size());
    at += t.size();
    o[i + 1] = o[i] + int(t.size());
  }
  return Rcpp::List::create(Rcpp::Named("offsets") = offsets, Rcpp::Named("data") = data);
}

// The same texts as a CSV file of one column, named `header`, one text a line.
// [[Rcpp::export]]
void write_text_csv(SEXP x, int width, std::string mask, std::string path,
                    std::string header) {
  MaskedText texts(width, mask);
  // Closed on every way out, an error on a number included.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) Rcpp::stop("cannot write " + path);
  R_xlen_t n = XLENGTH(x);
  const double* v = REAL(x);
  bool ok = std::fprintf(f.get(), "%s\n", header.c_str()) > 0;
  for (R_xlen_t i = 0; i < n && ok; ++i) {
    const std::string& t = texts.of(v[i]);
    ok = std::fwrite(t.data(), 1, t.size(), f.get()) == t.size() &&
         std::fputc('\n', f.get()) != EOF;
  }
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) Rcpp::stop("cannot write " + path);
}
