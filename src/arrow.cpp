/*
 * Turns arrays of the Arrow C data interface into ArrowColumn views, which borrow the producer's
 * buffers, and rejects malformed ones before their values are read. For an array, arrow_column()
 * unwraps a one-column record batch if there is one, form_of() settles the type from the schema,
 * and leaf() checks the buffers and then their contents on threads. A fault leaves as a typed C++
 * exception at the first check that finds it. Streams are read in a fixed order:
 * arrow_stream_of(), the schema, arrow_stream_next() until it returns false, then the release. A
 * vctr is reduced to its chunks and the one range of values that it covers.
 */
#include "arrow.h"

#include <algorithm>
#include <functional>

#include "messages.h"
#include "threads.h"

namespace {

// The Arrow name of a format string, for the error that refuses it.
std::string type_name(const char* format) {
  // Formats that are complete in themselves and so are compared whole; those that carry parameters
  // are matched by their prefix below the loop.
  static const char* const names[][2] = {
      {"n", "null"},         {"b", "boolean"},     {"c", "int8"},
      {"C", "uint8"},        {"s", "int16"},       {"S", "uint16"},
      {"i", "int32"},        {"I", "uint32"},      {"l", "int64"},
      {"L", "uint64"},       {"e", "half_float"},  {"f", "float"},
      {"g", "double"},       {"z", "binary"},      {"Z", "large_binary"},
      {"vz", "binary_view"}, {"u", "string"},      {"U", "large_string"},
      {"vu", "string_view"}, {"tdD", "date32"},    {"tdm", "date64"},
      {"+l", "list"},        {"+L", "large_list"}, {"+s", "struct"},
      {"+m", "map"},         {"+vl", "list_view"}, {"+vL", "large_list_view"}};
  std::string f(format);
  for (const auto& n : names)
    if (f == n[0]) return n[1];
  // The rest of the string holds parameters, such as the unit and time zone in "tsu:UTC".
  // compare() stops at the end of a shorter string, so a format of one letter is no error here.
  if (f.compare(0, 2, "ts") == 0) return "timestamp";
  if (f.compare(0, 2, "tt") == 0) return "time";
  if (f.compare(0, 2, "tD") == 0) return "duration";
  if (f.compare(0, 2, "ti") == 0) return "interval";
  if (f.compare(0, 2, "d:") == 0) return "decimal";
  if (f.compare(0, 2, "w:") == 0) return "fixed_size_binary";
  if (f.compare(0, 3, "+w:") == 0) return "fixed_size_list";
  if (f.compare(0, 2, "+u") == 0) return "union";
  // A format that nothing above knows is still reported, by its raw text.
  return tfm::format(_("format \"%s\""), f);
}

[[noreturn]] void refuse_type(const std::string& type, bool in_dictionary = false) {
  throw quintarel_error_arrow_type(tfm::format(
      in_dictionary ? _("Arrow type %s in a dictionary cannot hold document values: use string, "
                        "large_string, string_view, a dictionary of them, int32, int64, uint64, "
                        "double or null.")
                    : _("Arrow type %s cannot hold document values: use string, large_string, "
                        "string_view, a dictionary of them, int32, int64, uint64, double or "
                        "null."),
      type));
}

// A message of its own for each fault, translated where it is written.
[[noreturn]] void invalid(const char* message) { throw quintarel_error_arrow_invalid(message); }

// Reads the width in bytes and the sign of a dictionary's indices from their format letter. Both
// outputs are left as they were when it returns false.
bool index_format(const std::string& f, int* width, bool* is_signed) {
  static const char* const formats = "cCsSiIlL";
  // This also keeps an empty format from strchr(), which would find the terminating NUL and give a
  // position past the last letter.
  if (f.size() != 1) return false;
  const char* at = std::strchr(formats, f[0]);
  if (at == nullptr) return false;
  // The letters stand in pairs, signed before unsigned, each pair twice as wide as the one before.
  // For 'I', k is 5: 1 << 2 gives 4 bytes, and odd means unsigned; for 'l', k is 6: 8 bytes,
  // signed.
  int k = int(at - formats);
  *width = 1 << (k / 2);
  *is_signed = k % 2 == 0;
  return true;
}

// k is not compared with n_buffers, so a caller has to check the count first.
const void* buffer(const ArrowArray* array, int64_t k) {
  return array->buffers == nullptr ? nullptr : array->buffers[k];
}

// The checks read every offset, view or index of a column, so they run on
// threads too: on one, they would cost a fair part of the whole call.
template <class Offset>
void check_offsets(const Offset* o, int64_t first, int64_t n, const void* data, int setting) {
  // With the first offset not negative and none smaller than the one before, no offset can be
  // negative, so one test of the sign is enough. n texts have n + 1 offsets, and the last
  // comparison reads o[first + n].
  if (o[first] < 0) invalid(_("Invalid Arrow array: an offset is negative."));
  int threads = threads_for(R_xlen_t(n), setting);
  if (parallel_count(first, first + n, threads, [&](R_xlen_t i, int) { return o[i + 1] < o[i]; }))
    invalid(_("Invalid Arrow array: its offsets decrease."));
  // Texts that are all empty need no bytes: offsets 5, 5, 5 pass without a data buffer, 0, 0, 3 do
  // not.
  if (o[first + n] > o[first] && data == nullptr)
    invalid(_("Invalid Arrow array: its data buffer is missing."));
}

// Checks the 16-byte views of a string_view column. The first 4 bytes are the length; a text of up
// to 12 bytes follows in the view itself, while a longer one has a 4-byte prefix, a buffer index
// and a position in that buffer.
void check_views(const ArrowColumn& c, int64_t n_variadic, const int64_t* sizes, int setting) {
  int threads = threads_for(R_xlen_t(c.length), setting);
  // 1 for a negative length, 2 for a view past its buffer.
  auto fault = [&](int64_t i) {
    // The view under a null may hold anything, so it is not judged.
    if (!c.valid(i)) return 0;
    const char* view = static_cast<const char*>(c.values) + 16 * (c.offset + i);
    int32_t length, index, at;
    std::memcpy(&length, view, 4);
    if (length < 0) return 1;
    if (length <= 12) return 0;
    std::memcpy(&index, view + 8, 4);
    std::memcpy(&at, view + 12, 4);
    // The index is tested before it is used on sizes and variadic, and the sum is taken in 64
    // bits, as two large 32-bit values would overflow. A text of 20 bytes at 90 in a buffer of 100
    // ends at 110 and is a fault.
    if (index < 0 || index >= n_variadic || at < 0 || int64_t(at) + length > sizes[index] ||
        c.variadic[size_t(index)] == nullptr)
      return 2;
    return 0;
  };
  // The threads only tell whether there is a fault. The message is chosen by the serial pass
  // below, so it is the first faulty element that decides it, whatever the number of threads.
  if (parallel_count(0, c.length, threads, [&](R_xlen_t i, int) { return fault(i) != 0; }) == 0)
    return;
  for (int64_t i = 0; i < c.length; ++i) {
    if (fault(i) == 1) invalid(_("Invalid Arrow array: a string view has a negative length."));
    if (fault(i) == 2)
      invalid(_("Invalid Arrow array: a string view reaches past its data buffer."));
  }
}

// The form of a column of a type that holds documents, from its schema;
// any other type is refused, naming it.
ArrowForm form_of(const ArrowSchema* schema, bool in_dictionary, int* index_width,
                  bool* index_signed) {
  std::string f(schema->format);
  // This has to come before the formats: with a dictionary, the format describes the indices, so
  // "i" means 32-bit indices here and not int32 values.
  if (schema->dictionary != nullptr) {
    if (in_dictionary) refuse_type(_("dictionary of a dictionary"));
    if (!index_format(f, index_width, index_signed))
      invalid(_("Invalid Arrow array: its dictionary indices are not integers."));
    // The values' own form; it cannot be a dictionary, so the indices'
    // width stays as read above.
    form_of(schema->dictionary, true, index_width, index_signed);
    return ArrowForm::dictionary;
  }
  if (f == "u") return ArrowForm::text32;
  if (f == "U") return ArrowForm::text64;
  if (f == "vu") return ArrowForm::view;
  if (f == "i") return ArrowForm::int32;
  if (f == "l") return ArrowForm::int64;
  if (f == "L") return ArrowForm::uint64;
  if (f == "g") return ArrowForm::float64;
  if (f == "n") return ArrowForm::null;
  // Reached by a dictionary's values too, where in_dictionary makes the message say so.
  refuse_type(type_name(schema->format), in_dictionary);
}

// A record batch's schema: one column, of a type that holds documents.
const ArrowSchema* column_schema(const ArrowSchema* schema) {
  if (schema->n_children != 1) {
    std::string names;
    // At most 20 names are listed, to keep the message readable for a wide batch; a column without
    // a name is shown as "".
    for (int64_t k = 0; k < schema->n_children && k < 20; ++k) {
      const char* name = schema->children[k]->name;
      names += (k > 0 ? ", " : "") + std::string("\"") + (name ? name : "") + "\"";
    }
    if (schema->n_children > 20) names += ", ...";
    int64_t n = schema->n_children;
    // dngettext() takes an unsigned count, so a negative number of children is turned into 0. It
    // leaves `names` empty as well and gets the message for no column.
    unsigned long count = n > 0 ? static_cast<unsigned long>(n) : 0;
    // With several columns, `coluna` names the one to read.
    throw quintarel_error_arrow_columns(
        names.empty()
            ? std::string(_("The record batch has no column: give one column of document values."))
            : tfm::format(dngettext("quintarel",
                                    "The record batch has %d column (%s): name the column of "
                                    "document values with `coluna`.",
                                    "The record batch has %d columns (%s): name the column of "
                                    "document values with `coluna`.",
                                    count),
                          n, names));
  }
  const ArrowSchema* column = schema->children[0];
  if (column == nullptr || column->format == nullptr)
    invalid(_("Invalid Arrow array: its schema has no column."));
  // form_of() would refuse it as a plain struct, though a struct is accepted one level up; this
  // message tells the two apart.
  if (std::string(column->format) == "+s") refuse_type(_("struct inside a struct"));
  return column;
}

// A column of a type that holds values itself: the positions
// [array->offset + shift, + length) are the ones read.
ArrowColumn leaf(const ArrowSchema* schema, const ArrowArray* array, int64_t shift, int64_t length,
                 bool in_dictionary, int setting) {
  ArrowColumn c;
  c.length = length;
  // `shift` is the record batch's own offset, which adds to the column's: a batch at 10 over a
  // column at 5 starts reading at 15.
  c.offset = array->offset + shift;
  c.form = form_of(schema, in_dictionary, &c.index_width, &c.index_signed);
  // Texts have validity, offsets and data; numbers and dictionary indices have validity and
  // values. A view column has validity, views and a last buffer of sizes, with any number of data
  // buffers before it, so for views 3 is a minimum and not an exact count.
  int64_t buffers_needed =
      c.form == ArrowForm::text32 || c.form == ArrowForm::text64 || c.form == ArrowForm::view ? 3
      : c.form == ArrowForm::null                                                             ? 0
                                                                                              : 2;
  if (c.form == ArrowForm::view ? array->n_buffers < buffers_needed
                                : array->n_buffers != buffers_needed)
    invalid(tfm::format(_("Invalid Arrow array: its buffers do not match its type, %s."),
                        type_name(schema->format))
                .c_str());
  if (array->n_buffers > 0 && array->buffers == nullptr)
    invalid(_("Invalid Arrow array: its buffers are missing."));
  // A null column has no bitmap although it may count all its values as nulls, so it must leave
  // before the check of null_count.
  if (c.form == ArrowForm::null) return c;
  c.validity = static_cast<const uint8_t*>(buffer(array, 0));
  // A null count says how many bits of the validity bitmap are off; with no
  // bitmap to say which, the array breaks the format.
  if (array->null_count > 0 && c.validity == nullptr)
    invalid(_("Invalid Arrow array: it counts nulls but has no validity bitmap."));
  c.values = buffer(array, 1);
  if (c.form == ArrowForm::dictionary) {
    const ArrowArray* values = array->dictionary;
    if (values == nullptr || values->release == nullptr)
      invalid(_("Invalid Arrow array: its dictionary is missing."));
    if (values->length < 0 || values->offset < 0)
      invalid(_("Invalid Arrow array: its dictionary has a negative length or offset."));
    // The values are checked as a column of their own, from the first to the last, whether or not
    // an index uses them. The recursion goes one level deep, since form_of() refuses a dictionary
    // within a dictionary.
    c.dictionary.push_back(leaf(schema->dictionary, values, 0, values->length, true, setting));
  }
  // An empty array may come without buffers, so nothing below may demand or read them.
  if (length == 0) return c;
  if (c.values == nullptr) invalid(_("Invalid Arrow array: its values buffer is missing."));
  switch (c.form) {
    case ArrowForm::text32:
      c.data = static_cast<const char*>(buffer(array, 2));
      check_offsets(static_cast<const int32_t*>(c.values), c.offset, length, c.data, setting);
      break;
    case ArrowForm::text64:
      c.data = static_cast<const char*>(buffer(array, 2));
      check_offsets(static_cast<const int64_t*>(c.values), c.offset, length, c.data, setting);
      break;
    case ArrowForm::view: {
      // With 5 buffers, n_variadic is 2: the data buffers are 2 and 3, and their sizes are in
      // buffer 4.
      int64_t n_variadic = array->n_buffers - 3;
      const int64_t* sizes = static_cast<const int64_t*>(buffer(array, array->n_buffers - 1));
      if (n_variadic > 0 && sizes == nullptr)
        invalid(_("Invalid Arrow array: its variadic buffer sizes are missing."));
      for (int64_t k = 0; k < n_variadic; ++k)
        c.variadic.push_back(static_cast<const char*>(buffer(array, 2 + k)));
      // Needs c.variadic filled, as it looks there for the buffer of each long text.
      check_views(c, n_variadic, sizes, setting);
      break;
    }
    case ArrowForm::dictionary: {
      // An index that points at no value is a broken array, not a missing
      // value: a null says that.
      int threads = threads_for(R_xlen_t(length), setting);
      if (parallel_count(0, length, threads,
                         [&](R_xlen_t i, int) { return c.valid(i) && c.index(i) < 0; }))
        invalid(_("Invalid Arrow array: a dictionary index points at no value."));
      break;
    }
    // Any bits are a number, so a numeric column needs no more than its values buffer.
    default: break;
  }
  return c;
}

}  // namespace

