// Line scanner of one CIF reading: interprets the lines in order up to the end of the first
// complete atom-site loop and fills the text members of a FileIO object.
#ifndef FILEIO_READ_CIF_LOOPS_H
#define FILEIO_READ_CIF_LOOPS_H

#include <cstddef>
#include <string>
#include <vector>

class FileIO;
struct FatalPlace;

// Index of each cell tag in cell_latt: a, b, c, alpha, beta, gamma.
extern const char* const kCifCellTags[6];

class CifReader {
 public:
  CifReader(FileIO& io, const std::vector<std::string>& lines);

  // Runs the line loop to its end (first complete atom-site loop, or the end of the lines).
  void scan();

  // Fractional-coordinate tags seen in all atom-site loops, complete or not.
  int fract_tag_count() const { return fract_tags_; }
  // True when the file gave cell tag i (order of kCifCellTags).
  bool cell_given(int i) const { return cell_given_[i]; }
  // True once a complete atom-site loop was read (its rows may be none).
  bool atom_loop_read() const { return atom_loop_read_; }
  // First column missing from the first atom-site loop passed over; empty when none was.
  const std::string& missing_atom_tag() const { return missing_atom_tag_; }

 private:
  void handle_line(const std::string& line);
  // Sets the cell entry of the first cell tag that the line contains; false when none. Fatal when
  // the line holds no number after the tag.
  bool read_cell_tag(const std::string& line);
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
  // at place for a row that is too short. With first_is_row, the first line that is no comment is
  // a row whatever it holds (an empty or "loop_" line there is a row without values). Returns the
  // line that ended the rows (or the end).
  size_t read_rows(size_t start, const int* columns, std::vector<std::string>* const* lists,
                   const FatalPlace& place, bool first_is_row);
  std::string trimmed(size_t i) const;

  FileIO& io_;
  const std::vector<std::string>& lines_;
  size_t pos_ = 0;  // current line
  int fract_tags_ = 0;
  bool cell_given_[6] = {false, false, false, false, false, false};
  bool atom_loop_read_ = false;
  std::string missing_atom_tag_;
};

// Text after the first blank or tab of a trimmed line; the whole line when it holds neither.
std::string cif_line_value(const std::string& line);

#endif
