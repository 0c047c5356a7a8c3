#include "util/rng.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// First generator: modulus, multiplier and Schrage's quotient and remainder.
constexpr long kM1 = 2147483563;
constexpr long kA1 = 40014;
constexpr long kQ1 = 53668;
constexpr long kR1 = 12211;
// Second generator.
constexpr long kM2 = 2147483399;
constexpr long kA2 = 40692;
constexpr long kQ2 = 52774;
constexpr long kR2 = 3791;
// Shuffle table and the divisor that maps a combined output to a slot.
constexpr int kTableSize = 32;
constexpr long kTableDivisor = 1 + (kM1 - 1) / kTableSize;
// Steps of the first generator at seeding before the table is filled.
constexpr int kWarmUpSteps = 8;
// Wrap-around for a combined output below 1.
constexpr long kWrap = kM1 - 1;
constexpr double kScale = 1.0 / kM1;
// Largest deviate returned, so that 1.0 never occurs.
constexpr double kLargest = 0.99999988;  // 1 - 1.2e-7

// The shared stream's state and the pending-Gaussian flag.
long idum = 1000;
int need_newvars = 1;

// One step x -> a x mod m by Schrage's method (no overflow). A value outside [0, m) is reduced
// first, which changes nothing for the values below 2^31 that the method handles as it stands.
long schrage_step(long x, long a, long q, long r, long m) {
  if (x < 0 || x >= m) {
    x %= m;
    if (x < 0) x += m;
  }
  const long k = x / q;
  long next = a * (x - k * q) - k * r;
  if (next < 0) next += m;
  return next;
}

}  // namespace

double ran2(long* state) {
  static long idum2 = 123456789;
  static long iy = 0;
  static long iv[kTableSize] = {};

  if (*state <= 0) {
    // The most negative long has no negation; it seeds like the largest one.
    long seed = *state == 0 ? 1 : (*state == LONG_MIN ? LONG_MAX : -*state);
    idum2 = seed;
    for (int j = kTableSize + kWarmUpSteps - 1; j >= 0; j--) {
      seed = schrage_step(seed, kA1, kQ1, kR1, kM1);
      if (j < kTableSize) iv[j] = seed;
    }
    *state = seed;
    iy = iv[0];
  }
  *state = schrage_step(*state, kA1, kQ1, kR1, kM1);
  idum2 = schrage_step(idum2, kA2, kQ2, kR2, kM2);
  // Both generators stay in [0, m), so iy lies in [1, kM1 - 1] and the slot in [0, 31].
  const long j = iy / kTableDivisor;
  iy = iv[j] - idum2;
  iv[j] = *state;
  if (iy < 1) iy += kWrap;
  const double value = kScale * static_cast<double>(iy);
  return value > kLargest ? kLargest : value;
}

double randUniform() { return ran2(&idum); }

void init_random_seed() {
  std::srand(static_cast<unsigned int>(std::time(nullptr)));
  idum = std::rand();
}

double randGaussian() {
  static double v1 = 0.0;
  static double v2 = 0.0;
  static double factor = 0.0;
  if (need_newvars == 0) {
    need_newvars = 1;
    return v2 * factor;
  }
  double r;
  do {
    const double u1 = ran2(&idum);
    v1 = (u1 + u1) - 1.0;
    const double u2 = ran2(&idum);
    v2 = (u2 + u2) - 1.0;
    r = v1 * v1 + v2 * v2;
  } while (!(r < 1.0 && r != 0.0));
  need_newvars = 0;
  factor = std::sqrt((std::log(r) * -2.0) / r);
  return v1 * factor;
}

double randExponential() { return -std::log(ran2(&idum)); }

int select_reaction(const double* rates, int n, double r, double total) {
  const double target = r * total;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    sum += rates[i];
    if (sum > target) return i;
  }
  return -1;
}

void swap_int(int* a, int* b) {
  const int t = *a;
  *a = *b;
  *b = t;
}

void swap_dbl(double* a, double* b) {
  const double t = *a;
  *a = *b;
  *b = t;
}