// The result holds pointers into the array's buffers, so the array must stay unreleased for as
// long as the column or a slice of it is in use.
ArrowColumn arrow_column(const ArrowSchema* schema, const ArrowArray* array, int setting) {
  if (schema == nullptr || schema->release == nullptr || schema->format == nullptr)
    invalid(_("Invalid Arrow array: its schema is missing or released."));
  if (array == nullptr || array->release == nullptr)
    invalid(_("Invalid Arrow array: it has been released."));
  if (array->length < 0 || array->offset < 0)
    invalid(_("Invalid Arrow array: it has a negative length or offset."));
  if (std::string(schema->format) != "+s")
    return leaf(schema, array, 0, array->length, false, setting);

  // A record batch: one column is read as that column; with several, the
  // user has to say which.
  const ArrowSchema* column = column_schema(schema);
  if (array->n_children != 1 || array->children == nullptr || array->children[0] == nullptr)
    invalid(_("Invalid Arrow array: its columns do not match its schema."));
  // A struct's only buffer is its validity bitmap, which may itself be null.
  if (array->n_buffers != 1 || array->buffers == nullptr)
    invalid(_("Invalid Arrow array: its buffers do not match its type, struct."));
  const ArrowArray* child = array->children[0];
  if (child->length < 0 || child->offset < 0)
    invalid(_("Invalid Arrow array: a column has a negative length or offset."));
  // The batch's offset applies to its columns: at offset 2 with 5 rows, it needs a column of at
  // least 7.
  if (child->length < array->offset + array->length)
    invalid(_("Invalid Arrow array: a column is shorter than the record batch."));
  // leaf() does not know the batch's own nulls, so a broken value is refused even in a row that
  // the batch marks as null.
  ArrowColumn c = leaf(column, child, array->offset, array->length, false, setting);
  c.parent_validity = static_cast<const uint8_t*>(array->buffers[0]);
  if (array->null_count > 0 && c.parent_validity == nullptr)
    invalid(_("Invalid Arrow array: it counts nulls but has no validity bitmap."));
  // Kept apart from c.offset, which also includes the column's own offset: with a batch at 2 and a
  // column at 3, row 0 is value 5 but bit 2 of the batch's bitmap.
  c.parent_offset = array->offset;
  return c;
}

