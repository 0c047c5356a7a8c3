// Pieces shared by the quantum-chemistry input writers (Gaussian, ORCA, Q-Chem).
#ifndef FILEIO_QC_INPUT_H
#define FILEIO_QC_INPUT_H

#include <cstdio>
#include <string>

#include "util/fatal_places.h"
#include "util/output_file.h"

namespace durezuzir {

// Charge and multiplicity of every single-point (HL) input: a neutral singlet.
const char* const kNeutralSinglet = "0 1";

// Opens path for writing; on failure ends the process at place with "Failed to open output file "
// and the path on standard error.
OutputFile open_qc_input(const char* path, const FatalPlace& place);

// Copies text byte for byte (a tail, the ORCA print block), adding no line end.
void write_qc_verbatim(FILE* fp, const std::string& text);

}  // namespace durezuzir

#endif
