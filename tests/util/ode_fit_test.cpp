/*
 * Tests classical fourth-order Runge–Kutta steps, rk4_one for one equation and rk4_vec for a
 * system, and the least-squares line fit LinearRegression. Recording derivative functions append
 * each call's time and state to g_calls, which a test clears before use, so the order of the calls
 * and the intermediate states can be compared exactly using binary-fraction inputs. rk4_vec and
 * the system derivatives return new[] arrays that the test releases with delete[].
 * LinearRegression writes intercept, slope and standard error through pointers and returns a
 * status.
 */
#include "util/ode_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace durezuzir;

namespace {

// Arguments of every call of a recording derivative function.
struct Call {
  double t;
  std::vector<double> y;
};
// Shared by every recording function; each test that reads it clears it first.
std::vector<Call> g_calls;

double growth(double, double y) { return y; }

double recorded_product(double x, double y) {
  g_calls.push_back({x, {y}});
  return x * y;
}

TEST(Rk4One, FourthOrderStepOfExponentialGrowth) {
  // The step matches the series of e^0.1 cut after the fourth power: 1 + 0.1 + 0.005 + 0.000166… +
  // 0.0000041666… = 1.1051708333….
  EXPECT_EQ(rk4_one(0.0, 1.0, 0.1, growth), 1.1051708333333334);
}

TEST(Rk4One, EvaluatesAtStartTwiceAtMidpointAndAtEnd) {
  g_calls.clear();
  // Every intermediate value is a short binary fraction, so the expectations are exact.
  const double result = rk4_one(1.0, 2.0, 0.5, recorded_product);
  ASSERT_EQ(g_calls.size(), 4u);
  const double expected_x[] = {1.0, 1.25, 1.25, 1.5};
  // Trace with f = x·y and h = 0.5: k1 = f(1, 2) = 2; 2 + 0.25·2 = 2.5 at x 1.25 gives k2 = 3.125;
  // 2 + 0.25·3.125 = 2.78125 gives k3 = 3.4765625; 2 + 0.5·k3 = 3.73828125 at x 1.5.
  const double expected_y[] = {2.0, 2.5, 2.78125, 3.73828125};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    EXPECT_EQ(g_calls[i].t, expected_x[i]);
    EXPECT_EQ(g_calls[i].y[0], expected_y[i]);
  }
  // k = 2, 3.125, 3.4765625, 5.607421875
  EXPECT_DOUBLE_EQ(result, 2.0 + (6.25 + 2.0 + 6.953125 + 5.607421875) * 0.5 / 6.0);

  g_calls.clear();
  // With a zero step the state comes back unchanged, yet the derivative is still called four
  // times.
  EXPECT_EQ(rk4_one(3.0, 7.5, 0.0, recorded_product), 7.5);
  EXPECT_EQ(g_calls.size(), 4u);
}

// Records its calls and returns dy/dt = (y[1], -y[0], t) truncated to n.
double* recorded_system(double t, int n, const double* y) {
  g_calls.push_back({t, std::vector<double>(y, y + n)});
  // The n checks keep the function from reading y when fewer than two values are given.
  const double all[3] = {n > 1 ? y[1] : 0.0, n > 0 ? -y[0] : 0.0, t};
  double* dy = new double[n];
  for (int i = 0; i < n; i++) dy[i] = all[i];
  return dy;
}

double* growth_system(double, int n, const double* y) {
  double* dy = new double[n];
  for (int i = 0; i < n; i++) dy[i] = y[i];
  return dy;
}

TEST(Rk4Vec, OneEquationMatchesTheScalarStep) {
  const double y[1] = {1.0};
  double* result = rk4_vec(0.0, 1, y, 0.1, growth_system);
  EXPECT_EQ(result[0], 1.1051708333333334);
  EXPECT_EQ(y[0], 1.0);
  delete[] result;
}

TEST(Rk4Vec, PassesFullIntermediateStatesAndKeepsTheCallersState) {
  g_calls.clear();
  const double y[3] = {1.0, 0.0, 2.0};
  double* result = rk4_vec(1.0, 3, y, 0.5, recorded_system);
  ASSERT_EQ(g_calls.size(), 4u);
  const double expected_t[] = {1.0, 1.25, 1.25, 1.5};
  // k1 = (0, -1, 1); k2 = (-0.25, -1, 1.25); k3 = (-0.25, -0.9375, 1.25); k4 = (-0.46875, -0.875, 1.5)
  const std::vector<double> expected_y[] = {
      {1.0, 0.0, 2.0}, {1.0, -0.25, 2.25}, {0.9375, -0.25, 2.3125}, {0.875, -0.46875, 2.625}};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    EXPECT_EQ(g_calls[i].t, expected_t[i]);
    EXPECT_EQ(g_calls[i].y, expected_y[i]);
  }
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_EQ(y[2], 2.0);
  // Each component is y + (k1 + 2·k2 + 2·k3 + k4)·h/6; for the first, 2·k2 = -0.5 and 2·k3 = -0.5.
  EXPECT_DOUBLE_EQ(result[0], 1.0 + (-0.5 + 0.0 - 0.5 - 0.46875) * 0.5 / 6.0);
  EXPECT_DOUBLE_EQ(result[1], 0.0 + (-2.0 - 1.0 - 1.875 - 0.875) * 0.5 / 6.0);
  EXPECT_DOUBLE_EQ(result[2], 2.0 + (2.5 + 1.0 + 2.5 + 1.5) * 0.5 / 6.0);
  delete[] result;
}

