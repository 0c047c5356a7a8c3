// Writes the synthetic crystals of the benchmark as CIF files into one folder:
//   mol_<N>_P1.cif    a molecular crystal (toluene-like molecules) tiled to about N atoms per
//                     cell, every atom listed, operation x,y,z only;
//   mol_<N>_F-1.cif   the same crystal as an asymmetric unit under the eight operations of an
//                     F-centred cell with inversion, so the expansion makes every copy;
//   net_<N>_P1.cif    a diamond framework: every atom bonded into one molecule across all faces;
//   special_F192.cif  grid sites on mirror planes under the 192 operations of an F-centred cubic
//                     group: every site lies on a special position and most copies coincide.
// The cells of 256k atoms and more are left out when BENCH_SIZES is "small".
// Usage: make_crystals <folder>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Site {
  const char* symbol;
  double x, y, z;  // fractional
};

// Cell header and atom-loop heading of every file; columns: identifier, a, b, c, alpha, beta,
// gamma.
const char* const kHeaderFormat =
    "data_%s\n"
    "_cell_length_a %.4f\n_cell_length_b %.4f\n_cell_length_c %.4f\n"
    "_cell_angle_alpha %.2f\n_cell_angle_beta %.2f\n_cell_angle_gamma %.2f\n";
const char* const kOpsHeading = "loop_\n_symmetry_equiv_pos_as_xyz\n";
// One operation row: the operation text.
const char* const kOpFormat = "'%s'\n";
const char* const kAtomsHeading =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n";
// One atom row: label (symbol and number), symbol, x, y, z.
const char* const kAtomFormat = "%s%zu %s %.6f %.6f %.6f\n";
// Progress line: path, atom rows, operations.
const char* const kWrittenFormat = "  %-24s %8zu atom rows, %2zu operations\n";
const char* const kCannotWriteFormat = "cannot write %s\n";
const char* const kUsage = "usage: make_crystals <folder>\n";

bool write_cif(const std::string& path, const char* name, const double cell[6],
               const std::vector<std::string>& ops, const std::vector<Site>& sites) {
  FILE* fp = std::fopen(path.c_str(), "w");
  if (fp == nullptr) {
    std::fprintf(stderr, kCannotWriteFormat, path.c_str());
    return false;
  }
  std::fprintf(fp, kHeaderFormat, name, cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]);
  std::fputs(kOpsHeading, fp);
  for (const std::string& op : ops) std::fprintf(fp, kOpFormat, op.c_str());
  std::fputs(kAtomsHeading, fp);
  for (size_t i = 0; i < sites.size(); i++) {
    const Site& s = sites[i];
    std::fprintf(fp, kAtomFormat, s.symbol, i + 1, s.symbol, s.x, s.y, s.z);
  }
  std::fclose(fp);
  std::printf(kWrittenFormat, path.c_str(), sites.size(), ops.size());
  return true;
}

// ---- Molecular crystal ----

// Edge of one grid box (angstrom); each box holds a molecule at 1/4 and its inverse at 3/4 of
// the box diagonal, 8.7 angstrom apart: no contact between molecules.
constexpr double kBox = 10.0;
// Sizes from which a cell counts as big: molecular boxes (30 atoms each) and framework atoms.
constexpr int kBigBoxes = 8192;
constexpr int kBigAtoms = 200000;

struct Atom {
  const char* symbol;
  double x, y, z;  // angstrom, about the molecule's centre
};

// A toluene-like molecule: ring C-C 1.39, C-H 1.08, ring-methyl 1.51, methyl C-H 1.09 angstrom,
// tilted out of the box axes.
std::vector<Atom> molecule() {
  std::vector<Atom> m;
  const double pi = 3.14159265358979;
  for (int k = 0; k < 6; k++) {
    const double t = pi / 3.0 * k;
    m.push_back({"C", 1.39 * std::cos(t), 1.39 * std::sin(t), 0.0});
    if (k != 0) m.push_back({"H", 2.47 * std::cos(t), 2.47 * std::sin(t), 0.0});
  }
  m.push_back({"C", 2.90, 0.0, 0.0});
  for (int k = 0; k < 3; k++) {
    const double t = 2.0 * pi / 3.0 * k;
    m.push_back({"H", 2.90 + 0.36, 1.03 * std::cos(t), 1.03 * std::sin(t)});
  }
  // Tilt: 30 degrees about z, then 40 degrees about x.
  const double cz = std::cos(pi / 6), sz = std::sin(pi / 6), cx = std::cos(2 * pi / 9),
               sx = std::sin(2 * pi / 9);
  for (Atom& a : m) {
    const double x1 = cz * a.x - sz * a.y, y1 = sz * a.x + cz * a.y;
    const double y2 = cx * y1 - sx * a.z, z2 = sx * y1 + cx * a.z;
    a.x = x1;
    a.y = y2;
    a.z = z2;
  }
  return m;
}

double wrap01(double v) { return v - std::floor(v); }

