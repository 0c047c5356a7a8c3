// Pieces shared by the quantum-chemistry input writers (Gaussian, ORCA, Q-Chem).
#ifndef FILEIO_QC_INPUT_H
#define FILEIO_QC_INPUT_H

#include <cstdio>
#include <string>

// Progress lines of the writers; off, and turned on by no operation.
constexpr bool bverbose_local = false;

// Opens path for writing ("w"); on failure ends the process at place with err_text on standard
// error. The progress format takes the path and is printed only when bverbose_local is on.
FILE* open_qc_input(const char* path, int place, const std::string& err_text,
                    const char* progress_format);

// Copies text byte for byte (a tail, the ORCA print block), adding no line end.
void write_qc_verbatim(FILE* fp, const std::string& text);

#endif
