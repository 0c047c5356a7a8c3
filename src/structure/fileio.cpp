#include "fileio.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using namespace durezuzir;

namespace {

// Print block of every ORCA single-point input (140 characters).
const char* const kOrcaOutputBlock =
    "%output\n"
    "  PrintLevel=Normal\n"
    "  Print[ P_Basis       ] 2\n"
    "  Print[ P_Overlap     ] 1\n"
    "  Print[ P_OrbEn       ] 1\n"
    "  Print[ P_MOs         ] 1\n"
    "end\n";

}  // namespace

FileIO::FileIO()
    : bcif_loaded(false),
      spacegroup_number(-1),
      identifier("cirva"),
      cell_latt{0, 0, 0, 0, 0, 0},
      natoms_cif(0),
      bdebug(false),
      output_dir("data"),
      latt3x3{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      latt3x3_inv{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      cellvec_a{0, 0, 0},
      cellvec_b{0, 0, 0},
      cellvec_c{0, 0, 0},
      cellvec{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      supercell_na(1),
      supercell_nb(1),
      supercell_nc(1),
      cellvec_len{0, 0, 0},
      input_mode(0),
      nmols(0),
      hl_flag(false),
      re_nunique(0),
      hl_nunique(0),
      orca_output_block(kOrcaOutputBlock),
      bond_factor(1.15) {}

FileIO::~FileIO() = default;

int* FileIO::get_cif_atypes() { return cif_atypes.empty() ? nullptr : cif_atypes.data(); }

double* FileIO::get_cif_x() { return cif_x.empty() ? nullptr : cif_x.data(); }

double* FileIO::get_cif_x_s() { return cif_x_s.empty() ? nullptr : cif_x_s.data(); }

void FileIO::get_cif_lattice_vectors(double* a, double* b, double* c) {
  for (int i = 0; i < 3; i++) {
    a[i] = latt3x3[i][0];
    b[i] = latt3x3[i][1];
    c[i] = latt3x3[i][2];
  }
}

size_t TextColumn::narrow_limit_ = UINT32_MAX;

void TextColumn::limit_narrow_offsets(size_t limit) {
  narrow_limit_ = std::min<size_t>(limit, UINT32_MAX);
}

void TextColumn::widen() {
  wide_starts_.reserve(narrow_starts_.capacity());
  wide_starts_.assign(narrow_starts_.begin(), narrow_starts_.end());
  decltype(narrow_starts_)().swap(narrow_starts_);
  wide_ = true;
}

void TextColumn::add_wide_start(size_t start) {
  if (!wide_) widen();
  wide_starts_.push_back(start);
}

void TextColumn::reserve(size_t texts) {
  if (wide_) {
    wide_starts_.reserve(wide_starts_.size() + texts);
  } else {
    narrow_starts_.reserve(narrow_starts_.size() + texts);
  }
}

void TextColumn::extend(size_t texts, size_t chars) {
  const size_t total = chars_.size() + chars;
  // The last new text starts before total: at or below the limit, every offset fits in 32 bits.
  if (!wide_ && total > 0 && total - 1 > narrow_limit_) widen();
  chars_.resize(total);
  if (wide_) {
    wide_starts_.resize(wide_starts_.size() + texts);
  } else {
    narrow_starts_.resize(narrow_starts_.size() + texts);
  }
}

void TextColumn::shrink_to_fit() {
  chars_.shrink_to_fit();
  narrow_starts_.shrink_to_fit();
  wide_starts_.shrink_to_fit();
}

void TextColumn::clear() {
  chars_.clear();
  narrow_starts_.clear();
  wide_starts_.clear();
  wide_ = false;
}

bool TextColumn::operator==(const TextColumn& o) const {
  if (size() != o.size() || chars_ != o.chars_) return false;
  for (size_t i = 0; i < size(); i++) {
    if (start_of(i) != o.start_of(i)) return false;
  }
  return true;
}

void TextColumn::append(const TextColumn& other) {
  const size_t base = chars_.size();
  const size_t n = other.size();
  // Once the last text starts within 32 bits, every other one does too.
  if (!wide_ && (n == 0 || base + other.start_of(n - 1) <= narrow_limit_)) {
    narrow_starts_.reserve(narrow_starts_.size() + n);
    for (size_t i = 0; i < n; i++) {
      narrow_starts_.push_back(static_cast<uint32_t>(base + other.start_of(i)));
    }
  } else {
    if (!wide_) widen();
    wide_starts_.reserve(wide_starts_.size() + n);
    for (size_t i = 0; i < n; i++) wide_starts_.push_back(base + other.start_of(i));
  }
  chars_.insert(chars_.end(), other.chars_.begin(), other.chars_.end());
}

void TextColumn::append(TextColumn&& other) {
  if (empty()) {
    chars_.swap(other.chars_);
    narrow_starts_.swap(other.narrow_starts_);
    wide_starts_.swap(other.wide_starts_);
    std::swap(wide_, other.wide_);
  } else {
    append(static_cast<const TextColumn&>(other));
  }
}

// Defined for 0 <= i < number of type symbols; any other index gives the empty text.
const char* FileIO::get_cif_atom_symbol(int i) {
  if (i < 0 || static_cast<size_t>(i) >= cif_atoms.type_symbol.size()) return "";
  return cif_atoms.type_symbol.c_str(static_cast<size_t>(i));
}

double* FileIO::get_cell_latt() { return cell_latt; }

const char* FileIO::get_identifier() { return identifier.c_str(); }
