// Random numbers and event selection.
#ifndef CVUTIL_RNG_H
#define CVUTIL_RNG_H

// One shared stream for the whole process, for one thread only: the state idum (starts at 1000)
// and the second generator and shuffle table of ran2 (start at 123456789, 0 and all zeros).

// Next uniform deviate in [4.656613057391769e-10, 0.99999988] from L'Ecuyer's combined generator
// with a Bays-Durham shuffle. A state <= 0 first re-seeds the generator (seed -state, or 1).
// A state (or negated seed) beyond a modulus acts as its remainder modulo that modulus.
double ran2(long* state);

// ran2 on the shared state.
double randUniform();

// Seeds the system generator with the current time and takes its next value as the shared state.
void init_random_seed();

// Standard normal deviate by the polar method; each accepted pair is returned over two calls.
double randGaussian();

// Unit-mean exponential deviate -ln(u) for the next uniform deviate u.
double randExponential();

// Index of the first event whose running rate sum exceeds r * total, or -1 when none does.
int select_reaction(const double* rates, int n, double r, double total);

void swap_int(int* a, int* b);
void swap_dbl(double* a, double* b);

#endif
