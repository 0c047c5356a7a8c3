// XYZ reader: an atom count, a comment line, then one "symbol x y z" line per atom.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileio.h"
#include "read/input_checks.h"
#include "read/read_text.h"
#include "util/fatal.h"
#include "util/text_format.h"
#include "util/trim.h"
#include "util/words.h"

using namespace durezuzir;

namespace {

// One line with its line feed removed and, for CR LF files, its carriage return too; fatal for a
// carriage return inside it, as the count, comment and atom lines are taken by their position.
bool read_line(std::istream& in, std::string& line, const char* path) {
  if (!std::getline(in, line)) return false;
  reject_stray_carriage_return(line, place::kXyzStrayCr, path);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The leading integer of the count line (as strtol reads it). A line without one is fatal: read
// as 0 atoms it would turn a broken or foreign file into an empty structure without a word.
int atom_count(const std::string& line, const char* path) {
  const char* const start = line.c_str();
  char* end = nullptr;
  const long count = std::strtol(start, &end, 10);
  if (end == start)
    fatal_error(place::kXyzBadCount,
                strprintf("No atom count in line 1 of XYZ file \"%s\": the line begins with no "
                          "integer\n",
                          path));
  if (count < 0 || count > INT_MAX)
    fatal_error(place::kXyzBadCount,
                strprintf("Invalid atom count %ld in line 1 of XYZ file \"%s\"\n", count, path));
  return static_cast<int>(count);
}

}  // namespace

void FileIO::read_data_xyz(const char* path) {
  InputFile file(path, place::kXyzOpen);
  print_reading_file(path);
  const std::string text = file.read_text();
  TextStream in(text);

  std::string line;
  read_line(in, line, path);
  const int n = atom_count(line, path);
  read_line(in, line, path);  // comment line

  // The arrays grow with the lines read, so a count larger than the file never allocates.
  std::vector<int> atypes;
  std::vector<double> x;
  for (int i = 0; i < n; i++) {
    const long line_number = i + 3L;
    if (!read_line(in, line, path))
      fatal_error(place::kXyzTooFewLines, strprintf("XYZ file \"%s\" ends at line %ld: its count "
                                                    "line gives %d atoms, the file holds %d atom "
                                                    "lines\n",
                                                    path, line_number, n, i));
    triml(line);
    // Fields are the runs of text between blanks; a tab is an ordinary character.
    const std::vector<std::string> fields = split_string_dl(line, ' ');
    if (fields.size() < 4)
      fatal_error(
          place::kXyzShortLine,
          strprintf(
              "Line %ld of XYZ file \"%s\" does not hold an element symbol and three coordinates\n",
              line_number, path));
    const int atype = find_element_index_two_then_one_letter(fields[0]);
    if (atype < 0)
      fatal_error(place::kXyzUnknownElement,
                  strprintf("Unknown element symbol \"%s\" at line %ld of file \"%s\"\n",
                            fields[0].c_str(), line_number, path));
    atypes.push_back(atype);
    for (int d = 1; d <= 3; d++) x.push_back(std::strtod(fields[d].c_str(), nullptr));
    check_coordinate_line(&x[x.size() - 3], place::kXyzNotFinite, line_number, path);
  }

  natoms_cif = n;
  cif_atypes.swap(atypes);
  cif_x.swap(x);
}
