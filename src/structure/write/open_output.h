// Opening of the writers' output files.
#ifndef FILEIO_OPEN_OUTPUT_H
#define FILEIO_OPEN_OUTPUT_H

#include "output_file.h"
#include "verbose_switch.h"

// Places at which the structure library reports an output file that failed after it opened.
constexpr OutputFilePlaces kFileioOutputPlaces = {
    place::kOutputWriteFailed, place::kOutputRenameFailed, place::kOutputTempFailed};

// Open-failure messages of the writers: the path, bare or in double quotes.
const char* const kFailedToOpenFormat = "Failed to open output file %s\n";
const char* const kFailedToOpenQuotedFormat = "Failed to open output file \"%s\"\n";

// Stream that carries a writer's open-failure message.
enum class FailureStream { kStdout, kStderr };

// Opens path for writing as text (see OutputFile: the writer calls commit() when done). On
// failure a fatal error (unit "fileio", place, status 255) with failure_format, which takes the
// path, on the given stream. When bverbose_local is on and progress_format is given, prints it
// with the path and flushes.
OutputFile open_output_file(const char* path, int place, const char* failure_format,
                            FailureStream stream, const char* progress_format = nullptr);

#endif
