#ifndef QUINTAREL_ARROW_H
#define QUINTAREL_ARROW_H

#include <Rcpp.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <nanoarrow/r.h>

#include "threads.h"

// Arrow input read straight from its buffers (the Arrow C data interface,
// through nanoarrow's R objects), so that a register never becomes one R
// string per value.

// Raised for Arrow input that cannot be read. Rcpp names the R condition
// after the exception's type, and the R functions add the package's classes.
struct quintarel_error_arrow_type : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct quintarel_error_arrow_columns : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct quintarel_error_arrow_invalid : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct quintarel_error_arrow_stream : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `null` is Arrow's type of a column of nulls only: it has no buffers, and
// every element is a missing value.
enum class ArrowForm { text32, text64, view, int32, int64, uint64, float64, dictionary, null };

// One column of values as workers read it: plain pointers into the
// producer's buffers, checked before any value is read.
struct ArrowColumn {
  ArrowForm form = ArrowForm::int64;
  int64_t length = 0;
  // Element i sits at position offset + i of the buffers; its validity bit
  // too. A record batch's own validity (rarely there) is a second bitmap.
  int64_t offset = 0;
  const uint8_t* validity = nullptr;
  const uint8_t* parent_validity = nullptr;
  int64_t parent_offset = 0;
  const void* values = nullptr;       // offsets, views, numbers or indices
  const char* data = nullptr;         // the bytes of text32 and text64
  std::vector<const char*> variadic;  // the data buffers of string views
  // Dictionary: the width in bytes and signedness of the indices, and the
  // values they point at.
  int index_width = 0;
  bool index_signed = true;
  std::vector<ArrowColumn> dictionary;

  bool valid(int64_t i) const {
    int64_t b = offset + i;
    if (validity != nullptr && !((validity[b >> 3] >> (b & 7)) & 1)) return false;
    int64_t p = parent_offset + i;
    return parent_validity == nullptr || ((parent_validity[p >> 3] >> (p & 7)) & 1);
  }

  // The index of element i in the dictionary, or -1 when it points at none.
  int64_t index(int64_t i) const {
    int64_t k = offset + i;
    const char* at = static_cast<const char*>(values) + k * index_width;
    int64_t v;
    switch (index_width) {
      case 1:
        v = index_signed ? int64_t(*reinterpret_cast<const int8_t*>(at)) : int64_t(uint8_t(*at));
        break;
      case 2: {
        uint16_t u;
        std::memcpy(&u, at, 2);
        v = index_signed ? int64_t(int16_t(u)) : int64_t(u);
        break;
      }
      case 4: {
        uint32_t u;
        std::memcpy(&u, at, 4);
        v = index_signed ? int64_t(int32_t(u)) : int64_t(u);
        break;
      }
      default: {
        uint64_t u;
        std::memcpy(&u, at, 8);
        if (!index_signed && u > uint64_t(INT64_MAX)) return -1;
        v = int64_t(u);
      }
    }
    return v >= 0 && v < dictionary[0].length ? v : -1;
  }
};

// The indices of a dictionary column, as the loop over a dictionary's
// elements reads them: the value each element points at, -1 for a null.
struct DictionaryIndices {
  const ArrowColumn& c;
  void prepare(R_xlen_t, R_xlen_t) const {}
  int64_t at(R_xlen_t i) const { return c.valid(i) ? c.index(i) : -1; }
};

// Calls the visitor for element i of a column that is not a dictionary:
// missing(), text(bytes, length), integer(int64), too_large() for a uint64
// above the int64 range, or number(double).
template <class Visitor>
inline void visit_element(const ArrowColumn& c, int64_t i, Visitor& v) {
  if (c.form == ArrowForm::null || !c.valid(i)) return v.missing();
  int64_t k = c.offset + i;
  switch (c.form) {
    case ArrowForm::text32: {
      const int32_t* o = static_cast<const int32_t*>(c.values) + k;
      return v.text(c.data + o[0], size_t(o[1] - o[0]));
    }
    case ArrowForm::text64: {
      const int64_t* o = static_cast<const int64_t*>(c.values) + k;
      return v.text(c.data + o[0], size_t(o[1] - o[0]));
    }
    case ArrowForm::view: {
      const char* view = static_cast<const char*>(c.values) + 16 * k;
      int32_t length;
      std::memcpy(&length, view, 4);
      if (length <= 12) return v.text(view + 4, size_t(length));
      int32_t buffer, at;
      std::memcpy(&buffer, view + 8, 4);
      std::memcpy(&at, view + 12, 4);
      return v.text(c.variadic[size_t(buffer)] + at, size_t(length));
    }
    case ArrowForm::int32: return v.integer(int64_t(static_cast<const int32_t*>(c.values)[k]));
    case ArrowForm::int64: {
      int64_t value;
      std::memcpy(&value, static_cast<const int64_t*>(c.values) + k, 8);
      return v.integer(value);
    }
    case ArrowForm::uint64: {
      uint64_t value;
      std::memcpy(&value, static_cast<const uint64_t*>(c.values) + k, 8);
      if (value > uint64_t(INT64_MAX)) return v.too_large();
      return v.integer(int64_t(value));
    }
    case ArrowForm::float64: {
      double value;
      std::memcpy(&value, static_cast<const double*>(c.values) + k, 8);
      return v.number(value);
    }
    case ArrowForm::dictionary: return v.missing();  // dictionaries are read through their values
    case ArrowForm::null: return v.missing();
  }
}

