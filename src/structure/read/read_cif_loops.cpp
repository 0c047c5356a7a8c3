#include "read/read_cif_loops.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "read/input_checks.h"
#include "read/read_text.h"
#include "util/decimal_text.h"
#include "util/fatal.h"
#include "util/parallel.h"
#include "util/text_format.h"
#include "util/trim.h"

namespace durezuzir {

const char* const kCifCellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                     "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

namespace {

const ByteSet kTokenDelimiters(" \t\n\r");
const int kMinRowTokens = 5;

// The five atom-site columns that the reader needs, in the order rows are distributed.
const char* const kAtomTags[5] = {"_atom_site_label", "_atom_site_type_symbol",
                                  "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"};
// The five bond columns, in the same sense.
const char* const kBondTags[5] = {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2",
                                  "_geom_bond_distance", "_geom_bond_site_symmetry_2",
                                  "_ccdc_geom_bond_type"};

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

bool contains(std::string_view line, const char* text) {
  return line.find(text) != std::string_view::npos;
}

// A tag of the atom-site category itself: not of _atom_site_aniso_ nor of _atom_sites_.
bool is_atom_site_tag(std::string_view tag) {
  return tag.compare(0, 11, "_atom_site_") == 0 && tag.compare(0, 17, "_atom_site_aniso_") != 0;
}

// A line that ends the rows of a loop: empty, a tag, a new loop or a new data block.
bool ends_rows(std::string_view row) {
  return row.empty() || row[0] == '_' || istarts_with(row, "loop_") || istarts_with(row, "data_");
}

// Loop rows are read in chunks of this many lines, on several threads once there are at least
// kParallelRowLines of them; the bounds depend on the line count alone.
const size_t kRowChunkLines = 16384;
const size_t kParallelRowLines = 65536;
// Lines between two looks of a chunk's first pass at whether an earlier chunk stopped.
const size_t kStopCheckLines = 1024;

// What a byte is to the row splitter: part of a value, a delimiter, or the end of the row (NUL).
enum RowByte : unsigned char { kValueByte, kDelimiterByte, kEndByte };

struct RowByteTable {
  RowByte kind[256];
  RowByteTable() {
    for (int b = 0; b < 256; b++) {
      const char c = static_cast<char>(b);
      kind[b] = c == '\0' ? kEndByte : kTokenDelimiters.contains(c) ? kDelimiterByte : kValueByte;
    }
  }
  RowByte operator[](char c) const { return kind[static_cast<unsigned char>(c)]; }
};

const RowByteTable kRowBytes;

// The columns of a loop's rows: for each token number up to needed (1-based), the column it fills
// or -1; a row needs at least five tokens and one for every column that the reader takes. A row
// may hold at most max_values tokens, any number when it is 0.
struct RowColumns {
  std::vector<int> column_of;
  int needed;
  int max_values;
};

RowColumns row_columns(const int* columns, int max_values) {
  int needed = kMinRowTokens;
  for (int c = 0; c < 5; c++) needed = std::max(needed, columns[c]);
  std::vector<int> column_of(static_cast<size_t>(needed) + 1, -1);
  for (int c = 0; c < 5; c++) column_of[static_cast<size_t>(columns[c])] = c;
  return {std::move(column_of), needed, max_values};
}

// How the values of a row fit its loop.
enum class RowFit { kFits, kShort, kLong };

// The five column values of a row, split as tokenize_views splits it, up to its first NUL or the
// first value that begins with "#" (a comment to the end of the line); kShort when the row has
// fewer tokens than needed, kLong when it has more than cols.max_values.
RowFit pick_row_values(std::string_view row, const RowColumns& cols, std::string_view* values) {
  const char* p = row.data();
  const char* const end = p + row.size();
  // Past the columns that the reader takes, tokens are only counted, up to one too many.
  const int limit = cols.max_values > 0 ? cols.max_values + 1 : cols.needed;
  int k = 0;
  while (k < limit) {
    while (p < end && kRowBytes[*p] == kDelimiterByte) ++p;
    if (p == end || kRowBytes[*p] == kEndByte || *p == '#') break;
    const char* const start = p;
    while (p < end && kRowBytes[*p] == kValueByte) ++p;
    k++;
    if (k > cols.needed) continue;
    const int c = cols.column_of[static_cast<size_t>(k)];
    if (c >= 0) values[c] = std::string_view(start, static_cast<size_t>(p - start));
  }
  if (k < cols.needed) return RowFit::kShort;
  return cols.max_values > 0 && k > cols.max_values ? RowFit::kLong : RowFit::kFits;
}

// A line that a run of rows cannot go past: the line ending the rows, a line with a stray carriage
// return, a row that is too short or too long.
enum class RowStop { kNone, kEnd, kStrayCr, kShortRow, kLongRow };

// Where the values of a line of a loop lie, found by the first pass over its rows for the second:
// per value the offset of its first byte in the line and its size, in a byte each (rows are
// mostly far shorter). A comment line and a line too long for these offsets (split again when its
// values are put) are marked in their first value.
struct ValueSpan {
  uint8_t start;
  uint8_t size;
};
const size_t kSpanLineLimit = 0xFE;
const ValueSpan kCommentLine = {0xFF, 0};
const ValueSpan kLongLine = {0xFF, 1};

bool same_span(const ValueSpan& a, const ValueSpan& b) {
  return a.start == b.start && a.size == b.size;
}

// One chunk of the lines of a loop's rows: its lines, what stopped its rows, and its rows' texts
// and bytes (NULs included) per column, then where they go in the columns.
struct RowChunk {
  size_t first = 0;
  size_t last = 0;
  RowStop stop = RowStop::kNone;
  size_t rows = 0;
  size_t chars[5] = {0, 0, 0, 0, 0};
  size_t row_at = 0;
  size_t char_at[5] = {0, 0, 0, 0, 0};
};

// Notes where the values of a row lie in its line.
void note_value_spans(std::string_view line, const std::string_view* values, ValueSpan* spans) {
  if (line.size() > kSpanLineLimit) {
    spans[0] = kLongLine;
    return;
  }
  for (int c = 0; c < 5; c++) {
    spans[c].start = static_cast<uint8_t>(values[c].data() - line.data());
    spans[c].size = static_cast<uint8_t>(values[c].size());
  }
}

// First pass over chunk k: the first line that stops its rows (the chunk ends there), the room
// its rows take, and where the values of each of its lines lie (spans, five per line). It gives
// up when an earlier chunk stops, since its lines then lie beyond the loop.
void measure_row_chunk(const std::vector<std::string_view>& lines, const RowColumns& cols,
                       size_t k, const std::atomic<size_t>& first_stop, RowChunk& chunk,
                       ValueSpan* spans) {
  std::string_view values[5];
  for (size_t i = chunk.first; i < chunk.last; i++, spans += 5) {
    if ((i - chunk.first) % kStopCheckLines == 0 && first_stop.load() < k) return;
    const std::string_view row = trim_view(lines[i]);
    RowStop stop = RowStop::kNone;
    if (has_stray_carriage_return(lines[i])) {
      stop = RowStop::kStrayCr;
    } else if (ends_rows(row)) {
      stop = RowStop::kEnd;
    } else if (row[0] == '#') {
      spans[0] = kCommentLine;
      continue;
    } else {
      const RowFit fit = pick_row_values(row, cols, values);
      if (fit == RowFit::kShort) stop = RowStop::kShortRow;
      if (fit == RowFit::kLong) stop = RowStop::kLongRow;
    }
    if (stop != RowStop::kNone) {
      chunk.stop = stop;
      chunk.last = i;
      return;
    }
    chunk.rows++;
    for (int c = 0; c < 5; c++) chunk.chars[c] += values[c].size() + 1;
    note_value_spans(lines[i], values, spans);
  }
}

// Second pass: the chunk's rows (up to its stop) written to their places in the columns.
void put_row_chunk(const std::vector<std::string_view>& lines, const RowColumns& cols,
                   const RowChunk& chunk, const ValueSpan* spans, TextColumn* const* lists) {
  size_t row = chunk.row_at;
  size_t at[5];
  std::copy(chunk.char_at, chunk.char_at + 5, at);
  std::string_view values[5];
  for (size_t i = chunk.first; i < chunk.last; i++, spans += 5) {
    if (same_span(spans[0], kCommentLine)) continue;
    if (same_span(spans[0], kLongLine)) {
      pick_row_values(trim_view(lines[i]), cols, values);
    } else {
      for (int c = 0; c < 5; c++) values[c] = lines[i].substr(spans[c].start, spans[c].size);
    }
    for (int c = 0; c < 5; c++) {
      lists[c]->put(row, at[c], values[c]);
      at[c] += values[c].size() + 1;
    }
    row++;
  }
}

// Chunks of the lines [first, nlines), at least one (empty when there are no lines).
std::vector<RowChunk> row_chunks(size_t first, size_t nlines) {
  first = std::min(first, nlines);
  const size_t rest = nlines - first;
  const size_t chunk_lines = chunk_size_for(rest, kParallelRowLines, kRowChunkLines);
  std::vector<RowChunk> chunks(std::max<size_t>(chunk_count(rest, chunk_lines), 1));
  for (size_t k = 0; k < chunks.size(); k++) {
    chunks[k].first = std::min(first + k * chunk_lines, nlines);
    chunks[k].last = std::min(chunks[k].first + chunk_lines, nlines);
  }
  return chunks;
}

// First pass over every chunk (spans holds five per line from the first chunk's first line on);
// returns the first chunk whose rows stopped, or the number of chunks. Chunks after one that
// stopped are passed over: their lines lie beyond the loop.
size_t measure_row_chunks(const std::vector<std::string_view>& lines, const RowColumns& cols,
                          std::vector<RowChunk>& chunks, ValueSpan* spans) {
  std::atomic<size_t> first_stop{chunks.size()};
  for_each_chunk(chunks.size(), [&](size_t k) {
    if (k > first_stop.load()) return;
    RowChunk& chunk = chunks[k];
    ValueSpan* chunk_spans = spans + 5 * (chunk.first - chunks[0].first);
    measure_row_chunk(lines, cols, k, first_stop, chunk, chunk_spans);
    if (chunk.stop == RowStop::kNone) return;
    size_t seen = first_stop.load();
    while (k < seen && !first_stop.compare_exchange_weak(seen, k)) {
    }
  });
  return first_stop.load();
}

// Places the rows of chunks [0, used) after what lists hold and makes room for them.
void place_row_chunks(std::vector<RowChunk>& chunks, size_t used, TextColumn* const* lists) {
  size_t row = lists[0]->size();
  size_t at[5];
  for (int c = 0; c < 5; c++) at[c] = lists[c]->char_count();
  for (size_t k = 0; k < used; k++) {
    chunks[k].row_at = row;
    row += chunks[k].rows;
    for (int c = 0; c < 5; c++) {
      chunks[k].char_at[c] = at[c];
      at[c] += chunks[k].chars[c];
    }
  }
  for (int c = 0; c < 5; c++) {
    lists[c]->extend(row - lists[c]->size(), at[c] - lists[c]->char_count());
  }
}

// Powers of ten that a double holds exactly, and the most digits whose number it holds exactly
// (10^15 < 2^53).
const double kExactPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
const int kMaxExactDigits = 15;

// A text "[-]digits[.digits]" of at most kMaxExactDigits digits, alone or before "(": its digits
// as a whole number over the power of ten of its fraction digits, both exact, so that the one
// rounding of the division gives strtod's bits. Returns the length of the number, 0 for any other
// text.
size_t read_short_decimal(std::string_view text, double& value) {
  const bool negative = !text.empty() && text[0] == '-';
  uint64_t digits = 0;
  int count = 0;
  int fraction = 0;
  bool point = false;
  size_t i = negative ? 1 : 0;
  for (; i < text.size(); i++) {
    const char c = text[i];
    if (is_decimal_digit(c)) {
      if (++count > kMaxExactDigits) return 0;
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      fraction += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0 || (i < text.size() && text[i] != '(')) return 0;
  value = static_cast<double>(digits) / kExactPowersOfTen[fraction];
  if (negative) value = -value;
  return i;
}

// A decimal number as decimal_number_end finds it, to strtod's bits: from_chars rounds as strtod
// does; what it does not take (a leading '+', a value out of range) goes through strtod, as all
// does with a library that has no from_chars for double (__cpp_lib_to_chars unset).
double decimal_value(std::string_view number) {
  double value = 0;
  if (read_short_decimal(number, value) == number.size()) return value;
#if defined(__cpp_lib_to_chars)
  const char* const end = number.data() + number.size();
  const std::from_chars_result r = std::from_chars(number.data(), end, value);
  if (r.ec == std::errc() && r.ptr == end) return value;
#endif
  return std::strtod(std::string(number).c_str(), nullptr);
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_decimal_digit);
}

// "(digits)": the standard uncertainty that may follow a number.
bool is_uncertainty(std::string_view text) {
  return text.size() >= 2 && text.front() == '(' && text.back() == ')' &&
         all_digits(text.substr(1, text.size() - 2));
}

// One scan: the lines, the current line and what was found so far.
class CifScanner {
 public:
  CifScanner(const std::vector<std::string_view>& lines, const std::string& path)
      : lines_(lines), path_(path) {}

