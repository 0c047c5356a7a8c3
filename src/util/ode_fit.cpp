#include "util/ode_fit.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace durezuzir;

namespace {

// Smallest |determinant| of the normal equations that counts as a fit (just below 2^-53).
constexpr double kMinDeterminant = 1.11022302e-16;

// Too few points: the count.
const char* const kNotEnoughDataFormat = "Not enough data [%d] (at least n > 2)!\n";

// Derivatives from f, owned here until the step ends.
std::unique_ptr<double[]> derivatives(VectorDerivative f, double t, int n, const double* y) {
  return std::unique_ptr<double[]>(f(t, n, y));
}
std::unique_ptr<double[]> derivatives(PlainVectorDerivative f, double t, int n, double* y) {
  return std::unique_ptr<double[]>(f(t, n, y));
}

// One step; y_first is the state handed to the first call of f, y the one the step starts from.
template <typename Derivative, typename State>
double* rk4_step(double t, int n, State* y_first, const double* y, double h, Derivative f) {
  const size_t count = static_cast<size_t>(n);
  const double tm = t + h * 0.5;
  std::vector<double> y1(count), y2(count), y3(count);

  const auto k1 = derivatives(f, t, n, y_first);
  for (int i = 0; i < n; i++) y1[i] = (k1[i] * h) * 0.5 + y[i];
  const auto k2 = derivatives(f, tm, n, y1.data());
  for (int i = 0; i < n; i++) y2[i] = (k2[i] * h) * 0.5 + y[i];
  const auto k3 = derivatives(f, tm, n, y2.data());
  for (int i = 0; i < n; i++) y3[i] = k3[i] * h + y[i];
  const auto k4 = derivatives(f, t + h, n, y3.data());

  double* result = new double[count];
  for (int i = 0; i < n; i++) {
    result[i] = ((((k2[i] + k2[i]) + k1[i]) + (k3[i] + k3[i])) + k4[i]) * h / 6.0 + y[i];
  }
  return result;
}

}  // namespace

double rk4_one(double x, double y, double h, ScalarDerivative f) {
  const double xm = h * 0.5 + x;
  const double k1 = f(x, y);
  const double k2 = f(xm, (h * k1) * 0.5 + y);
  const double k3 = f(xm, (h * k2) * 0.5 + y);
  const double k4 = f(x + h, h * k3 + y);
  return y + ((((k2 + k2) + k1) + (k3 + k3)) + k4) * h / 6.0;
}

double* rk4_vec(double t, int n, const double* y, double h, VectorDerivative f) {
  if (n < 0) n = 0;
  return rk4_step(t, n, y, y, h, f);
}

double* rk4_vec(double t, int n, const double* y, double h, PlainVectorDerivative f) {
  if (n < 0) n = 0;
  // A derivative that may write into its state gets a copy, so the caller's state stays as it was.
  std::vector<double> y0(y, y + n);
  return rk4_step(t, n, y0.data(), y, h, f);
}

int LinearRegression(const double* x, const double* y, int n, double* intercept, double* slope,
                     double* std_error) {
  if (n <= 2) {
    std::fprintf(stderr, kNotEnoughDataFormat, n);
    *intercept = 0.0;
    *slope = 0.0;
    *std_error = 0.0;
    return -1;
  }
  double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (int i = 0; i < n; i++) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    syy += y[i] * y[i];
    sxy += y[i] * x[i];
  }
  const double count = static_cast<double>(n);
  const double det = sxx * count - sx * sx;
  double a = 0.0, b = 0.0, s = 0.0;
  if (std::fabs(det) > kMinDeterminant) {
    b = (sxy * count - sx * sy) / det;
    a = (sy - sx * b) / count;
    // No clamp: rounding can leave a tiny negative residual for points exactly on a line (NaN).
    const double residual = ((syy - sy * sy / count) - (sxy - sx * sy / count) * b) / (n - 2);
    s = std::sqrt(residual);
  }
  *intercept = a;
  *slope = b;
  *std_error = s;
  return 0;
}
