// read/: the readers, from an input file (CIF, PDB, XYZ, MDL mol) to FileIO's members. It
// includes util/, the shared headers of src/structure and its own folder, no other stage.
// Reading an input file whole, lines, number fields and summary lines shared by the readers.
#ifndef FILEIO_READ_TEXT_H
#define FILEIO_READ_TEXT_H

#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "util/fatal_places.h"

namespace durezuzir {

// An input file open for reading, closed when read or destroyed (also when a fatal error unwinds).
// Fatal at open_place ("Failed to open input file "<path>"") when the path cannot be opened or is
// a folder. Reading is fatal 5620 when a read fails (the reason named) and 5621 when memory runs
// out, so an error is never taken for the end of the file.
class InputFile {
 public:
  InputFile(const char* path, const FatalPlace& open_place);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Every byte of the rest of the file; closes it.
  std::string read_text();
  // line_views of the rest of the file, read into text (which must outlive them); closes it.
  std::vector<std::string_view> read_line_views(std::string& text);

 private:
  void close_file();
  // Reads to the end of the file onto text; fatal when a read fails.
  void append_rest(std::string& text) const;
  // Reads the size_hint_ bytes of a large regular file, from its start, into the empty text on
  // all threads; fatal when a read fails. The file's offset is left after the bytes read.
  void read_pieces(std::string& text) const;
  [[noreturn]] void fatal_read_failed(size_t bytes, int error) const;
  [[noreturn]] void fatal_out_of_memory(size_t bytes) const;
  // step(), or fatal 5621 naming the bytes of text read when memory runs out during it.
  template <class Step>
  auto within_memory(std::string& text, Step step) const -> decltype(step());

  std::string path_;
  int fd_ = -1;
  size_t size_hint_ = 0;  // size of a regular file when opened, else 0
};

// Every line of the text, split at line feeds and without them, as views into text, which must
// outlive them; a carriage return before a line feed stays part of its line, and a final line
// feed adds no empty line (as getline splits a stream).
std::vector<std::string_view> line_views(const std::string& text);

// An input stream over a text held elsewhere, not copied, for readers that take their lines one
// at a time; the text must outlive the stream.
class TextStream : public std::istream {
 public:
  explicit TextStream(const std::string& text);

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(const std::string& text);
  } buffer_;
};

// A field at fixed columns of a record, as the format's documents number them: 1-based first
// column and width.
struct FixedColumns {
  size_t first;
  size_t width;
};

// The text of a field, cut short where the line ends inside it; empty past the line end.
std::string column_text(std::string_view line, const FixedColumns& c);

// Leading base-10 whole number of a text by strtol's rules (blanks skipped, 0 without digits),
// clamped to the int range.
int clamped_int(const std::string& text);

// Prints "Reading file "<path>"... " and flushes when the readers' progress switch is on (it is
// off, and no code turns it on).
void print_reading_file(const char* path);

// Prints the six cell lines of a reader's summary (a, b, c, alpha, beta, gamma) on standard output.
void print_cell_lines(const double* cell);

}  // namespace durezuzir

#endif