  // Runs the line loop to its end (first complete atom-site loop, or the end of the lines).
  CifScan scan();

 private:
  void handle_line(std::string_view line);
  // A data block begins: what earlier blocks gave is dropped, so that the cell, the operations,
  // the names and the bonds are those of the block that holds the atoms.
  void start_block(std::string_view name);
  // Sets the cell entry of the first cell tag that the line contains; false when none. Fatal when
  // the line holds no number after the tag.
  bool read_cell_tag(std::string_view line);
  void skip_text_field();
  void dispatch_loop();
  void read_symmetry_rows(size_t start, bool id_column);
  void read_atom_loop(size_t start);
  void read_bond_loop(size_t start);
  // Reads the tag lines from start; each tag that contains names[c] sets column c (1-based tag
  // number, 0 when absent). Returns the first line after the tags.
  size_t scan_tags(size_t start, const char* const* names, int count, int* columns,
                   int* fract_seen);
  // Appends the value of each of the five columns of every row from start on to lists[c]; fatal
  // at place for a row that is too short, and for an atom-site row that is too long. With
  // first_is_row, the first line that is no comment is a row whatever it holds (an empty or
  // "loop_" line there is a row without values). Returns the line that ended the rows (or the end).
  size_t read_rows(size_t start, const RowColumns& cols, TextColumn* const* lists,
                   const FatalPlace& place, bool first_is_row);
  // Appends the first line from start that is no comment as a row to lists; returns the line
  // after it (or the end).
  size_t read_first_row(size_t start, const RowColumns& cols, const FatalPlace& place,
                        TextColumn* const* lists);
  // The fatal error of row i that stop names (a short or a long row).
  [[noreturn]] void fatal_row(RowStop stop, const FatalPlace& place, const RowColumns& cols,
                              size_t i) const;
  std::string_view trimmed(size_t i) const;

