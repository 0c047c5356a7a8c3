// Output files that are written whole or not at all. A target that is a regular file or does not
// exist is written to a temporary file beside it (".<name>.XXXXXX"), which replaces the target
// only after every write, the flush and the close succeeded; so a failed run never leaves a cut
// file, and an output that names the input cannot destroy it. A symbolic link is followed to the
// file it names (output_target.h): that file is replaced and the link stays. Anything else (a
// device, a FIFO, a link of /proc such as /dev/stdout) is written in place and never replaced.
// A file with several hard links is separated from the others by its replacement. The temporary
// is removed by a fatal error, by an unfinished OutputFile's destructor and, once the program has
// installed the handlers of signal_cleanup.h, by the signals that end a run.
#ifndef CVUTIL_OUTPUT_FILE_H
#define CVUTIL_OUTPUT_FILE_H

#include <cstdio>
#include <memory>

#include "util/fatal_places.h"

namespace durezuzir {

// Path, temporary path and stream of one open output file (output_file.cpp).
struct OutputFileState;

// The fatal places (status 255) at which one unit reports a failed output file.
struct OutputFilePlaces {
  FatalPlace write_failed;   // a write, the flush or the close failed
  FatalPlace rename_failed;  // the finished temporary file could not replace the target
  FatalPlace temp_failed;    // no temporary file could be made beside an existing target
};

class OutputFile {
 public:
  explicit OutputFile(const OutputFilePlaces& places);
  // An unfinished file is closed and its temporary file removed; the target stays as it was.
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens path for writing as text. Returns false, with errno set and nothing created, where
  // fopen(path, "w") would fail (missing folder, no write permission, a directory, an empty
  // name, a loop of links): the caller reports that with its own place. Fatal (temp_failed) when
  // the target exists but no temporary file can be created beside it. A fatal error anywhere
  // removes the temporary file.
  bool open(const char* path);

  // The open stream (null when not open); write to it with stdio, whose error indicator commit()
  // checks.
  FILE* get() const;

  // Flushes, checks the stream's error indicator, closes, and moves the temporary file into
  // place. Fatal (write_failed or rename_failed) on any failure, naming the path and the reason;
  // the temporary file is removed first. Does nothing when no file is open.
  void commit();

 private:
  OutputFilePlaces places_;
  std::unique_ptr<OutputFileState> state_;
};

}  // namespace durezuzir

#endif
