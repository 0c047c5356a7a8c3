// MDL mol V3000 body: "M  V30" lines of blank-separated tokens, grouped in blocks.
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "fileio.h"
#include "read/input_checks.h"
#include "read/read_mol.h"
#include "read/read_text.h"
#include "util/decimal_text.h"
#include "util/fatal.h"
#include "util/text_format.h"
#include "util/trim.h"

using namespace durezuzir;

namespace {

// A V3000 line longer than this is not read.
const size_t kMaxV3000LineLength = 32767;
const char* const kV3000Delimiters = " \t\n\r";
const char kContinuationMark = '-';

// Atom type of an R-group attachment, which the reader does not take.
const char* const kRGroupType = "R#";
// Tokens from this one on (counted from 1) are KEY=VALUE properties.
const size_t kFirstAtomProperty = 9;
const size_t kFirstBondProperty = 7;

// Token k (from 1) of a line; a missing token reads as empty.
const std::string& token(const std::vector<std::string>& tokens, size_t k) {
  static const std::string kNone;
  return k >= 1 && k <= tokens.size() ? tokens[k - 1] : kNone;
}

// True when every token from the first-th on is a KEY=VALUE property.
bool all_properties(const std::vector<std::string>& tokens, size_t first) {
  for (size_t k = first; k <= tokens.size(); k++)
    if (tokens[k - 1].find('=') == std::string::npos) return false;
  return true;
}

enum class LineRead { kFailed, kDone, kContinues };

// One physical line: read, split, checked as "M V30 ..." or "M END ..."; the "-" mark cut off.
// When the line cannot be read the tokens keep what they held.
LineRead read_physical_line(std::istream& in, std::vector<std::string>& tokens, long& line_count,
                            const std::string& path) {
  std::string line;
  if (!read_mol_line(in, line, line_count, path)) return LineRead::kFailed;
  if (line.size() > kMaxV3000LineLength) return LineRead::kFailed;
  tokenize(tokens, line.c_str(), kV3000Delimiters);
  if (tokens.size() < 2 || tokens[0] != "M" || (tokens[1] != "V30" && tokens[1] != "END"))
    return LineRead::kFailed;
  if (line.back() != kContinuationMark) return LineRead::kDone;
  // The last character belongs to the last token, so that token ends in the mark.
  tokens.back().pop_back();
  if (tokens.back().empty()) tokens.pop_back();
  return LineRead::kContinues;
}

}  // namespace

bool FileIO::ReadV3000Line(std::istream& in, std::vector<std::string>& tokens) {
  LineRead state = read_physical_line(in, tokens, mol_read_line, mol_read_path);
  if (state == LineRead::kFailed) return false;
  const size_t first_line_tokens = tokens.size();
  std::vector<std::string> next;
  while (state == LineRead::kContinues) {
    state = read_physical_line(in, next, mol_read_line, mol_read_path);
    if (state == LineRead::kFailed) {
      tokens.resize(first_line_tokens);
      return false;
    }
    tokens.insert(tokens.end(), next.begin() + 2, next.end());
  }
  return true;
}

// Runs of the body nest for each CTAB; the nesting is counted instead of recursing, so a file of
// many nested CTABs cannot exhaust the stack. Returns true when the body ended at "M  END".
bool FileIO::ReadV3000Block(std::istream& in, int i, bool /*verbose*/) {
  mol_ensure_entry(*this, i);
  const std::vector<std::string>& t = v3000_tokens;
  long depth = 0;
  for (;;) {
    bool at_end_line = false;
    bool stop = false;
    if (!ReadV3000Line(in, v3000_tokens)) {  // NOLINT(bugprone-branch-clone): END tested between
      stop = true;
    } else if (token(t, 2) == "END") {
      at_end_line = true;
      stop = true;
    } else if (token(t, 3) == "LINKNODE") {
      continue;
    } else if (token(t, 3) != "BEGIN") {
      stop = true;
    } else if (token(t, 4) == "CTAB") {
      if (!ReadV3000Line(in, v3000_tokens) || token(t, 3) != "COUNTS") {
        stop = true;
      } else {
        const int natoms = clamped_int(token(t, 4));
        if (natoms < 0)
          fatal_error(
              place::kMolV3000NegativeCount,
              strprintf(
                  "Negative atom count %d in the V3000 COUNTS line at line %ld of file \"%s\"\n",
                  natoms, mol_read_line, mol_read_path.c_str()));
        // The arrays grow with the atom lines, so a count larger than the file never allocates.
        const size_t m = static_cast<size_t>(i);
        mol_natoms[m] = natoms;
        mol_atypes[m].clear();
        mol_x[m].clear();
        mol_x_s[m].clear();
        depth++;
        continue;
      }
    } else {
      const std::string& name = token(t, 4);
      bool read;
      if (name == "ATOM")
        read = ReadAtomBlock(in, i);
      else if (name == "BOND")
        read = ReadBondBlock(in);
      else if (name == "RGROUP")
        read = ReadRGroupBlock(in);
      else
        read = ReadUnimplementedBlock(in, std::string(name));
      if (!read) stop = true;
    }
    if (!stop) continue;
    if (depth == 0) return at_end_line;
    // A nested CTAB run stopped: its parent goes on only after the CTAB's end line.
    depth--;
    if (token(t, 3) != "END" && token(t, 4) != "CTAB") return at_end_line;
  }
}

