// Element lookups: symbol to index or bonding radius, mass to symbol, index to symbol, mass, radii.
#include <cmath>
#include <string>

#include "element_tables.h"
#include "fileio.h"
#include "util/fatal.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

// Radius given for a symbol that no row holds (one digit less than the placeholder of entry 0).
constexpr double kUnknownSymbolRadius = 9999.99;
// Largest absolute mass difference (atomic mass units) that matches a row.
constexpr double kMassTolerance = 0.1;

// Case changes touch only the letters A to Z and a to z.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Row whose two symbol characters equal the wanted ones, or -1. Only two characters are looked at.
int match_symbol_row(const char* symbol) {
  if (symbol == nullptr || symbol[0] == '\0') return -1;
  const char first = ascii_upper(symbol[0]);
  const char second = symbol[1] == '\0' ? ' ' : ascii_lower(symbol[1]);
  for (int row = 0; row < kElementRows; row++) {
    if (Elements_m[row].symbol[0] == first && Elements_m[row].symbol[1] == second) return row;
  }
  return -1;
}

// Lookups by index need a row; an index outside the table is a caller's fault, never a read.
void require_index(int index, int rows) {
  if (index < 0 || index >= rows) {
    fatal_error(place::kElementIndex,
                strprintf("Element index %d is outside the element table (0 to %d)\n", index,
                          rows - 1));
  }
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int FileIO::find_element_index_from_name(const char* symbol) const {
  return match_symbol_row(symbol);
}

double FileIO::find_element_radius_from_name(const char* symbol) const {
  const int row = match_symbol_row(symbol);
  return row < 0 ? kUnknownSymbolRadius : nw_elem_radius_m[row];
}

void FileIO::find_element_name_from_mass(double mass, char* name) const {
  for (int row = 0; row < kElementRows; row++) {
    if (std::fabs(Elements_m[row].mass - mass) < kMassTolerance) {
      if (row == 0) break;  // a mass near zero is no element
      name[0] = Elements_m[row].symbol[0];
      name[1] = Elements_m[row].symbol[1];
      name[2] = '\0';
      return;
    }
  }
  name[0] = 'A';
  name[1] = ' ';
  name[2] = '\0';
}

void FileIO::find_element_name_from_index(int index, char* name) const {
  require_index(index, kElementRows);
  name[0] = Elements_m[index].symbol[0];
  if (Elements_m[index].symbol[1] == ' ') {
    name[1] = '\0';
  } else {
    name[1] = Elements_m[index].symbol[1];
    name[2] = '\0';
  }
}

double FileIO::find_element_mass_from_index(int index) const {
  require_index(index, kElementRows);
  return Elements_m[index].mass;
}

double FileIO::find_element_radius_from_index_nw(int index) const {
  require_index(index, kNwRadiusEntries);
  return nw_elem_radius_m[index];
}

double FileIO::find_element_radius_from_index(int index) const {
  require_index(index, kElementRows);
  return covalent_radii()[index];
}

int FileIO::find_element_index_two_then_one_letter(const std::string& symbol) const {
  const int row = match_symbol_row(symbol.c_str());
  if (row >= 0) return row;
  // CIF type symbols carry charges and numbers after the element: C1, O2-, N+.
  if (symbol.size() >= 2 && is_ascii_letter(symbol[0]) && !is_ascii_letter(symbol[1])) {
    return match_symbol_row(symbol.substr(0, 1).c_str());
  }
  return -1;
}
