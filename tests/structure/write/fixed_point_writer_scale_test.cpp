// The XYZ and mol atom lines are formatted without printf for speed; their bytes must equal what
// the printf formats give for every kind of value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fileio.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

// The XYZ atom line as printf gives it.
std::string printf_xyz_line(const char* symbol, const double* x) {
  char buf[1200];
  std::snprintf(buf, sizeof buf, "%2s %14.10f %14.10f %14.10f\n", symbol, x[0], x[1], x[2]);
  return buf;
}

// The mol atom line as printf gives it.
std::string printf_mol_line(const char* symbol, const double* x) {
  char buf[1200];
  std::snprintf(buf, sizeof buf, " %9.4f %9.4f %9.4f %-2s  0  0  0  0  0  0  0  0  0  0\n", x[0],
                x[1], x[2], symbol);
  return buf;
}

// Characters of v as the "%9.4f" of a mol coordinate prints it.
int printf_mol_field_width(double v) {
  char buf[1200];
  return std::snprintf(buf, sizeof buf, "%9.4f", v);
}

// Values where rounding or padding could go astray: exact ties at the last decimal kept (2^-11
// has 11 decimals ending in 5; 2^-15 at four decimals), negative zero, values that round to a
// negative zero, carries into a new digit, field overflow, huge and tiny numbers, non-finite.
std::vector<double> awkward_values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           std::ldexp(1.0, -11),
                           -std::ldexp(1.0, -11),
                           std::ldexp(3.0, -11),
                           std::ldexp(1.0, -15),
                           std::ldexp(3.0, -15),
                           0.00005,
                           -0.00005,
                           0.00015,
                           -4e-11,
                           -4e-5,
                           9.99999999995,
                           99.99995,
                           -999.99995,
                           1e-300,
                           123456789.123456789,
                           -12345678901234.5,
                           1e300,
                           -1.7976931348623157e308,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> coord(-60.0, 60.0);
  for (int i = 0; i < 3000; i++) v.push_back(coord(rng));
  for (int i = 0; i < 500; i++)
    v.push_back(std::ldexp(static_cast<double>(rng() % 4096), -12 - static_cast<int>(rng() % 30)) *
                (rng() % 2 ? 1 : -1));
  return v;
}

TEST(FixedPointWriter, XyzAndMolLinesEqualThePrintfFormats) {
  const std::vector<double> values = awkward_values();
  std::vector<double> x;
  std::vector<int> types;
  const int elements[] = {1, 6, 17, 26, 92};
  for (size_t i = 0; i < values.size(); i++) {
    x.push_back(values[i]);
    x.push_back(values[(i * 7 + 3) % values.size()]);
    x.push_back(values[(i * 13 + 5) % values.size()]);
    types.push_back(elements[i % 5]);
  }
  const int n = static_cast<int>(types.size());
  FileIO io;
  TempDir dir;
  io.write_data_xyz(dir.file("a.xyz").c_str(), n, types.data(), x.data());
  std::string xyz = std::to_string(n) + "\nmol xyz file\n";
  char symbol[3];
  for (int i = 0; i < n; i++) {
    io.find_element_name_from_index(types[i], symbol);
    xyz += printf_xyz_line(symbol, &x[3 * i]);
  }
  EXPECT_EQ(read_file(dir.file("a.xyz")), xyz);

  // A mol file takes at most 999 atoms whose coordinates print in nine columns (wider ones are
  // refused before writing): the atoms that fit go out in files of up to 999.
  std::vector<double> mol_x;
  std::vector<int> mol_types;
  for (int i = 0; i < n; i++) {
    bool fits = true;
    for (int k = 0; k < 3; k++) fits = fits && printf_mol_field_width(x[3 * i + k]) <= 9;
    if (!fits) continue;
    mol_x.insert(mol_x.end(), &x[3 * i], &x[3 * i] + 3);
    mol_types.push_back(types[i]);
  }
  ASSERT_GT(mol_types.size(), 3000u);
  const size_t kMolMaxAtoms = 999;
  for (size_t first = 0; first < mol_types.size(); first += kMolMaxAtoms) {
    const int count = static_cast<int>(std::min(kMolMaxAtoms, mol_types.size() - first));
    io.write_data_mol(dir.file("a.mol").c_str(), count, &mol_types[first], &mol_x[3 * first]);
    std::string mol = "Molecule\nCreated by CIRVA\n\n";
    char counts[64];
    std::snprintf(counts, sizeof counts, "%3d  0  0  0  0  0  0  0  0  0999 V2000\n", count);
    mol += counts;
    for (int i = 0; i < count; i++) {
      io.find_element_name_from_index(mol_types[first + i], symbol);
      mol += printf_mol_line(symbol, &mol_x[3 * (first + i)]);
    }
    mol += "M  END\n";
    EXPECT_EQ(read_file(dir.file("a.mol")), mol) << "atoms from " << first;
  }
}

TEST(FixedPointWriter, CifAtomRowsEqualThePrintfFormat) {
  const std::vector<double> values = awkward_values();
  FileIO io;
  TempDir dir;
  FILE* fp = std::fopen(dir.file("rows.cif").c_str(), "w");
  ASSERT_NE(fp, nullptr);
  std::string expected;
  const int elements[] = {1, 6, 17, 26, 92};
  const int labels[] = {1, 9, 10, 99999, 2147483647};
  char symbol[3];
  char buf[1400];
  for (size_t i = 0; i < values.size(); i++) {
    const double x[3] = {values[i], values[(i * 7 + 3) % values.size()],
                         values[(i * 13 + 5) % values.size()]};
    const int type = elements[i % 5];
    io.write_cif_atom_row(fp, labels[i % 5], type, x);
    io.find_element_name_from_index(type, symbol);
    const std::string label = symbol + std::to_string(labels[i % 5]);
    std::snprintf(buf, sizeof buf, "%-5s %2s %10.6f %10.6f %10.6f  0.00000  Uiso   1.00\n",
                  label.c_str(), symbol, x[0], x[1], x[2]);
    expected += buf;
  }
  std::fclose(fp);
  EXPECT_EQ(read_file(dir.file("rows.cif")), expected);
}

}  // namespace
