// The atom row shared by the CIF writers, gathered in a writer's row buffer.
#ifndef FILEIO_CIF_ATOM_ROW_H
#define FILEIO_CIF_ATOM_ROW_H

#include "fileio.h"
#include "write/row_buffer.h"

namespace durezuzir {

// Row of atom `label_number` of type atype at fractional xyz (see FileIO::write_cif_atom_row).
void put_cif_atom_row(RowBuffer& rows, const FileIO& io, int label_number, int atype,
                      const double* xyz);

}  // namespace durezuzir

#endif
