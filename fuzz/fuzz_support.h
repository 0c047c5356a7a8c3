// Frame shared by the fuzz targets: a fatal error returns to the harness instead of ending the
// process, and each input is handed to the code under test as a file of a private folder.
#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Thrown by the fatal hook: unwinding runs the destructors of everything the run built, so a
// fatal error leaks nothing (the library holds its data in vectors, streams and closed FILEs).
struct FuzzFatal {
  int status;
};

// Writes data to "<folder>/<name>", calls body(folder, path) and empties the folder afterwards.
// A fatal error ends body early; anything else thrown reaches libFuzzer as a crash.
void fuzz_run_on_file(const uint8_t* data, size_t size, const char* name,
                      const std::function<void(const std::string&, const std::string&)>& body);

// Aborts (a finding) when a completed read left a coordinate that is not a finite number: the
// readers promise a fatal error instead.
void fuzz_require_finite(const std::vector<double>& values, const char* what);

// Calls body with the fatal hook set; a fatal error ends it early and is not a finding.
void fuzz_run_guarded(const std::function<void()>& body);

#endif
