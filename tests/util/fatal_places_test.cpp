// The registry of fatal places and the README's table of them list the same places.
#include "util/fatal_places.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "death.h"
#include "util/fatal.h"

using namespace durezuzir;

namespace {

using PlaceKey = std::tuple<std::string, int, int>;  // unit, number (0: none), status

// Splits a Markdown table row into cells trimmed of spaces, starting after the leading bar; text
// after the last unescaped bar is dropped, so "| a | b |" gives {"a", "b"}. An escaped bar stays
// in its cell with its backslash.
std::vector<std::string> table_cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    // "\|" inside a cell is an escaped bar, not a column break.
    if (row[i] == '|' && row[i - 1] != '\\') {
      // A cell of only spaces has no non-space character, so find_first_not_of gives npos and the
      // cell is stored as "".
      const size_t first = cell.find_first_not_of(' ');
      const size_t last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// "736, 1865", "5500 to 5503" or "(none)" as the place numbers they name.
std::vector<int> place_numbers(const std::string& text) {
  if (text == "(none)") return {0};
  std::vector<int> numbers;
  std::istringstream in(text);
  std::string word;
  // Trace of "5500 to 5503": 5500 is pushed and kept as previous, "to" sets range, then 5501
  // through 5503 are pushed, giving four numbers in all.
  int previous = -1;
  bool range = false;
  while (in >> word) {
    if (word == "to") {
      range = true;
      continue;
    }
    // A trailing comma is harmless because std::stoi stops at the first non-digit, so "736," reads
    // as 736; a word that does not start with a number throws and fails the test.
    const int n = std::stoi(word);
    if (range) {
      for (int k = previous + 1; k <= n; ++k) numbers.push_back(k);
      range = false;
    } else {
      numbers.push_back(n);
    }
    previous = n;
  }
  return numbers;
}

std::multiset<PlaceKey> readme_places() {
  // If the README does not open, getline fails at once and the empty result trips the ASSERT in
  // the first test.
  std::ifstream in(std::string(CV_TEST_DATA) + "/../../README.md");
  std::multiset<PlaceKey> places;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    // Every level-two heading resets the state, so only rows under "## Fatal places", up to the
    // next "## " heading, are read.
    if (line.rfind("## ", 0) == 0) in_table = line == "## Fatal places";
    // Only rows that begin with a unit name count, so the header and the separator row are
    // skipped.
    const bool place_row = line.rfind("| cvutil |", 0) == 0 || line.rfind("| fileio |", 0) == 0;
    if (!in_table || !place_row) continue;
    const std::vector<std::string> cells = table_cells(line);
    if (cells.size() < 5) ADD_FAILURE() << "short row: " << line;
    if (cells.size() < 5) continue;
    // The unit is the first cell, the numbers the second and the status the last; a row naming
    // several numbers gives one key per number.
    for (int n : place_numbers(cells[1])) places.insert({cells[0], n, std::stoi(cells.back())});
  }
  return places;
}

TEST(FatalPlaces, ReadmeTableListsEveryPlaceOfTheRegistryOnce) {
  std::multiset<PlaceKey> registry;
  // A multiset keeps duplicates, so the exact-count checks below catch a place listed twice on
  // either side, and a status that differs counts as a missing key.
  for (const FatalPlace& p : kAllFatalPlaces) registry.insert({p.unit, p.number, p.status});
  const std::multiset<PlaceKey> readme = readme_places();
  ASSERT_FALSE(readme.empty()) << "no fatal-places table found in the README";
  for (const PlaceKey& k : registry) {
    EXPECT_EQ(readme.count(k), 1u) << std::get<0>(k) << " " << std::get<1>(k) << " status "
                                   << std::get<2>(k) << " in the README's table";
  }
  for (const PlaceKey& k : readme) {
    EXPECT_EQ(registry.count(k), 1u) << std::get<0>(k) << " " << std::get<1>(k) << " status "
                                     << std::get<2>(k) << " in the registry";
  }
}

TEST(FatalPlaces, NumbersAreUniqueWithinAUnit) {
  std::set<std::pair<std::string, int>> seen;
  for (const FatalPlace& p : kAllFatalPlaces) {
    // insert reports false in .second when the pair (unit, number) is already in the set.
    EXPECT_TRUE(seen.insert({p.unit, p.number}).second) << p.unit << " " << p.number;
  }
}

TEST(FatalPlacesDeathTest, RegistryPlaceGivesItsHeaderAndStatus) {
  // The header is "ERROR  durezuzir : <unit> : line <number> : " and the process exits with the
  // place's own status, so one place here ends with 1 and another with 255.
  EXPECT_FATAL(fatal_error(place::kNotWhole, "x\n"), 1, "ERROR  durezuzir : fileio : line 2670 : ");
  EXPECT_FATAL(fatal_error(place::kCifOpen, "y\n"), 255, "ERROR  durezuzir : fileio : line 1865 : ");
  // Number 0: the message alone.
  EXPECT_FATAL(fatal_error(place::kCountLinesOpen, "z\n"), 255, "^z\n$");
}

}  // namespace
