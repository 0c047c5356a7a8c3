// A 3-vector by value, and the reading and writing of atom i in flat arrays of three per atom.
#ifndef CVUTIL_VEC3_H
#define CVUTIL_VEC3_H

#include <cmath>
#include <cstddef>
#include <vector>

namespace durezuzir {

// Each operation is written out in one fixed order, so results agree to the last bit with the
// same sums written on plain arrays (no fused multiply-add).
struct Vec3 {
  double x, y, z;
  // Component k (0, 1 or 2), for code that loops over the axes.
  double operator[](int k) const { return k == 0 ? x : (k == 1 ? y : z); }
};

inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// (a.x b.x + a.y b.y) + a.z b.z
inline double dot(const Vec3& a, const Vec3& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

inline double magnitude(const Vec3& v) { return std::sqrt(dot(v, v)); }

// Widening of a squared bound: far beyond the relative rounding of the bound's square.
constexpr double kSquaredBoundWidening = 1.0 + 1e-9;

// magnitude(v) < bound, exactly as that comparison decides, with the root skipped where the
// square lies clearly beyond the widened squared bound (the root then is at least |bound|).
inline bool shorter_than(const Vec3& v, double bound) {
  const double square = dot(v, v);
  if (square > bound * bound * kSquaredBoundWidening) return false;
  return std::sqrt(square) < bound;
}

inline bool is_finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// f applied to each component.
template <class F>
Vec3 each(const Vec3& v, F f) {
  return {f(v.x), f(v.y), f(v.z)};
}

// Row r of m times v: (m[r][0] x + m[r][1] y) + m[r][2] z.
inline Vec3 mul(const double m[3][3], const Vec3& v) {
  return {(m[0][0] * v.x + m[0][1] * v.y) + m[0][2] * v.z,
          (m[1][0] * v.x + m[1][1] * v.y) + m[1][2] * v.z,
          (m[2][0] * v.x + m[2][1] * v.y) + m[2][2] * v.z};
}

// Atom i of a flat array that holds x, y, z of each atom in turn.
inline Vec3 atom_at(const double* xyz, int i) {
  const double* p = xyz + 3 * static_cast<size_t>(i);
  return {p[0], p[1], p[2]};
}
inline Vec3 atom_at(const std::vector<double>& xyz, int i) { return atom_at(xyz.data(), i); }

inline void set_atom(double* xyz, int i, const Vec3& v) {
  double* p = xyz + 3 * static_cast<size_t>(i);
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}
inline void set_atom(std::vector<double>& xyz, int i, const Vec3& v) { set_atom(xyz.data(), i, v); }

}  // namespace durezuzir

#endif
