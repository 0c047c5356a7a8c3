// Trimming, case-insensitive comparison and tokenising.
#ifndef CVUTIL_TRIM_H
#define CVUTIL_TRIM_H

#endif
