// Line scanner of one CIF reading: interprets the lines in order up to the end of the first
// complete atom-site loop and returns what they hold, for read_data_cif to check and apply.
#ifndef FILEIO_READ_CIF_LOOPS_H
#define FILEIO_READ_CIF_LOOPS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio.h"

namespace durezuzir {

// Index of each cell tag in CifScan::cell: a, b, c, alpha, beta, gamma.
extern const char* const kCifCellTags[6];

// What the lines of one CIF file give; a member the file does not set stays empty or unset.
struct CifScan {
  // The later of the block name and the common chemical name.
  std::optional<std::string> identifier;
  std::optional<std::string> chemical_name;
  std::optional<int> spacegroup_number;
  std::optional<std::string> spacegroup_name;
  // Cell parameters in the order of kCifCellTags; an entry counts only where cell_given says so.
  double cell[6] = {0, 0, 0, 0, 0, 0};
  bool cell_given[6] = {false, false, false, false, false, false};
  std::vector<std::string> operations;  // symmetry-operation texts in file order
  Atoms atoms;                          // columns of the first complete atom-site loop
  Bonds bonds;                          // columns of every complete bond loop before it
  // Fractional-coordinate tags seen in all atom-site loops, complete or not.
  int fract_tag_count = 0;
  // True once a complete atom-site loop was read (its rows may be none).
  bool atom_loop_read = false;
  // First column missing from the first atom-site loop passed over, in any block; empty when
  // none was.
  std::string missing_atom_tag;
};

// Scans the lines (views into the file's text) of the file at path (named in the messages) up to
// the end of the first complete atom-site loop or of the lines. A data block line met on the way
// starts afresh: the result holds what the last block begun gave. Fatal for a stray carriage
// return, a text field never closed, a cell tag without a number on its line, a row with too few
// values and an atom-site row with more values than its loop has tags.
CifScan scan_cif_lines(const std::vector<std::string_view>& lines, const std::string& path);

// Text after the first blank or tab of a trimmed line; the whole line when it holds neither.
std::string_view cif_line_value(std::string_view line);

// The value of a fractional-coordinate text: a decimal number, optionally followed by its standard
// uncertainty in parentheses (0.1234(5)), to the bits that strtod gives it; or a fraction of two
// integers (1/4 is 0.25, -1/3). False for any other text: "?", ".", "nan", "inf", "0x1p-3", "1/0".
bool cif_coordinate(std::string_view text, double& value);

}  // namespace durezuzir

#endif
