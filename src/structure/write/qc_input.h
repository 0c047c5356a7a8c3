// Pieces shared by the quantum-chemistry input writers (Gaussian, ORCA, Q-Chem).
#ifndef FILEIO_QC_INPUT_H
#define FILEIO_QC_INPUT_H

#include <cstdio>
#include <string>

#include "output_file.h"

// Charge and multiplicity of every single-point (HL) input: a neutral singlet.
const char* const kNeutralSinglet = "0 1";

// Opens path for writing; on failure ends the process at place with "Failed to open output file "
// and the path on standard error. The progress format takes the path; it is printed only when
// bverbose_local is on.
OutputFile open_qc_input(const char* path, int place, const char* progress_format);

// Copies text byte for byte (a tail, the ORCA print block), adding no line end.
void write_qc_verbatim(FILE* fp, const std::string& text);

#endif