  const std::vector<std::string_view>& lines_;
  const std::string& path_;
  size_t pos_ = 0;  // current line
  CifScan found_;
};

}  // namespace

bool cif_coordinate(std::string_view text, double& value) {
  double short_value = 0;
  const size_t short_end = read_short_decimal(text, short_value);
  if (short_end > 0) {
    if (short_end < text.size() && !is_uncertainty(text.substr(short_end))) return false;
    value = short_value;
    return true;
  }
  const size_t end = decimal_number_end(text, 0);
  if (end == 0) return false;
  const std::string_view number = text.substr(0, end);
  const std::string_view rest = text.substr(end);
  if (rest.empty() || is_uncertainty(rest)) {
    value = decimal_value(number);
    return true;
  }
  // A fraction of two integers, such as 1/4 in older files.
  const bool integer = all_digits(number[0] == '-' || number[0] == '+' ? number.substr(1) : number);
  if (!integer || rest[0] != '/' || !all_digits(rest.substr(1))) return false;
  const double denominator = decimal_value(rest.substr(1));
  if (denominator == 0) return false;
  value = decimal_value(number) / denominator;
  return true;
}

std::string_view cif_line_value(std::string_view line) {
  size_t blank = line.find_first_of(" \t");
  return blank == std::string_view::npos ? line : line.substr(blank + 1);
}

std::string_view CifScanner::trimmed(size_t i) const {
  reject_stray_carriage_return(lines_[i], place::kCifStrayCr, path_);
  return trim_view(lines_[i]);
}

CifScan CifScanner::scan() {
  while (pos_ < lines_.size()) {
    const std::string_view line = trimmed(pos_);
    if (line.empty() || line[0] == '#') {
      pos_++;
    } else if (line[0] == ';') {
      skip_text_field();
    } else {
      handle_line(line);
    }
  }
  return std::move(found_);
}

CifScan scan_cif_lines(const std::vector<std::string_view>& lines, const std::string& path) {
  return CifScanner(lines, path).scan();
}

// Passes over a text field up to and including the next line that begins with ";" untrimmed; fatal
// when none does, as the field would swallow the rest of the file, atoms included.
void CifScanner::skip_text_field() {
  size_t i = pos_ + 1;
  while (i < lines_.size() && (lines_[i].empty() || lines_[i][0] != ';')) i++;
  if (i == lines_.size()) {
    fatal_error(place::kCifTextFieldOpen,
                strprintf("Text field opened at line %zu of file \"%s\" is never closed by a line "
                          "beginning with \";\"\n",
                          pos_ + 1, path_.c_str()));
  }
  // What follows the closing ";" on its line is outside the field.
  reject_stray_carriage_return(lines_[i], place::kCifStrayCr, path_);
  pos_ = i + 1;
}

bool CifScanner::read_cell_tag(std::string_view line) {
  for (int i = 0; i < 6; i++) {
    if (contains(line, kCifCellTags[i])) {
      const std::string value(cif_line_value(line));
      char* end = nullptr;
      found_.cell[i] = std::strtod(value.c_str(), &end);
      // A value on the next line, "?" or "." would read as 0 and blame the cell, not the line.
      if (end == value.c_str()) {
        fatal_error(place::kCifCellTagNoNumber,
                    strprintf("%s at line %zu of file \"%s\" holds no number on its line\n",
                              kCifCellTags[i], pos_ + 1, path_.c_str()));
      }
      found_.cell_given[i] = true;
      return true;
    }
  }
  return false;
}

void CifScanner::handle_line(std::string_view line) {
  if (istarts_with(line, "data_")) {
    start_block(line.substr(5));
  } else if (contains(line, "_chemical_name_common")) {
    std::string value(cif_line_value(line));
    sg_triml(value);
    sg_trimr(value);
    found_.chemical_name = value;
    found_.identifier = value;
  } else if (contains(line, "_space_group_IT_number")) {
    found_.spacegroup_number = clamped_int(std::string(cif_line_value(line)));
  } else if (contains(line, "_symmetry_space_group_name_H-M_alt") ||
             contains(line, "_symmetry_space_group_name_H-M") ||
             contains(line, "_space_group_name_H-M_alt")) {
    std::string value(cif_line_value(line));
    found_.spacegroup_name = trim(value);
  } else if (!read_cell_tag(line)) {
    if (contains(line, "loop_")) {
      dispatch_loop();
      return;
    }
  }
  pos_++;
}

void CifScanner::start_block(std::string_view name) {
  // Which loop was passed over for a missing column still explains a file without atoms.
  std::string missing_atom_tag = std::move(found_.missing_atom_tag);
  found_ = CifScan();
  found_.missing_atom_tag = std::move(missing_atom_tag);
  found_.identifier = std::string(name);
}

void CifScanner::dispatch_loop() {
  const size_t loop_line = pos_;
  if (loop_line + 1 >= lines_.size()) {
    pos_ = lines_.size();
    return;
  }
  size_t deciding = loop_line + 1;
  bool id_column = false;
  const std::string_view first = trimmed(deciding);
  // Both identifier tags put an identifier column before the operation column.
  if (contains(first, "_symmetry_equiv_pos_site_id") || contains(first, "_space_group_symop_id")) {
    id_column = true;
    deciding++;
    if (deciding >= lines_.size()) {
      pos_ = lines_.size();
      return;
    }
  }
  const std::string_view tag = trimmed(deciding);
  if (contains(tag, "_symmetry_equiv_pos_as_xyz") ||
      contains(tag, "_space_group_symop_operation_xyz")) {
    read_symmetry_rows(deciding + 1, id_column);
  } else if (contains(tag, "_atom_site")) {
    read_atom_loop(deciding);
  } else if (contains(tag, "_geom_bond") || contains(tag, "_ccdc_geom")) {
    read_bond_loop(deciding);
  } else {
    pos_ = deciding + 1;
  }
}

void CifScanner::read_symmetry_rows(size_t start, bool id_column) {
  for (size_t i = start; i < lines_.size(); i++) {
    const std::string_view row = trimmed(i);
    if (ends_rows(row)) {
      pos_ = i;
      return;
    }
    if (row[0] == '#') continue;
    std::string text(id_column ? cif_line_value(row) : row);
    sg_trim(text);
    if (!text.empty()) found_.operations.push_back(text);
  }
  pos_ = lines_.size();
}

size_t CifScanner::scan_tags(size_t start, const char* const* names, int count, int* columns,
                             int* fract_seen) {
  for (int c = 0; c < count; c++) columns[c] = 0;
  int k = 0;
  size_t i = start;
  for (; i < lines_.size(); i++) {
    const std::string_view tag = trimmed(i);
    if (tag.empty() || tag[0] != '_') break;
    k++;
    for (int c = 0; c < count; c++) {
      if (contains(tag, names[c])) {
        columns[c] = k;
        if (fract_seen != nullptr && c >= 2) (*fract_seen)++;
        break;
      }
    }
  }
  return i;
}

void CifScanner::read_atom_loop(size_t start) {
  int columns[5];
  size_t i = scan_tags(start, kAtomTags, 5, columns, &found_.fract_tag_count);
  for (int c = 0; c < 5; c++) {
    if (columns[c] == 0) {
      // Bond loops led by _geom_bond_atom_site_label_1 and aniso loops also land here; they are no
      // atom-site loops and cannot lack its columns.
      if (found_.missing_atom_tag.empty() && is_atom_site_tag(trimmed(start))) {
        found_.missing_atom_tag = kAtomTags[c];
      }
      pos_ = i;
      return;
    }
  }
  found_.atom_loop_read = true;
  Atoms& atoms = found_.atoms;
  TextColumn* lists[5] = {&atoms.label, &atoms.type_symbol, &atoms.fract_x, &atoms.fract_y,
                          &atoms.fract_z};
  // Rows are read one per line: a line of more values than tags would hide atoms after its first.
  const int ntags = static_cast<int>(i - start);
  read_rows(i, row_columns(columns, ntags), lists, place::kCifAtomRowShort, true);
  pos_ = lines_.size();  // the scan ends with the first complete atom-site loop
}

void CifScanner::read_bond_loop(size_t start) {
  int columns[5];
  size_t i = scan_tags(start, kBondTags, 5, columns, nullptr);
  pos_ = i;
  for (int c = 0; c < 5; c++) {
    if (columns[c] == 0) return;
  }
  Bonds& bonds = found_.bonds;
  TextColumn* lists[5] = {&bonds.label_1, &bonds.label_2, &bonds.distance, &bonds.site_symmetry_2,
                          &bonds.bond_type};
  pos_ = read_rows(i, row_columns(columns, 0), lists, place::kCifBondRowShort, false);
}

size_t CifScanner::read_rows(size_t start, const RowColumns& cols, TextColumn* const* lists,
                             const FatalPlace& place, bool first_is_row) {
  const size_t nlines = lines_.size();
  size_t i = start;
  if (first_is_row) i = read_first_row(start, cols, place, lists);
  std::vector<RowChunk> chunks = row_chunks(i, nlines);
  const size_t nchunks = chunks.size();
  // Left uninitialised: only the lines that the first pass reaches are written and read.
  const std::unique_ptr<ValueSpan[]> spans(new ValueSpan[5 * (nlines - chunks[0].first)]);
  const size_t stopped = measure_row_chunks(lines_, cols, chunks, spans.get());
  size_t end = nlines;
  if (stopped < nchunks) {
    end = chunks[stopped].last;
    const RowStop stop = chunks[stopped].stop;
    if (stop == RowStop::kStrayCr) trimmed(end);
    if (stop == RowStop::kShortRow || stop == RowStop::kLongRow) fatal_row(stop, place, cols, end);
  }
  const size_t used = std::min(stopped + 1, nchunks);
  place_row_chunks(chunks, used, lists);
  for_each_chunk(used, [&](size_t k) {
    put_row_chunk(lines_, cols, chunks[k], spans.get() + 5 * (chunks[k].first - chunks[0].first),
                  lists);
  });
  return end;
}

size_t CifScanner::read_first_row(size_t start, const RowColumns& cols, const FatalPlace& place,
                                  TextColumn* const* lists) {
  for (size_t i = start; i < lines_.size(); i++) {
    const std::string_view row = trimmed(i);
    if (!row.empty() && row[0] == '#') continue;
    std::string_view values[5];
    const RowFit fit = pick_row_values(row, cols, values);
    if (fit == RowFit::kShort) fatal_row(RowStop::kShortRow, place, cols, i);
    if (fit == RowFit::kLong) fatal_row(RowStop::kLongRow, place, cols, i);
    for (int c = 0; c < 5; c++) lists[c]->push_back(values[c]);
    return i + 1;
  }
  return lines_.size();
}

void CifScanner::fatal_row(RowStop stop, const FatalPlace& place, const RowColumns& cols,
                           size_t i) const {
  const std::string row(trim_view(lines_[i]));
  if (stop == RowStop::kShortRow) {
    fatal_error(place, "Not enough columns: " + row + "\nAt least 5 columns are expected!\n");
  }
  fatal_error(place::kCifAtomRowLong,
              "Atom-site row at line " + std::to_string(i + 1) + " of file \"" + path_ +
                  "\" holds more values than the loop's " + std::to_string(cols.max_values) +
                  " tags (one row per line): " + row + "\n");
}

}  // namespace durezuzir