// `from` counts from the start of `c`, so slices of slices add up. The range is not checked: from
// + n must not exceed c.length. The buffers are shared and not checked again.
ArrowColumn arrow_slice(const ArrowColumn& c, int64_t from, int64_t n) {
  ArrowColumn s = c;
  s.offset += from;
  s.parent_offset += from;
  s.length = n;
  return s;
}

// The type is tested along with the class, as a class attribute can be set on other R objects,
// whose address must not be read as a pointer.
bool is_arrow_array(SEXP x) { return TYPEOF(x) == EXTPTRSXP && Rf_inherits(x, "nanoarrow_array"); }

bool is_arrow_stream(SEXP x) {
  return TYPEOF(x) == EXTPTRSXP && Rf_inherits(x, "nanoarrow_array_stream");
}

// Unlike an array or a stream, a vctr is an integer vector: indices into chunks that are kept in
// an attribute.
bool is_arrow_vctr(SEXP x) { return TYPEOF(x) == INTSXP && Rf_inherits(x, "nanoarrow_vctr"); }

// The schema travels as the tag of the array's external pointer. It may come back null, which
// arrow_column() refuses. Both structs belong to `x`, which has to stay protected while they are
// used.
const ArrowArray* arrow_array_of(SEXP x, const ArrowSchema** schema) {
  if (!is_arrow_array(x)) invalid(_("Invalid Arrow array: a chunk is not a nanoarrow_array."));
  const ArrowArray* array = static_cast<const ArrowArray*>(R_ExternalPtrAddr(x));
  if (array == nullptr || array->release == nullptr)
    invalid(_("Invalid Arrow array: it has been released."));
  SEXP tag = R_ExternalPtrTag(x);
  if (TYPEOF(tag) != EXTPTRSXP || !Rf_inherits(tag, "nanoarrow_schema"))
    invalid(_("Invalid Arrow array: it has no schema."));
  *schema = static_cast<const ArrowSchema*>(R_ExternalPtrAddr(tag));
  return array;
}