// Calls visit_element() for each element of [begin, end) of a column, on
// `threads` threads, with the visitor that make(i, thread) gives. A string
// column without nulls, the common case by far, is read by a loop of its
// own, with no per-element test of the form or the validity bitmaps.
template <class Make>
inline void visit_elements(const ArrowColumn& c, R_xlen_t begin, R_xlen_t end, int threads,
                           Make&& make) {
  if (c.form == ArrowForm::text32 && c.validity == nullptr && c.parent_validity == nullptr) {
    const int32_t* o = static_cast<const int32_t*>(c.values) + c.offset;
    const char* data = c.data;
    parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
      auto visitor = make(i, t);
      visitor.text(data + o[i], size_t(o[i + 1] - o[i]));
    });
    return;
  }
  parallel_for(begin, end, threads, [&](R_xlen_t i, int t) {
    auto visitor = make(i, t);
    visit_element(c, int64_t(i), visitor);
  });
}

// A checked column for an array of a schema: the type is one that holds
// documents, the buffers are there, the offsets grow and stay in range.
// A record batch (struct) of one column gives that column. Throws one of the
// errors above otherwise, before any value is read. The checks run on the
// threads that `setting`, the call's setting of doc_threads(), gives.
ArrowColumn arrow_column(const ArrowSchema* schema, const ArrowArray* array, int setting);

// Refuses, before any batch is read, a schema whose type cannot hold
// documents: an empty input is refused like a full one.
void arrow_check_schema(const ArrowSchema* schema);
const ArrowSchema* arrow_vctr_schema(SEXP x);

// The Arrow input forms that R hands the routines.
bool is_arrow_array(SEXP x);
bool is_arrow_stream(SEXP x);
bool is_arrow_vctr(SEXP x);

// Owns an ArrowArray or ArrowSchema that this code took from a producer,
// and releases it on every way out.
template <class T>
struct Released {
  T value;
  Released() { value.release = nullptr; }
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() { reset(); }
  void reset() {
    if (value.release != nullptr) value.release(&value);
    value.release = nullptr;
  }
};

// Reads an Arrow input one column at a time, in order: calls
// column(ArrowColumn, start) with the position in the whole input of the
// column's first element, and returns the number of elements. An array or a
// vctr is read in place; a stream is read batch by batch and released at the
// end, whether it ends well or not, so that it holds no batch after the call.
// `setting` is the call's setting of doc_threads(), for the checks.
template <class Column>
int64_t for_arrow_columns(SEXP x, int setting, Column&& column);

// The number of elements of an array or a vctr, known before they are read;
// -1 for a stream, whose length is known only at its end.
int64_t arrow_input_length(SEXP x);

// The parts of for_arrow_columns() that are not templates.
const ArrowArray* arrow_array_of(SEXP x, const ArrowSchema** schema);
ArrowArrayStream* arrow_stream_of(SEXP x);
void arrow_stream_schema(ArrowArrayStream* stream, ArrowSchema* out);
bool arrow_stream_next(ArrowArrayStream* stream, ArrowArray* out);
void arrow_release_stream(ArrowArrayStream* stream);
// The chunks of a vctr and the slice of them it holds (first element and
// number of elements, counted over the chunks one after the other).
SEXP arrow_vctr_chunks(SEXP x, int64_t* first, int64_t* length);
// Raised when those chunks end before the slice does.
[[noreturn]] void arrow_vctr_short();

// The elements [from, from + n) of a column, as a column.
ArrowColumn arrow_slice(const ArrowColumn& c, int64_t from, int64_t n);

template <class Column>
int64_t for_arrow_columns(SEXP x, int setting, Column&& column) {
  if (is_arrow_array(x)) {
    const ArrowSchema* schema;
    const ArrowArray* array = arrow_array_of(x, &schema);
    ArrowColumn c = arrow_column(schema, array, setting);
    column(c, int64_t(0));
    return c.length;
  }
  if (is_arrow_vctr(x)) {
    arrow_check_schema(arrow_vctr_schema(x));
    int64_t first, length;
    SEXP chunks = arrow_vctr_chunks(x, &first, &length);
    int64_t done = with_progress(double(length), [&](Progress& progress) {
      int64_t seen = 0, done = 0;
      for (R_xlen_t k = 0; k < XLENGTH(chunks) && done < length; ++k) {
        const ArrowSchema* schema;
        const ArrowArray* array = arrow_array_of(VECTOR_ELT(chunks, k), &schema);
        ArrowColumn c = arrow_column(schema, array, setting);
        int64_t from = std::max<int64_t>(first - seen, 0);
        seen += c.length;
        if (from >= c.length) continue;
        int64_t n = std::min(c.length - from, length - done);
        column(arrow_slice(c, from, n), done);
        done += n;
        progress.set(double(done));
      }
      return done;
    });
    if (done != length) arrow_vctr_short();
    return length;
  }
  ArrowArrayStream* stream = arrow_stream_of(x);
  struct StreamGuard {
    ArrowArrayStream* s;
    ~StreamGuard() { arrow_release_stream(s); }
  } guard{stream};
  Released<ArrowSchema> schema;
  arrow_stream_schema(stream, &schema.value);
  arrow_check_schema(&schema.value);
  // A stream's length is not known before its end.
  return with_progress(NA_REAL, [&](Progress& progress) {
    int64_t done = 0;
    for (;;) {
      Released<ArrowArray> array;
      if (!arrow_stream_next(stream, &array.value)) break;
      ArrowColumn c = arrow_column(&schema.value, &array.value, setting);
      column(c, done);
      done += c.length;
      progress.set(double(done));
      Rcpp::checkUserInterrupt();
    }
    return done;
  });
}

#endif  // QUINTAREL_ARROW_H
