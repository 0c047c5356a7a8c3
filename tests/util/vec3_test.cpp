/*
 * Checks shorter_than against the plain test magnitude(v) < b for special vectors (zero, NaN,
 * infinite and extreme components) and 2000 random ones. Each vector meets bounds equal to its
 * length, one step of the double either side, 1e-12 relative either side, half and double, and
 * negative, zero, infinite and NaN bounds.
 */
#include "util/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace durezuzir;

namespace {

// The skipped root must never change a decision: bounds at, just around and far from the length.
TEST(ShorterThan, DecidesAsTheRootedLengthAtEveryBound) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-40.0, 40.0);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Squaring 1e200 overflows a double and squaring 1e-200 underflows to zero, so these lengths
  // have squares out of range.
  std::vector<Vec3> vectors = {{0, 0, 0}, {nan, 0, 0}, {inf, 1, 1}, {1e200, 0, 0}, {1e-200, 0, 0}};
  for (int k = 0; k < 2000; k++) vectors.push_back({coord(rng), coord(rng), coord(rng)});
  for (const Vec3& v : vectors) {
    const double len = magnitude(v);
    const double bounds[] = {len,
                             std::nextafter(len, inf),
                             std::nextafter(len, -inf),
                             len * (1.0 + 1e-12),
                             len * (1.0 - 1e-12),
                             len * 0.5,
                             len * 2.0,
                             -len,
                             0.0,
                             inf,
                             nan};
    for (double b : bounds) {
      SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z << " bound " << b);
      // A NaN length or bound makes len < b false, so shorter_than must be false there too.
      ASSERT_EQ(shorter_than(v, b), len < b);
    }
  }
}

}  // namespace