// `x` must already have passed is_arrow_stream(), as its address is read without a test of its
// type.
ArrowArrayStream* arrow_stream_of(SEXP x) {
  ArrowArrayStream* stream = static_cast<ArrowArrayStream*>(R_ExternalPtrAddr(x));
  if (stream == nullptr || stream->release == nullptr)
    throw quintarel_error_arrow_invalid(
        _("Invalid Arrow stream: it has been read or released. A stream is read once: make it "
          "again to read its data again, or give an array or a nanoarrow vctr, which can be read "
          "many times."));
  return stream;
}

namespace {

// A producer's callback may run R code that raises an R error; caught
// here, the error unwinds this code's frames and releases what they hold.
int call_producer(const std::function<int()>& call) {
  // The callback has to return an R object, so the producer's code comes out through this
  // variable.
  int rc = 0;
  Rcpp::unwindProtect([&]() -> SEXP {
    rc = call();
    return R_NilValue;
  });
  return rc;
}

[[noreturn]] void stream_failed(ArrowArrayStream* stream, int rc) {
  // A producer may have no message, or an empty one; the return code is an errno value, so
  // strerror() can describe it instead.
  const char* message =
      stream->get_last_error == nullptr ? nullptr : stream->get_last_error(stream);
  std::string text = message != nullptr && *message != 0 ? message : std::strerror(rc);
  throw quintarel_error_arrow_stream(tfm::format(_("The Arrow stream failed: %s"), text));
}

}  // namespace

