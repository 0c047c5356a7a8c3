#include "util/rng.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// An independent model of the generator: plain 64-bit modular products instead of Schrage's
// method, with the shuffle table of the published algorithm.
class ReferenceStream {
 public:
  // The starting statics of a fresh process.
  explicit ReferenceStream(long long state) : x_(state) {}

  double next() {
    if (x_ <= 0) seed();
    x_ = mul_mod(kA1, x_, kM1);
    x2_ = mul_mod(kA2, x2_, kM2);
    const long long j = iy_ / 67108862;
    iy_ = iv_[j] - x2_;
    iv_[j] = x_;
    if (iy_ < 1) iy_ += kM1 - 1;
    const double value = static_cast<double>(iy_) * (1.0 / 2147483563.0);
    return value > 0.99999988 ? 0.99999988 : value;
  }

  long long state() const { return x_; }
  void set_state(long long state) { x_ = state; }

 private:
  static constexpr long long kM1 = 2147483563, kA1 = 40014;
  static constexpr long long kM2 = 2147483399, kA2 = 40692;

  // a x mod m in the range [0, m), for any x.
  static long long mul_mod(long long a, long long x, long long m) {
    const long long r = static_cast<long long>(static_cast<__int128>(a) * x % m);
    return r < 0 ? r + m : r;
  }

  void seed() {
    x_ = x_ == 0 ? 1 : -x_;
    x2_ = x_;
    for (int step = 0; step < 40; step++) {
      x_ = mul_mod(kA1, x_, kM1);
      const int slot = 39 - step;
      if (slot < 32) iv_[slot] = x_;
    }
    iy_ = iv_[0];
  }

  long long x_;
  long long x2_ = 123456789;
  long long iy_ = 0;
  long long iv_[32] = {};
};

// The polar method on the reference stream: the accepted pair's two deviates.
struct GaussianPair {
  double first;
  double second;
};

GaussianPair reference_pair(ReferenceStream& stream) {
  double v1, v2, r;
  do {
    const double u1 = stream.next();
    v1 = (u1 + u1) - 1.0;
    const double u2 = stream.next();
    v2 = (u2 + u2) - 1.0;
    r = v1 * v1 + v2 * v2;
  } while (!(r < 1.0 && r != 0.0));
  const double factor = std::sqrt((std::log(r) * -2.0) / r);
  return {v1 * factor, v2 * factor};
}

// Ends a death-test child: status 0 when ok, else 1 with the reason on standard error.
[[noreturn]] void finish_child(const std::string& failure) {
  if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
  std::exit(failure.empty() ? 0 : 1);
}

std::string mismatch(const char* what, int index, double got, double want) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %d: got %.17g, want %.17g", what, index, got, want);
  return text;
}

// Each check runs in a re-executed child, so the shared stream starts from its initial statics.
class RngFreshProcessDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::string check_first_uniforms() {
  ReferenceStream stream(1000);
  for (int i = 0; i < 200; i++) {
    const double want = stream.next();
    const double got = randUniform();
    if (got != want) return mismatch("randUniform", i, got, want);
  }
  return "";
}

TEST_F(RngFreshProcessDeathTest, FirstUniformsFollowTheStartingStatics) {
  EXPECT_EQ(ReferenceStream(1000).next(), 0.6554163483485531);
  EXPECT_EXIT(finish_child(check_first_uniforms()), ::testing::ExitedWithCode(0), "");
}

std::string check_gaussian_pairs() {
  ReferenceStream stream(1000);
  const GaussianPair first = reference_pair(stream);
  if (randGaussian() != first.first) return "first call is not v1 * factor";
  if (randGaussian() != first.second) return "second call is not v2 * factor";
  const GaussianPair next = reference_pair(stream);
  if (randGaussian() != next.first) return "third call does not draw a new pair";
  // The pending value survives other draws of the stream.
  for (int i = 0; i < 3; i++) {
    if (randUniform() != stream.next()) return "uniform draws between Gaussians";
  }
  if (randGaussian() != next.second) return "pending value not returned after other draws";
  if (randGaussian() != reference_pair(stream).first) return "pair after pending value";
  return "";
}

TEST_F(RngFreshProcessDeathTest, GaussianPairsComeFirstMemberFirst) {
  EXPECT_EXIT(finish_child(check_gaussian_pairs()), ::testing::ExitedWithCode(0), "");
}