// Boxes na x nb x nc (each even). The asymmetric unit holds the molecule at 1/4 of the boxes
// with i < na/2 and j < nb/2; the F-centring translations and the inversion make the rest.
void molecular_crystal(const std::string& dir, int na, int nb, int nc) {
  const std::vector<Atom> mol = molecule();
  const double cell[6] = {kBox * na, kBox * nb, kBox * nc, 90, 90, 90};
  const int n[3] = {na, nb, nc};
  std::vector<Site> asym;
  for (int i = 0; i < na / 2; i++) {
    for (int j = 0; j < nb / 2; j++) {
      for (int k = 0; k < nc; k++) {
        const int box[3] = {i, j, k};
        for (const Atom& a : mol) {
          const double cart[3] = {a.x, a.y, a.z};
          double f[3];
          for (int c = 0; c < 3; c++) f[c] = (box[c] + 0.25 + cart[c] / kBox) / n[c];
          asym.push_back({a.symbol, f[0], f[1], f[2]});
        }
      }
    }
  }
  const std::vector<std::string> ops = {
      "x,y,z",         "-x,-y,-z",         "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,-z",
      "x,y+1/2,z+1/2", "-x,-y+1/2,-z+1/2", "x+1/2,y,z+1/2", "-x+1/2,-y,-z+1/2"};
  // The same cell in P1: every operation applied here, positions wrapped into the cell.
  const double shifts[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
  std::vector<Site> all;
  for (const auto& t : shifts) {
    for (int sign : {1, -1}) {
      for (const Site& s : asym) {
        all.push_back({s.symbol, wrap01(sign * s.x + t[0]), wrap01(sign * s.y + t[1]),
                       wrap01(sign * s.z + t[2])});
      }
    }
  }
  const std::string size = std::to_string(all.size());
  write_cif(dir + "/mol_" + size + "_P1.cif", "mol_P1", cell, {"x,y,z"}, all);
  write_cif(dir + "/mol_" + size + "_F-1.cif", "mol_F-1", cell, ops, asym);
}

// ---- Diamond framework ----

void diamond_network(const std::string& dir, int ma, int mb, int mc) {
  const double a0 = 3.567;
  const double cell[6] = {a0 * ma, a0 * mb, a0 * mc, 90, 90, 90};
  const double basis[8][3] = {{0, 0, 0},          {0, 0.5, 0.5},      {0.5, 0, 0.5},
                              {0.5, 0.5, 0},      {0.25, 0.25, 0.25}, {0.25, 0.75, 0.75},
                              {0.75, 0.25, 0.75}, {0.75, 0.75, 0.25}};
  std::vector<Site> sites;
  for (int i = 0; i < ma; i++) {
    for (int j = 0; j < mb; j++) {
      for (int k = 0; k < mc; k++) {
        for (const auto& b : basis) {
          sites.push_back({"C", (b[0] + i) / ma, (b[1] + j) / mb, (b[2] + k) / mc});
        }
      }
    }
  }
  write_cif(dir + "/net_" + std::to_string(sites.size()) + "_P1.cif", "net_P1", cell, {"x,y,z"},
            sites);
}

// ---- Special positions ----

// A cubic cell of 2n grid steps per edge (4 angstrom apart, no bonds) under the 192 operations of
// an F-centred cubic group: the 48 signed permutations of x, y, z with each centring
// translation. Every site lies on a mirror plane (x = y or x = 0), so each is made several
// times over and the coinciding copies are removed.
void special_positions(const std::string& dir, int n) {
  const double spacing = 4.0;
  const double a = spacing * 2 * n;
  const double cell[6] = {a, a, a, 90, 90, 90};
  const char* const axes[3] = {"x", "y", "z"};
  const char* const centring[4][3] = {
      {"", "", ""}, {"+1/2", "+1/2", ""}, {"", "+1/2", "+1/2"}, {"+1/2", "", "+1/2"}};
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  std::vector<std::string> ops;
  for (const auto& t : centring) {
    for (const auto& p : perms) {
      for (int signs = 0; signs < 8; signs++) {
        std::string op;
        for (int c = 0; c < 3; c++) {
          if (c > 0) op += ",";
          if (signs & (1 << c)) op += "-";
          op += axes[p[c]];
          op += t[c];
        }
        ops.push_back(op);
      }
    }
  }
  std::vector<Site> sites;
  const double step = 1.0 / (2.0 * n);
  for (int i = 0; i <= n; i++) {
    for (int k = i; k <= n; k++) {
      sites.push_back({(i + k) % 2 ? "Cl" : "Na", i * step, i * step, k * step});        // x = y
      if (i > 0) sites.push_back({(i + k) % 2 ? "Na" : "Cl", 0.0, i * step, k * step});  // x = 0
    }
  }
  write_cif(dir + "/special_F192.cif", "special", cell, ops, sites);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = argv[1];
  // BENCH_SIZES=small leaves out the cells of 256k atoms and more, for a quick run.
  const char* sizes = std::getenv("BENCH_SIZES");
  const bool big = sizes == nullptr || std::strcmp(sizes, "small") != 0;
  // Boxes per axis for about 1k, 4k, 16k, 64k, 128k, 256k and 1M atoms (30 atoms per box).
  const int mol_boxes[7][3] = {{2, 4, 4},    {4, 4, 8},    {8, 8, 8},   {8, 16, 16},
                               {16, 16, 16}, {16, 16, 32}, {32, 32, 32}};
  for (const auto& b : mol_boxes) {
    if (big || b[0] * b[1] * b[2] < kBigBoxes) molecular_crystal(dir, b[0], b[1], b[2]);
  }
  // Cubic cells of 8 atoms per axis count for 1k, 4k, 16k, 64k, 262k and 1M atoms.
  const int net_cells[6][3] = {{5, 5, 5},    {8, 8, 8},    {10, 10, 20},
                               {20, 20, 20}, {32, 32, 32}, {50, 50, 50}};
  for (const auto& m : net_cells) {
    if (big || 8 * m[0] * m[1] * m[2] < kBigAtoms) diamond_network(dir, m[0], m[1], m[2]);
  }
  special_positions(dir, 12);
  return 0;
}