// recorded_system written with a plain state parameter, which it overwrites after reading it.
double* scribbling_system(double t, int n, double* y) {
  // Overwrites the state it was given with 99 after recording it; identical calls and results
  // below show rk4_vec does not reuse what it hands over.
  double* dy = recorded_system(t, n, y);
  for (int i = 0; i < n; i++) y[i] = 99.0;
  return dy;
}

TEST(Rk4Vec, PlainStateParameterDerivativeStepsTheSame) {
  const double y[3] = {1.0, 0.0, 2.0};
  g_calls.clear();
  double* with_const = rk4_vec(1.0, 3, y, 0.5, recorded_system);
  const std::vector<Call> const_calls = g_calls;
  g_calls.clear();
  double* with_plain = rk4_vec(1.0, 3, y, 0.5, scribbling_system);
  ASSERT_EQ(g_calls.size(), 4u);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    EXPECT_EQ(g_calls[i].t, const_calls[i].t);
    EXPECT_EQ(g_calls[i].y, const_calls[i].y);
  }
  for (int i = 0; i < 3; i++) EXPECT_EQ(with_plain[i], with_const[i]);
  // The derivative wrote into the state it was handed, not into the caller's.
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_EQ(y[2], 2.0);
  delete[] with_const;
  delete[] with_plain;
}

TEST(Rk4Vec, NoEquationsStillCallsFourTimesWithZeroCount) {
  for (int n : {0, -3}) {
    SCOPED_TRACE("n " + std::to_string(n));
    g_calls.clear();
    // With n zero or negative the derivative still runs four times with an empty state, and the
    // returned pointer is non-null and can be deleted.
    double* result = rk4_vec(0.0, n, nullptr, 0.1, recorded_system);
    ASSERT_EQ(g_calls.size(), 4u);
    for (const auto& call : g_calls) EXPECT_TRUE(call.y.empty());
    EXPECT_NE(result, nullptr);
    delete[] result;
  }
}

struct Fit {
  int status;
  double intercept, slope, std_error;
};

Fit fit(const std::vector<double>& x, const std::vector<double>& y) {
  // The 9s and status 99 mark outputs the call did not write.
  Fit f{99, 9.0, 9.0, 9.0};
  f.status = LinearRegression(x.data(), y.data(), static_cast<int>(x.size()), &f.intercept,
                              &f.slope, &f.std_error);
  return f;
}

TEST(LinearRegression, FitsLinesAndReportsTheScatter) {
  const Fit exact = fit({0, 1, 2, 3}, {1, 3, 5, 7});
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.intercept, 1.0);
  EXPECT_EQ(exact.slope, 2.0);
  EXPECT_EQ(exact.std_error, 0.0);

  // Sums 6, 5, 14, 11, 12: slope 0.9, intercept -0.1, s = sqrt(0.7 / 2).
  const Fit scattered = fit({0, 1, 2, 3}, {0, 1, 1, 3});
  EXPECT_EQ(scattered.status, 0);
  EXPECT_NEAR(scattered.slope, 0.9, 1e-15);
  EXPECT_NEAR(scattered.intercept, -0.1, 1e-15);
  // Residuals 0.1, 0.2, -0.7 and 0.4 square to a sum of 0.7, which is divided by n - 2 = 2.
  EXPECT_NEAR(scattered.std_error, std::sqrt(0.35), 1e-15);
}

TEST(LinearRegression, NegativeRoundingResidualGivesNotANumberError) {
  // Rounding leaves about -2e-16 under the root for these points; the root is taken unclamped.
  const Fit f = fit({0.1, 0.2, 0.3}, {0.71, 0.72, 0.73});
  EXPECT_EQ(f.status, 0);
  EXPECT_NEAR(f.slope, 0.1, 1e-12);
  EXPECT_NEAR(f.intercept, 0.7, 1e-12);
  EXPECT_TRUE(std::isnan(f.std_error));
}

TEST(LinearRegression, EqualAbscissaeGiveZeros) {
  // All x equal make the slope's denominator zero; every output is then 0 and the status stays 0.
  const Fit f = fit({2, 2, 2}, {1, 5, 9});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.intercept, 0.0);
  EXPECT_EQ(f.slope, 0.0);
  EXPECT_EQ(f.std_error, 0.0);
}

TEST(LinearRegression, FewerThanThreePointsAreRefused) {
  const std::vector<std::vector<double>> inputs = {{0, 1}, {4}, {}};
  for (const auto& x : inputs) {
    SCOPED_TRACE("n " + std::to_string(x.size()));
    testing::internal::CaptureStderr();
    // Fewer than three points print the count to stderr, return -1 and set all three outputs to 0.
    const Fit f = fit(x, x);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Not enough data [" + std::to_string(x.size()) + "] (at least n > 2)!\n");
    EXPECT_EQ(f.status, -1);
    EXPECT_EQ(f.intercept, 0.0);
    EXPECT_EQ(f.slope, 0.0);
    EXPECT_EQ(f.std_error, 0.0);
  }
}

}  // namespace
