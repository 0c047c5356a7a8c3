// Pieces shared by the V2000 and V3000 halves of the MDL mol reader.
#ifndef FILEIO_READ_MOL_H
#define FILEIO_READ_MOL_H

#include <istream>
#include <string>

class FileIO;

namespace durezuzir {

// Atom count of a molecule whose V3000 body has not reached its COUNTS line yet.
constexpr int kMolNoCounts = -1;
// Element index of an atom slot that no atom line has filled.
constexpr int kMolEmptySlot = -1;

// Makes the per-molecule arrays long enough to hold molecule i (a new entry has no atom count
// yet); fatal for a negative index.
void mol_ensure_entry(FileIO& io, int i);
// Reads the next line and counts it; fatal for a carriage return inside it, as mol lines are
// taken by their position and columns. False at the end of the text.
bool read_mol_line(std::istream& in, std::string& line, long& line_count, const std::string& path);
// Element index of an atom symbol; fatal naming the symbol, the line and the file when unknown.
int mol_element_index(FileIO& io, const std::string& symbol);

}  // namespace durezuzir

#endif