bool FileIO::ReadAtomBlock(std::istream& in, int i) {
  mol_ensure_entry(*this, i);
  const size_t m = static_cast<size_t>(i);
  const int natoms = mol_natoms[m];
  if (natoms == kMolNoCounts)
    fatal_error(place::kMolAtomsBeforeCounts,
                strprintf("ATOM block before the COUNTS line at line %ld of file \"%s\": molecule "
                          "%d has no atom count\n",
                          mol_read_line, mol_read_path.c_str(), i));
  std::vector<int>& atypes = mol_atypes[m];
  std::vector<double>& x = mol_x[m];
  const std::vector<std::string>& t = v3000_tokens;
  // Slot k of an atom line is its position in the block; its running number is k + 1.
  for (size_t k = 0;; k++) {
    if (!ReadV3000Line(in, v3000_tokens)) return false;
    if (token(t, 3) == "END") return true;
    const bool r_group = token(t, 4) == kRGroupType;
    if (r_group)
      std::fputs("WARNING: A molecule contains an R group which is not implemented!\n", stdout);
    if (k >= static_cast<size_t>(natoms))
      fatal_error(
          place::kMolTooManyAtoms,
          strprintf("More atom lines than the COUNTS count (%d) at line %ld of file \"%s\"\n",
                    natoms, mol_read_line, mol_read_path.c_str()));
    v3000_atom_map[clamped_int(token(t, 3))] = static_cast<int>(k + 1);
    if (r_group) continue;  // the slot stays empty
    if (atypes.size() <= k) {
      atypes.resize(k + 1, kMolEmptySlot);
      x.resize(3 * (k + 1), 0.0);
    }
    atypes[k] = mol_element_index(*this, token(t, 4));
    for (size_t d = 0; d < 3; d++) x[3 * k + d] = leading_decimal(token(t, 5 + d));
    check_coordinate_line(&x[3 * k], place::kMolNotFinite, mol_read_line, mol_read_path);
    if (!all_properties(t, kFirstAtomProperty)) return false;
  }
}

bool FileIO::ReadBondBlock(std::istream& in) {
  const std::vector<std::string>& t = v3000_tokens;
  for (;;) {
    if (!ReadV3000Line(in, v3000_tokens)) return false;
    if (token(t, 3) == "END") return true;
    // Atom numbers the ATOM block did not give enter the map with running number 0.
    v3000_atom_map.emplace(clamped_int(token(t, 5)), 0);
    v3000_atom_map.emplace(clamped_int(token(t, 6)), 0);
    if (!all_properties(t, kFirstBondProperty)) return false;
  }
}

namespace {

// Reads V3000 lines up to the first end line (of the named block only, when one is named); false
// when a line cannot be read first.
bool pass_over_block(FileIO& io, std::istream& in, const char* block) {
  const std::vector<std::string>& t = io.v3000_tokens;
  for (;;) {
    if (!io.ReadV3000Line(in, io.v3000_tokens)) return false;
    if (token(t, 3) == "END" && (block == nullptr || token(t, 4) == block)) return true;
  }
}

}  // namespace

bool FileIO::ReadRGroupBlock(std::istream& in) {
  if (bdebug)
    std::fputs(
        "WARNING: RGROUP and RLOGIC blocks are not currently implemented and their contents are "
        "ignored.\n",
        stdout);
  return pass_over_block(*this, in, "RGROUP");
}

bool FileIO::ReadUnimplementedBlock(std::istream& in, const std::string& name) {
  if (bdebug)
    std::printf(
        "WARNING: %s blocks are not currently implemented and their contents are ignored.\n",
        name.c_str());
  return pass_over_block(*this, in, nullptr);
}
