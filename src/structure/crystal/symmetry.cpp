// Symmetry-operation texts and the expansion of the asymmetric unit to the unit cell in P1.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "cell_list.h"
#include "decimal_text.h"
#include "fatal.h"
#include "fileio.h"
#include "name_edits.h"
#include "text_format.h"

namespace {

// Two copies coincide when their wrapped fractional displacement has a squared length below this.
constexpr double kOverlapSquaredTolerance = 1e-6;
// Widening of the per-axis bound of overlapping copies (fractional), against rounding.
constexpr double kOverlapBoundSlack = 1e-7;

// Most copies (operations x atoms) an expansion may make: a run peaks at about 290 bytes per
// copy (one-atom molecules, measured), so 25 million stay below 8 GB.
constexpr int kMaxExpandedCopies = 25000000;

// Debug dump of one parsed operation: text, rotation rows (%4g each), translation, a rule.
const char* const kDebugOpFormat = ">> operations: %s\n";
const char* const kDebugMatrixLine = "matrix:\n";
// Columns: three rotation entries, each right-aligned in 4 characters.
const char* const kDebugRowFormat = "%4g%4g%4g\n";
const char* const kDebugVectorLine = "vector: \n";
// Columns: three translation entries, each after two blanks.
const char* const kDebugTranslationFormat = "  %g  %g  %g\n";
const char* const kDebugRule = "-------------------\n";

// Overlap warning: removed copies, remaining atoms.
const char* const kOverlapWarningLine = "WARNING: Overlapped atoms detected and to be removed\n";
const char* const kOverlapCountFormat = "         Number of overlapped atoms is %d\n";
const char* const kRemainingCountFormat = "         Number of remaining atoms is %d\n";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void bad_operation(int place, const std::string& text, const char* problem) {
  fatal_error("fileio", place, kStatusFatal,
              "Symmetry operation \"" + text + "\" " + problem + "\n");
}

// numerator / denominator; a denominator that starts with 1 to 9 is 0 only when its exponent
// underflows, and that fraction is taken as infinite (the expansion then stops at it).
double fraction(double numerator, double denominator) {
  if (denominator == 0.0) return std::numeric_limits<double>::infinity();
  return numerator / denominator;
}

// One component of a symbolic text (row of the rotation, entry of the translation).
void parse_symbolic_component(const std::string& comp, double rot_row[3], double* trans,
                              double* numerator) {
  bool minus = false;
  bool slash_pending = false;
  size_t i = 0;
  while (i < comp.size()) {
    const char c = comp[i];
    if (c == '+' || c == '-') {
      minus = (c == '-');
    } else if (c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z') {
      const int col = (c == 'x' || c == 'X') ? 0 : (c == 'y' || c == 'Y') ? 1 : 2;
      rot_row[col] = minus ? -1.0 : 1.0;
    } else if (c == '/') {
      slash_pending = true;
    } else if (c == '.' || is_digit(c)) {
      const size_t end = decimal_number_end(comp, i);
      if (end == i) {  // a "." that begins no number is skipped
        i++;
        continue;
      }
      const double v = decimal_number_value(comp, i, end);
      if (c == '.' || c == '0') {
        *trans = minus ? -v : v;
      } else if (slash_pending) {
        const double q = fraction(*numerator, v);
        *trans = minus ? -q : q;
        slash_pending = false;
      } else {
        *trans = minus ? -v : v;
        *numerator = v;
      }
      i = end;
      continue;
    }
    i++;
  }
}

void parse_symbolic(const std::string& text, double rot[3][3], double trans[3]) {
  const std::string s = RemoveWhiteSpaceUnderscore(text);
  const size_t c1 = s.find(',');
  const size_t c2 = s.find(',', c1 + 1);
  if (c2 == std::string::npos) bad_operation(5011, text, "has fewer than three components");
  const size_t c3 = s.find(',', c2 + 1);  // text after a third "," is ignored
  const std::string comps[3] = {s.substr(0, c1), s.substr(c1 + 1, c2 - c1 - 1),
                                c3 == std::string::npos ? s.substr(c2 + 1)
                                                        : s.substr(c2 + 1, c3 - c2 - 1)};
  double numerator = 0.0;  // remembered across the components of one text
  for (int row = 0; row < 3; row++) {
    parse_symbolic_component(comps[row], rot[row], &trans[row], &numerator);
  }
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Twelve numbers: rotation row 0, translation 0, row 1, translation 1, row 2, translation 2.
// Reading stops at the first thing that is not a number; later entries stay as they were.
void parse_twelve_numbers(const std::string& s, double rot[3][3], double trans[3]) {
  size_t pos = 0;
  for (int k = 0; k < 12; k++) {
    while (pos < s.size() && is_space(s[pos])) pos++;
    const size_t end = decimal_number_end(s, pos);
    if (end == pos) return;
    const double v = decimal_number_value(s, pos, end);
    const int row = k / 4;
    if (k % 4 == 3) {
      trans[row] = v;
    } else {
      rot[row][k % 4] = v;
    }
    pos = end;
  }
}

void print_operation(const std::string& text, const double rot[3][3], const double trans[3]) {
  std::printf(kDebugOpFormat, text.c_str());
  std::fflush(stdout);
  std::fputs(kDebugMatrixLine, stdout);
  std::fflush(stdout);
  for (int r = 0; r < 3; r++) {
    std::printf(kDebugRowFormat, rot[r][0], rot[r][1], rot[r][2]);
    std::fflush(stdout);
  }
  std::fputs(kDebugVectorLine, stdout);
  std::fflush(stdout);
  std::printf(kDebugTranslationFormat, trans[0], trans[1], trans[2]);
  std::fflush(stdout);
  std::fputs(kDebugRule, stdout);
  std::fflush(stdout);
}

}  // namespace

void FileIO::ParseTransformString(const std::string& text, double rot[3][3],
                                  double trans[3]) const {
  if (text.find(',') != std::string::npos) {
    parse_symbolic(text, rot, trans);
  } else if (text.find(' ') != std::string::npos) {
    parse_twelve_numbers(text, rot, trans);
  } else {
    bad_operation(5010, text, "is neither a symbolic text (x,y,z) nor twelve numbers");
  }
  for (int k = 0; k < 3; k++) trans[k] = wrap_position_step(trans[k]);
}

bool FileIO::copies_overlap(const double* pi, const double* pj) {
  const double dx = wrap_displacement_step(pj[0] - pi[0]);
  const double dy = wrap_displacement_step(pj[1] - pi[1]);
  const double dz = wrap_displacement_step(pj[2] - pi[2]);
  return (dx * dx + dy * dy) + dz * dz < kOverlapSquaredTolerance;
}

int FileIO::mark_overlapping_copies(const std::vector<double>& x_s, int ncopies,
                                    std::vector<char>& removed) {
  removed.assign(static_cast<size_t>(ncopies > 0 ? ncopies : 0), 0);
  if (ncopies <= 0) return 0;
  // Overlapping copies lie within the tolerance's square root on every axis.
  const double bound = std::sqrt(kOverlapSquaredTolerance) + kOverlapBoundSlack;
  const double bounds[3] = {bound, bound, bound};
  const PeriodicCellList cells(x_s.data(), ncopies, bounds, std::vector<char>());
  int nremoved = 0;
  for (int i = 0; i + 1 < ncopies; i++) {
    if (removed[i]) continue;  // a removed copy is never a reference
    const double* pi = &x_s[3 * static_cast<size_t>(i)];
    cells.for_each_candidate(pi, false, [&](int j) {
      if (j > i && !removed[j] && copies_overlap(pi, &x_s[3 * static_cast<size_t>(j)])) {
        removed[j] = 1;
        nremoved++;
      }
    });
  }
  return nremoved;
}

// The count of fractional tags only records that the atoms came from fractional columns: the
// expansion always works on cif_x_s.
void FileIO::make_spacegroup_P1(int /*nfract_tags*/) {
  const int n = natoms_cif > 0 ? natoms_cif : 0;
  const size_t nops = spacegroup_ops.size();
  if (n > 0 && nops > static_cast<size_t>(kMaxExpandedCopies / n)) {
    fatal_error("fileio", 5012, kStatusFatal,
                strprintf("Symmetry expansion too large: %zu operations x %d atoms exceeds %d "
                          "atoms\n",
                          nops, n, kMaxExpandedCopies));
  }
  const size_t un = static_cast<size_t>(n);
  if (cif_atypes.size() < un || cif_bond_radius.size() < un || cif_x_s.size() < 3 * un) {
    fatal_error("fileio", 5013, kStatusFatal,
                strprintf("Atom arrays hold fewer entries than the %d atoms to expand\n", n));
  }
  const int ncopies = static_cast<int>(nops) * n;
  std::vector<int> atypes(static_cast<size_t>(ncopies));
  std::vector<double> radii(static_cast<size_t>(ncopies));
  std::vector<double> x_s(3 * static_cast<size_t>(ncopies));
  for (size_t o = 0; o < nops; o++) {
    double rot[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double trans[3] = {0, 0, 0};
    ParseTransformString(spacegroup_ops[o], rot, trans);
    if (bdebug) print_operation(spacegroup_ops[o], rot, trans);
    for (size_t a = 0; a < un; a++) {
      const size_t copy = o * un + a;
      atypes[copy] = cif_atypes[a];
      radii[copy] = cif_bond_radius[a];
      const double x = cif_x_s[3 * a];
      const double y = cif_x_s[3 * a + 1];
      const double z = cif_x_s[3 * a + 2];
      for (int r = 0; r < 3; r++) {
        const double p = ((rot[r][0] * x + rot[r][1] * y) + rot[r][2] * z) + trans[r];
        if (!std::isfinite(p))
          bad_operation(5520, spacegroup_ops[o], "gives a position out of range");
        x_s[3 * copy + r] = wrap_position_step(p);
      }
    }
  }

  std::vector<char> removed;
  const int nremoved = mark_overlapping_copies(x_s, ncopies, removed);
  const int nkept = ncopies - nremoved;
  if (nremoved > 0) {
    std::fputs(kOverlapWarningLine, stdout);
    std::fflush(stdout);
    std::printf(kOverlapCountFormat, nremoved);
    std::fflush(stdout);
    std::printf(kRemainingCountFormat, nkept);
    std::fflush(stdout);
  }

  cif_atypes.clear();
  cif_bond_radius.clear();
  cif_x_s.clear();
  cif_atypes.reserve(static_cast<size_t>(nkept));
  cif_bond_radius.reserve(static_cast<size_t>(nkept));
  cif_x_s.reserve(3 * static_cast<size_t>(nkept));
  for (size_t c = 0; c < static_cast<size_t>(ncopies); c++) {
    if (removed[c]) continue;
    cif_atypes.push_back(atypes[c]);
    cif_bond_radius.push_back(radii[c]);
    for (int r = 0; r < 3; r++) cif_x_s.push_back(x_s[3 * c + r]);
  }
  cif_x.assign(3 * static_cast<size_t>(nkept), 0.0);  // the caller computes the values
  natoms_cif = nkept;
}
