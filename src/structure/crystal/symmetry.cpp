// Symmetry-operation texts and the expansion of the asymmetric unit to the unit cell in P1.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cell_list.h"
#include "decimal_text.h"
#include "fatal.h"
#include "fileio.h"
#include "name_edits.h"
#include "parallel.h"
#include "run_step.h"
#include "text_format.h"
#include "vec3.h"

namespace {

// Two copies coincide when their wrapped fractional displacement has a squared length below this.
constexpr double kOverlapSquaredTolerance = 1e-6;
// Widening of the per-axis bound of overlapping copies (fractional), against rounding.
constexpr double kOverlapBoundSlack = 1e-7;

// Most copies (operations x atoms) an expansion may make: a run that passes the crowding checks
// peaks at about 350 bytes per copy at most (measured on the worst cases found: one-atom
// molecules listed in a P1 file, whose atom-site columns the object keeps), so 20 million stay
// below 8 GB.
constexpr int kMaxExpandedCopies = 20000000;

// Marks of mark_overlapping_copies: a copy removed, and (only between its two passes) a copy not
// known to be removed that overlaps some later copy.
constexpr char kRemoved = 1;
constexpr char kOverlapsLater = 2;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void bad_operation(const FatalPlace& place, const std::string& text,
                               const std::string& problem) {
  fatal_error(place, "Symmetry operation \"" + text + "\" " + problem + "\n");
}

// numerator / denominator; a zero denominator ("1/0", or an exponent that underflows) gives an
// infinite fraction, at which the expansion stops.
double fraction(double numerator, double denominator) {
  if (denominator == 0.0) return std::numeric_limits<double>::infinity();
  return numerator / denominator;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Column of an axis letter (x, y, z in either case), or -1.
int axis_column(char c) {
  if (c == 'x' || c == 'X') return 0;
  if (c == 'y' || c == 'Y') return 1;
  if (c == 'z' || c == 'Z') return 2;
  return -1;
}

// One component of the symbolic text (row of the rotation, entry of the translation). A number
// after a pending "/" divides the component's own numerator; any other number is the
// translation and the next numerator. A letter that is no axis and no exponent inside a number
// would place every copy at the origin, so it is fatal.
void parse_symbolic_component(const std::string& text, const std::string& comp, double rot_row[3],
                              double* trans) {
  bool minus = false;
  bool slash_pending = false;
  double numerator = 0.0;
  size_t i = 0;
  while (i < comp.size()) {
    const char c = comp[i];
    const int column = axis_column(c);
    if (c == '+' || c == '-') {
      minus = (c == '-');
    } else if (column >= 0) {
      rot_row[column] = minus ? -1.0 : 1.0;
    } else if (c == '/') {
      slash_pending = true;
    } else if (c == '.' || is_digit(c)) {
      const size_t end = decimal_number_end(comp, i);
      if (end == i) {  // a "." that begins no number is skipped
        i++;
        continue;
      }
      double v = decimal_number_value(comp, i, end);
      if (slash_pending) {
        v = fraction(numerator, v);
        slash_pending = false;
      } else {
        numerator = v;
      }
      *trans = minus ? -v : v;
      i = end;
      continue;
    } else if (is_ascii_letter(c)) {
      bad_operation(place::kSymopForm, text,
                    std::string("holds the letter \"") + c +
                        "\", which is neither an axis (x, y, z) nor the exponent of a number");
    }
    i++;
  }
}

void parse_symbolic(const std::string& text, double rot[3][3], double trans[3]) {
  const std::string s = RemoveWhiteSpaceUnderscore(text);
  const size_t c1 = s.find(',');
  const size_t c2 = s.find(',', c1 + 1);
  if (c2 == std::string::npos) {
    bad_operation(place::kSymopComponents, text, "has fewer than three components");
  }
  const size_t c3 = s.find(',', c2 + 1);  // text after a third "," is ignored
  const std::string comps[3] = {s.substr(0, c1), s.substr(c1 + 1, c2 - c1 - 1),
                                c3 == std::string::npos ? s.substr(c2 + 1)
                                                        : s.substr(c2 + 1, c3 - c2 - 1)};
  for (int row = 0; row < 3; row++) {
    parse_symbolic_component(text, comps[row], rot[row], &trans[row]);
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

// Debug dump of one parsed operation: text, rotation rows (each entry in 4 characters), then
// the translation entries, each after two blanks, and a rule.
void print_operation(const std::string& text, const SymOp& op) {
  std::printf(">> operations: %s\n", text.c_str());
  std::fflush(stdout);
  std::fputs("matrix:\n", stdout);
  std::fflush(stdout);
  for (const auto& row : op.rot) {
    std::printf("%4g%4g%4g\n", row[0], row[1], row[2]);
    std::fflush(stdout);
  }
  std::fputs("vector: \n", stdout);
  std::fflush(stdout);
  std::printf("  %g  %g  %g\n", op.trans[0], op.trans[1], op.trans[2]);
  std::fflush(stdout);
  std::fputs("-------------------\n", stdout);
  std::fflush(stdout);
}

}  // namespace

Vec3 SymOp::apply(const Vec3& p) const {
  const Vec3 r = mul(rot, p);
  return {r.x + trans[0], r.y + trans[1], r.z + trans[2]};
}

void FileIO::ParseTransformString(const std::string& text, SymOp& op) const {
  if (text.find(',') != std::string::npos) {
    parse_symbolic(text, op.rot, op.trans);
  } else if (text.find(' ') != std::string::npos) {
    parse_twelve_numbers(text, op.rot, op.trans);
  } else {
    bad_operation(place::kSymopForm, text, "is neither a symbolic text (x,y,z) nor twelve numbers");
  }
  for (double& t : op.trans) t = wrap_position_step(t);
}

// Each axis is brought into [-0.5, 0.5] by whole steps, as in the bond searches: copies whole
// cells apart (a coordinate given as 2.3 for 0.3) are one site, however far the one-step wrap of
// the positions leaves them.
bool FileIO::copies_overlap(const Vec3& pi, const Vec3& pj) {
  const Vec3 d = each(pj - pi, wrap_displacement_full);
  return dot(d, d) < kOverlapSquaredTolerance;
}

namespace {

// Candidates that the parallel queries of a chunk may visit per copy, on average: beyond, the
// copies crowd on few sites and the rest of the chunk is left to the pass in order, which queries
// only the copies not yet removed.
constexpr size_t kCandidatesPerCopy = 32;
// Overlapping pairs that the search bin by bin may keep per copy of a chunk, on average: each
// takes 8 bytes where found and 8 more in order (a copy on a site of nine coinciding copies has
// four). Beyond, the copies pile on few sites and the queries handle them in less memory.
constexpr size_t kOverlappingPairsPerCopy = 4;

// One chunk of the parallel queries, copies [first, end) in order, writing only their marks.
// A copy that overlaps no earlier copy is kept for certain, so the later copies of the chunk that
// it overlaps are removed for certain and need no query (many copies of a special position);
// the copies that may still remove others are marked for the pass in order.
void mark_chunk_overlaps(const PeriodicCellList& cells, const double bounds[3],
                         const std::vector<double>& x_s, int first, int end,
                         std::vector<char>& marks) {
  const size_t budget = kCandidatesPerCopy * static_cast<size_t>(end - first);
  size_t visited = 0;
  std::vector<int> removable;
  for (int i = first; i < end; i++) {
    if (marks[i] == kRemoved) continue;
    if (visited > budget) {
      marks[i] = kOverlapsLater;
      continue;
    }
    const Vec3 pi = atom_at(x_s, i);
    bool earlier = false;
    bool later_outside = false;
    removable.clear();
    cells.for_each_candidate_within(pi, bounds, 0, [&](int j) {
      visited++;
      if (j < i) {
        if (!earlier && FileIO::copies_overlap(atom_at(x_s, j), pi)) earlier = true;
      } else if (j > i && FileIO::copies_overlap(pi, atom_at(x_s, j))) {
        if (j < end) {
          removable.push_back(j);
        } else {
          later_outside = true;
        }
      }
    });
    if (earlier) {
      if (later_outside || !removable.empty()) marks[i] = kOverlapsLater;
      continue;
    }
    for (int j : removable) marks[j] = kRemoved;
    if (later_outside) marks[i] = kOverlapsLater;
  }
}

// In copy order, each copy not removed removes the later copies it overlaps; only the copies
// marked as overlapping a later copy can remove any.
void remove_later_overlaps(const PeriodicCellList& cells, const double bounds[3],
                           const std::vector<double>& x_s, int ncopies, std::vector<char>& marks) {
  for (int i = 0; i < ncopies; i++) {
    if (marks[i] != kOverlapsLater) continue;  // a removed copy is never a reference
    marks[i] = 0;
    const Vec3 pi = atom_at(x_s, i);
    cells.for_each_candidate_within(pi, bounds, 0, [&](int j) {
      if (j > i && marks[j] != kRemoved && FileIO::copies_overlap(pi, atom_at(x_s, j))) {
        marks[j] = kRemoved;
      }
    });
  }
}

// Per-axis fractional bounds of overlapping copies: the tolerance's square root, widened.
void overlap_bounds(double bounds[3]) {
  const double bound = std::sqrt(kOverlapSquaredTolerance) + kOverlapBoundSlack;
  for (int k = 0; k < 3; k++) bounds[k] = bound;
}

// The overlapping pairs (earlier copy, later copy) that cells meets bin by bin on all threads,
// in order; false when they exceed kOverlappingPairsPerCopy per copy of a chunk (copies crowding
// on few sites, which the queries handle in bounded time and memory).
bool find_overlapping_pairs(const PeriodicCellList& cells, const double bounds[3],
                            const std::vector<double>& x_s,
                            std::vector<std::pair<int, int>>& pairs) {
  std::vector<std::vector<std::pair<int, int>>> chunks;
  const bool found = cells.find_pairs_in_chunks(
      kLightItemsPerChunk, bounds, 0, kOverlappingPairsPerCopy, chunks,
      [&](int earlier, int later, std::pair<int, int>* entry) {
        *entry = {earlier, later};
        return FileIO::copies_overlap(atom_at(x_s, earlier), atom_at(x_s, later));
      });
  if (!found) return false;
  size_t total = 0;
  for (const auto& kept : chunks) total += kept.size();
  pairs.reserve(total);
  for (const auto& kept : chunks) pairs.insert(pairs.end(), kept.begin(), kept.end());
  std::sort(pairs.begin(), pairs.end());
  return true;
}

// mark_overlapping_copies with the candidates from cells, a list of the ncopies (at least one)
// copies with any bounds: its queries ask for the overlaps' own.
int mark_overlaps_in(const PeriodicCellList& cells, const std::vector<double>& x_s, int ncopies,
                     std::vector<char>& removed) {
  removed.assign(static_cast<size_t>(ncopies), 0);
  double bounds[3];
  overlap_bounds(bounds);
  // Where the list meets each pair once bin by bin, the overlapping pairs are found first; in
  // order of their earlier copy, each copy not removed removes its later ones.
  std::vector<std::pair<int, int>> pairs;
  if (cells.pairs_by_bins(bounds) && find_overlapping_pairs(cells, bounds, x_s, pairs)) {
    for (const auto& pair : pairs) {
      if (removed[pair.first] == 0) removed[pair.second] = kRemoved;
    }
    return static_cast<int>(std::count(removed.begin(), removed.end(), kRemoved));
  }
  // The queries run in parallel on fixed chunks of copies; which copy of an overlapping pair
  // stays depends on the order, so the removals that the chunks leave open follow in order.
  const size_t n = static_cast<size_t>(ncopies);
  for_each_range(n, kLightItemsPerChunk, [&](size_t begin, size_t end) {
    mark_chunk_overlaps(cells, bounds, x_s, static_cast<int>(begin), static_cast<int>(end),
                        removed);
  });
  remove_later_overlaps(cells, bounds, x_s, ncopies, removed);
  return static_cast<int>(std::count(removed.begin(), removed.end(), kRemoved));
}

// The separation's cell list of the copies (see separate_cif_molecules) when their overlap
// queries can use it: no copy of a wide radius or far out (a candidate of every query), no region
// crowded beyond what the separation accepts (a crowd of copies takes the overlaps' finer list).
// Null otherwise.
std::shared_ptr<const PeriodicCellList> separation_list_for_overlaps(const FileIO& io,
                                                                     int ncopies) {
  const RadiusSplit split = split_wide_radii(io.cif_bond_radius.data(), ncopies);
  if (std::find(split.wide.begin(), split.wide.end(), 1) != split.wide.end()) return nullptr;
  auto cells = std::make_shared<const PeriodicCellList>(
      bonding_cell_list(io.latt3x3, io.bond_factor, io.cif_x_s.data(), ncopies, split));
  BinFill crowded;
  if (!cells->all_near_the_cell() || find_crowded_bin(*cells, cell_volume(io.latt3x3), &crowded))
    return nullptr;
  return cells;
}

}  // namespace

int FileIO::mark_overlapping_copies(const std::vector<double>& x_s, int ncopies,
                                    std::vector<char>& removed) {
  if (ncopies <= 0) {
    removed.clear();
    return 0;
  }
  double bounds[3];
  overlap_bounds(bounds);
  const PeriodicCellList cells(x_s.data(), ncopies, bounds, std::vector<char>());
  return mark_overlaps_in(cells, x_s, ncopies, removed);
}

void FileIO::apply_operation(size_t o, const std::vector<double>& from, std::vector<double>& to) {
  SymOp op{};
  ParseTransformString(spacegroup_ops[o], op);
  if (bdebug) print_operation(spacegroup_ops[o], op);
  const size_t n = from.size() / 3;
  const size_t bad = first_failing_item(n, kLightItemsPerChunk, [&](size_t a) {
    const Vec3 p = op.apply(atom_at(from, static_cast<int>(a)));
    set_atom(to, static_cast<int>(o * n + a), each(p, wrap_position_step));
    return is_finite(p);
  });
  if (bad < n) {
    bad_operation(place::kSymopOutOfRange, spacegroup_ops[o], "gives a position out of range");
  }
}

void FileIO::expand_copies(size_t nops, int n) {
  const size_t un = static_cast<size_t>(n);
  const size_t ncopies = nops * un;
  cif_x_s.resize(3 * un);
  std::vector<double> x_s(3 * ncopies);
  std::vector<int> atypes;
  std::vector<double> radii;
  atypes.reserve(ncopies);
  radii.reserve(ncopies);
  for (size_t o = 0; o < nops; o++) {
    apply_operation(o, cif_x_s, x_s);
    atypes.insert(atypes.end(), cif_atypes.begin(), cif_atypes.begin() + n);
    radii.insert(radii.end(), cif_bond_radius.begin(), cif_bond_radius.begin() + n);
  }
  cif_atypes.swap(atypes);
  cif_bond_radius.swap(radii);
  cif_x_s.swap(x_s);
}

void FileIO::drop_removed_copies(const std::vector<char>& removed, int nkept) {
  size_t kept = 0;
  for (size_t c = 0; c < removed.size(); c++) {
    if (removed[c]) continue;
    cif_atypes[kept] = cif_atypes[c];
    cif_bond_radius[kept] = cif_bond_radius[c];
    set_atom(cif_x_s, static_cast<int>(kept), atom_at(cif_x_s, static_cast<int>(c)));
    kept++;
  }
  const size_t k = static_cast<size_t>(nkept);
  cif_atypes.resize(k);
  cif_bond_radius.resize(k);
  cif_x_s.resize(3 * k);
}

// The count of fractional tags only records that the atoms came from fractional columns: the
// expansion always works on cif_x_s.
void FileIO::make_spacegroup_P1(int nfract_tags) { make_spacegroup_P1(nfract_tags, nullptr); }

void FileIO::make_spacegroup_P1(int /*nfract_tags*/,
                                std::shared_ptr<const PeriodicCellList>* separation_cells) {
  const RunStep step("the symmetry expansion", crystal_file.c_str());
  const int n = natoms_cif > 0 ? natoms_cif : 0;
  const size_t nops = spacegroup_ops.size();
  if (n > 0 && nops > static_cast<size_t>(kMaxExpandedCopies / n)) {
    fatal_error(place::kExpansionTooLarge,
                strprintf("Symmetry expansion too large: %zu operations x %d atoms exceeds %d "
                          "atoms\n",
                          nops, n, kMaxExpandedCopies));
  }
  const size_t un = static_cast<size_t>(n);
  if (cif_atypes.size() < un || cif_bond_radius.size() < un || cif_x_s.size() < 3 * un) {
    fatal_error(place::kExpansionArrays,
                strprintf("Atom arrays hold fewer entries than the %d atoms to expand\n", n));
  }
  const int ncopies = static_cast<int>(nops) * n;
  if (nops == 1) {
    // One operation maps each atom onto its own copy: the arrays are rewritten where they are.
    cif_atypes.resize(un);
    cif_bond_radius.resize(un);
    cif_x_s.resize(3 * un);
    apply_operation(0, cif_x_s, cif_x_s);
  } else {
    expand_copies(nops, n);
  }
  // Most cells keep every copy: the list that the separation needs then answers the overlap
  // queries too, instead of a list of their own. The Cartesian array (the caller computes its
  // values) is allocated first, so that the list, freed after the separation, leaves room for
  // the molecules' arrays above it.
  const size_t cartesian = 3 * static_cast<size_t>(ncopies);
  const bool handing = separation_cells != nullptr && ncopies > 0;
  if (handing) cif_x.assign(cartesian, 0.0);
  std::shared_ptr<const PeriodicCellList> shared =
      handing ? separation_list_for_overlaps(*this, ncopies) : nullptr;
  std::vector<char> removed;
  int nremoved = 0;
  // Otherwise a large cell's Cartesian array takes its fresh pages on a second thread while the
  // overlaps are marked; most cells keep every copy.
  const bool beside = !handing && cartesian >= 6 * kLightItemsPerChunk;  // two chunks of atoms
  for_each_chunk(beside ? 2 : 1, [&](size_t task) {
    if (task == 0) {
      nremoved = shared != nullptr ? mark_overlaps_in(*shared, cif_x_s, ncopies, removed)
                                   : mark_overlapping_copies(cif_x_s, ncopies, removed);
    } else {
      cif_x.assign(cartesian, 0.0);
    }
  });
  const int nkept = ncopies - nremoved;
  if (nremoved > 0) {
    std::fputs("WARNING: Overlapped atoms detected and to be removed\n", stdout);
    std::fflush(stdout);
    std::printf("         Number of overlapped atoms is %d\n", nremoved);
    std::fflush(stdout);
    std::printf("         Number of remaining atoms is %d\n", nkept);
    std::fflush(stdout);
    drop_removed_copies(removed, nkept);
  }
  const bool sized = handing || beside;  // cif_x holds a value per copy
  if (!sized || nremoved > 0) cif_x = std::vector<double>(3 * static_cast<size_t>(nkept));
  natoms_cif = nkept;
  if (separation_cells != nullptr) *separation_cells = nremoved == 0 ? shared : nullptr;
}