std::string check_exponential() {
  ReferenceStream stream(1000);
  for (int i = 0; i < 5; i++) {
    const double want = -std::log(stream.next());
    const double got = randExponential();
    if (got != want) return mismatch("randExponential", i, got, want);
  }
  return "";
}

TEST_F(RngFreshProcessDeathTest, ExponentialIsMinusLogOfTheNextUniform) {
  EXPECT_EXIT(finish_child(check_exponential()), ::testing::ExitedWithCode(0), "");
}

std::string check_time_seed() {
  for (int attempt = 0; attempt < 5; attempt++) {
    const std::time_t before = std::time(nullptr);
    init_random_seed();
    if (std::time(nullptr) != before) continue;  // the second turned over: ambiguous seed
    std::srand(static_cast<unsigned int>(before));
    // Only the state changes: the second generator and the table keep their starting values.
    ReferenceStream stream(std::rand());
    for (int i = 0; i < 50; i++) {
      const double want = stream.next();
      const double got = randUniform();
      if (got != want) return mismatch("after init_random_seed", i, got, want);
    }
    return "";
  }
  return "clock kept turning over";
}

TEST_F(RngFreshProcessDeathTest, TimeSeedReplacesOnlyTheState) {
  EXPECT_EXIT(finish_child(check_time_seed()), ::testing::ExitedWithCode(0), "");
}

TEST(Ran2, NonPositiveStateReseedsWhateverCameBefore) {
  for (int i = 0; i < 37; i++) randUniform();
  for (long start : {-1L, 0L, -1L, -123456L}) {
    SCOPED_TRACE("state " + std::to_string(start));
    ReferenceStream stream(start);
    long state = start;
    for (int i = 0; i < 60; i++) {
      const double want = stream.next();
      ASSERT_EQ(ran2(&state), want) << "draw " << i;
      ASSERT_EQ(state, stream.state());
    }
    EXPECT_GT(state, 0);
    randGaussian();  // other draws in between do not matter for the next reseeding
  }
}

TEST(Ran2, LargeStatesActModuloTheModulus) {
  // The top values of rand() lie between the modulus and 2^31; larger ones come only from callers.
  for (long start : {2147483563L, 2147483647L, 4000000000000L, LONG_MAX, -4000000000000L,
                     -LONG_MAX}) {
    SCOPED_TRACE("state " + std::to_string(start));
    long sync = -1;
    ran2(&sync);
    ReferenceStream stream(-1);
    stream.next();
    stream.set_state(start);
    long state = start;
    for (int i = 0; i < 200; i++) {
      const double want = stream.next();
      ASSERT_EQ(ran2(&state), want) << "draw " << i;
    }
  }
}

TEST(Ran2, MostNegativeStateKeepsTheSharedStreamValid) {
  long state = LONG_MIN;
  for (int i = 0; i < 200; i++) {
    const double u = ran2(&state);
    ASSERT_GE(u, 4.656613057391769e-10);
    ASSERT_LE(u, 0.99999988);
  }
  for (int i = 0; i < 200; i++) {
    const double u = randUniform();
    ASSERT_GE(u, 4.656613057391769e-10);
    ASSERT_LE(u, 0.99999988);
  }
}

TEST(RandExponential, PositiveAndBounded) {
  for (int i = 0; i < 20000; i++) {
    const double e = randExponential();
    ASSERT_GE(e, -std::log(0.99999988));
    ASSERT_LE(e, std::log(2147483563.0));
  }
}

TEST(SelectReaction, FirstRunningSumAboveTarget) {
  const double rates[] = {1, 2, 3};
  struct Case {
    int n;
    double r;
    double total;
    int expected;
  };
  const Case cases[] = {
      {3, 0.5, 6, 2},   // the running sum 3 equals the target 3: no selection there
      {3, 0.0, 6, 0},   {3, 0.49, 6, 1},  {3, 0.99, 6, 2},
      {3, 1.0, 6, -1},  // target at the sum of all rates
      {3, 2.0, 6, -1},  {0, 0.0, 6, -1},  {-1, 0.0, 6, -1},
      {2, 0.5, 6, -1},  // only the first two rates count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + ", r " + std::to_string(c.r));
    EXPECT_EQ(select_reaction(rates, c.n, c.r, c.total), c.expected);
  }
}

TEST(Swap, ExchangesValues) {
  int i = 1, j = -2;
  swap_int(&i, &j);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(j, 1);
  double x = 0.5, y = -7.25;
  swap_dbl(&x, &y);
  EXPECT_EQ(x, -7.25);
  EXPECT_EQ(y, 0.5);
}

}  // namespace
