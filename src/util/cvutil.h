// util/: the suite's general helpers (text, files and paths, vector and matrix algebra, numerics,
// fatal errors and their places, output files, parallel loops). It includes only util/ and the
// standard and system headers; the structure library and the programs build on it.
// The utility library in one include.
#ifndef CVUTIL_CVUTIL_H
#define CVUTIL_CVUTIL_H

#include "util/banner.h"
#include "util/decimal_text.h"
#include "util/dumps.h"
#include "util/fatal.h"
#include "util/file_system.h"
#include "util/jacobi.h"
#include "util/name_edits.h"
#include "util/ode_fit.h"
#include "util/output_file.h"
#include "util/output_target.h"
#include "util/parallel.h"
#include "util/portable.h"
#include "util/rng.h"
#include "util/run_step.h"
#include "util/signal_cleanup.h"
#include "util/sorting.h"
#include "util/text_format.h"
#include "util/trim.h"
#include "util/vec3.h"
#include "util/vector_matrix.h"
#include "util/words.h"

#endif
