// The utility library in one include.
#ifndef CVUTIL_CVUTIL_H
#define CVUTIL_CVUTIL_H

#include "banner.h"
#include "decimal_text.h"
#include "dumps.h"
#include "fatal.h"
#include "file_system.h"
#include "jacobi.h"
#include "name_edits.h"
#include "ode_fit.h"
#include "output_file.h"
#include "output_target.h"
#include "parallel.h"
#include "portable.h"
#include "rng.h"
#include "run_step.h"
#include "signal_cleanup.h"
#include "sorting.h"
#include "text_format.h"
#include "trim.h"
#include "vec3.h"
#include "vector_matrix.h"
#include "words.h"

#endif