void arrow_stream_schema(ArrowArrayStream* stream, ArrowSchema* out) {
  int rc = call_producer([&]() { return stream->get_schema(stream, out); });
  if (rc != 0) stream_failed(stream, rc);
  if (out->release == nullptr)
    throw quintarel_error_arrow_stream(_("The Arrow stream failed: it gave no schema."));
}

// A stream ends with a return code of 0 and an array that is already released, which gives false.
// After true, the caller owns `out` and has to release it.
bool arrow_stream_next(ArrowArrayStream* stream, ArrowArray* out) {
  int rc = call_producer([&]() { return stream->get_next(stream, out); });
  if (rc != 0) stream_failed(stream, rc);
  return out->release != nullptr;
}

void arrow_release_stream(ArrowArrayStream* stream) {
  if (stream->release != nullptr) stream->release(stream);
  // Makes a second call do nothing, and lets arrow_stream_of() recognise the stream as used up.
  stream->release = nullptr;
}

[[noreturn]] void arrow_vctr_short() {
  throw quintarel_error_arrow_invalid(_("The vctr holds fewer values than its indices."));
}

// Accepts only indices that rise by one and gives them as a zero-based range: 5, 6, 7 become
// *first = 4 and *length = 3. Whether the chunks hold that many values is not checked here.
SEXP arrow_vctr_chunks(SEXP x, int64_t* first, int64_t* length) {
  SEXP chunks = Rf_getAttrib(x, Rf_install("chunks"));
  if (TYPEOF(chunks) != VECSXP) invalid(_("Invalid Arrow array: the vctr has no chunks."));
  R_xlen_t n = XLENGTH(x);
  *length = n;
  *first = 0;
  // An empty vctr has no first index to read.
  if (n == 0) return chunks;
  *first = int64_t(INTEGER_ELT(x, 0)) - 1;
  // Catches a missing first index too, as NA_INTEGER is the lowest int; it is widened before the
  // subtraction, which would overflow otherwise.
  if (*first < 0) invalid(_("Invalid Arrow array: the vctr's indices are not a slice."));
  // Read by regions, so that a compact sequence stays compact.
  int block[4096];
  for (R_xlen_t begin = 0; begin < n; begin += 4096) {
    // The last block is shorter, and `got` says by how much: 5000 indices are read as 4096 and
    // then 904.
    R_xlen_t got = INTEGER_GET_REGION(x, begin, 4096, block);
    for (R_xlen_t j = 0; j < got; ++j)
      if (block[j] == NA_INTEGER || int64_t(block[j]) - 1 != *first + begin + j)
        invalid(_("Invalid Arrow array: the vctr's indices are not a slice."));
  }
  return chunks;
}

