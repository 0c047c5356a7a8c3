// Runge-Kutta steps and line fitting.
#ifndef CVUTIL_ODE_FIT_H
#define CVUTIL_ODE_FIT_H

namespace durezuzir {

// dy/dx at (x, y).
using ScalarDerivative = double (*)(double x, double y);
// Derivatives at (t, y[0..n-1]) in an array made with new[]; the caller releases it with delete[].
using VectorDerivative = double* (*)(double t, int n, const double* y);
// The same with a state parameter that is not const; it is handed a copy of the caller's state.
using PlainVectorDerivative = double* (*)(double t, int n, double* y);

}  // namespace durezuzir

// y after one classical fourth-order Runge-Kutta step from x to x + h; calls f four times.
double rk4_one(double x, double y, double h, durezuzir::ScalarDerivative f);

// The state after one Runge-Kutta step of the n equations from t to t + h, in a new[] array that
// the caller releases with delete[]. y is not changed; f is called four times (n < 0 acts as 0).
double* rk4_vec(double t, int n, const double* y, double h, durezuzir::VectorDerivative f);
double* rk4_vec(double t, int n, const double* y, double h, durezuzir::PlainVectorDerivative f);

// Least-squares line y = intercept + slope x with the standard error of estimate. Returns -1 with
// zero outputs and a message on standard error when n < 3; zero outputs for equal abscissae.
int LinearRegression(const double* x, const double* y, int n, double* intercept, double* slope,
                     double* std_error);

#endif
