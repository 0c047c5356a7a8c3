// Random numbers and event selection.
#ifndef CVUTIL_RNG_H
#define CVUTIL_RNG_H

#endif
