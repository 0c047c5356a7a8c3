// The unit-wide progress switch of the structure library's readers and writers.
#ifndef FILEIO_VERBOSE_SWITCH_H
#define FILEIO_VERBOSE_SWITCH_H

// Guards the "Reading file" lines of the XYZ and PDB readers and the writers' progress lines;
// off, and turned on by no operation.
constexpr bool bverbose_local = false;

#endif