// Gives -1 for what is neither a vctr nor an array. A stream is among these, since its length is
// not known before it is read.
int64_t arrow_input_length(SEXP x) {
  if (is_arrow_vctr(x)) return XLENGTH(x);
  if (!is_arrow_array(x)) return -1;
  const ArrowSchema* schema;
  const ArrowArray* array = arrow_array_of(x, &schema);
  if (array->length < 0) invalid(_("Invalid Arrow array: it has a negative length or offset."));
  return array->length;
}

// Lets a type be refused before any data is read. The form and the two outputs are dropped; only
// the exceptions matter.
void arrow_check_schema(const ArrowSchema* schema) {
  if (schema == nullptr || schema->release == nullptr || schema->format == nullptr)
    invalid(_("Invalid Arrow array: its schema is missing or released."));
  if (std::string(schema->format) == "+s") schema = column_schema(schema);
  int width;
  bool is_signed;
  form_of(schema, false, &width, &is_signed);
}

// The pointer may be null, which arrow_check_schema() and arrow_column() both refuse.
const ArrowSchema* arrow_vctr_schema(SEXP x) {
  SEXP tag = Rf_getAttrib(x, Rf_install("schema"));
  if (TYPEOF(tag) != EXTPTRSXP || !Rf_inherits(tag, "nanoarrow_schema"))
    invalid(_("Invalid Arrow array: the vctr has no schema."));
  return static_cast<const ArrowSchema*>(R_ExternalPtrAddr(tag));
}
