// Runge-Kutta steps and line fitting.
#ifndef CVUTIL_ODE_FIT_H
#define CVUTIL_ODE_FIT_H

#endif
