// write/: the writers (XYZ, MDL mol, CIF, PDB, quantum-chemistry inputs, bond lists). It includes
// util/, the shared headers of src/structure and its own folder: it writes what FileIO holds and
// includes no other stage.
// Opening of the writers' output files.
#ifndef FILEIO_OPEN_OUTPUT_H
#define FILEIO_OPEN_OUTPUT_H

#include "util/fatal_places.h"
#include "util/output_file.h"
#include "util/portable.h"
#include "verbose_switch.h"

namespace durezuzir {

// Places at which the structure library reports an output file that failed after it opened.
constexpr OutputFilePlaces kFileioOutputPlaces = {
    place::kOutputWriteFailed, place::kOutputRenameFailed, place::kOutputTempFailed};

// How a writer words its open failure, and on which stream: each writer keeps its own wording.
enum class OpenFailure {
  kBareOnStdout,        // Failed to open output file <path>
  kBareOnStderr,        // Failed to open output file <path>
  kQuotedOnStderr,      // Failed to open output file "<path>"
  kErrorQuotedOnStderr  // ERROR: Failed to open output file "<path>"
};

// Opens path for writing as text (see OutputFile: the writer calls commit() when done). On
// failure a fatal error at place, with the message that failure names.
OutputFile open_output_file(const char* path, const FatalPlace& place, OpenFailure failure);

// Stops with the open failure of open_output_file when path is empty, the one name that no file
// can have: a run checks it before it reads, instead of failing after all the work.
void refuse_empty_output_name(const char* path, const FatalPlace& place, OpenFailure failure);

// Prints a writer's progress line and flushes, only when bverbose_local is on.
void progress_line(const char* format, ...) CV_PRINTF_FORMAT(1, 2);

}  // namespace durezuzir

#endif
