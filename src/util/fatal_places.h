// Every place where a run of the suite can end with a fatal error: unit, number, exit status and
// condition. The README's table of fatal places lists the same; a test holds the two together.
#ifndef CVUTIL_FATAL_PLACES_H
#define CVUTIL_FATAL_PLACES_H

namespace durezuzir {

// One fatal place: unit and number make the error header "ERROR  durezuzir : <unit> : line <n> :".
struct FatalPlace {
  // Unit name printed with %s in the error header, and also in the abort message when the call
  // comes from a loop helper thread. Every row of the list gives a string literal here, so a place
  // from the registry never passes a null unit.
  const char* unit;  // "cvutil" or "fileio"
  int number;        // 0 for a place that prints no header
  // Exit status passed to finish. A set hook receives it first, and std::exit then uses it if the
  // hook returns. Every row in the list uses either 1 (kStatusArguments) or 255 (kStatusFatal).
  int status;
  // Text that states when the place fires. None of the fatal_error functions read or print it; the
  // message the user sees comes only from out_text and err_text. It serves the table test through
  // kAllFatalPlaces.
  const char* condition;
};

// X(name, unit, number, status, condition) for every place, grouped along the data's way.
#define CV_FATAL_PLACES(X)                                                                         \
  /* Utility library */                                                                            \
  X(kInvertOverlap, "cvutil", 585, 255, "invert: output matrix is the input matrix")               \
  X(kInvertSingular, "cvutil", 592, 255, "invert: |determinant| < 1e-30")                          \
  X(kMatrixDumpCreate, "cvutil", 1563, 1, "matrix dump cannot create its file")                    \
  X(kVectorDumpCreate, "cvutil", 1629, 1, "vector dump cannot create its file")                    \
  X(kColumnsDumpCreate, "cvutil", 1655, 1, "column dump cannot create its file")                   \
  X(kDumpWriteFailed, "cvutil", 1700, 255, "dump: a write, flush or close failed")                 \
  X(kDumpRenameFailed, "cvutil", 1701, 255, "dump: the temporary file cannot replace the file")    \
  X(kDumpTempFailed, "cvutil", 1702, 255, "dump: no temporary file beside an existing file")       \
  X(kCountLinesOpen, "cvutil", 0, 255, "count_lines cannot open its file (no header)")             \
  /* Reading: opening and reading any input file */                                                \
  X(kXyzOpen, "fileio", 736, 255, "XYZ file cannot be opened, or is a folder")                     \
  X(kCifOpen, "fileio", 1865, 255, "CIF file cannot be opened, or is a folder")                    \
  X(kMolOpen, "fileio", 2901, 255, "mol file cannot be opened, or is a folder")                    \
  X(kPdbOpen, "fileio", 950, 255, "PDB file cannot be opened, or is a folder")                     \
  X(kReadFailed, "fileio", 5620, 255, "a read of an input file fails")                             \
  X(kReadOutOfMemory, "fileio", 5621, 255, "memory runs out while an input file is read")          \
  X(kCifNotFinite, "fileio", 5500, 255, "CIF coordinate or derived position not finite")           \
  X(kXyzNotFinite, "fileio", 5501, 255, "XYZ coordinate not finite")                               \
  X(kMolNotFinite, "fileio", 5502, 255, "mol coordinate not finite")                               \
  X(kPdbNotFinite, "fileio", 5503, 255, "PDB coordinate or derived position not finite")           \
  X(kCifStrayCr, "fileio", 5510, 255, "CIF line with a carriage return before its end")            \
  X(kXyzStrayCr, "fileio", 5511, 255, "XYZ line with a carriage return before its end")            \
  X(kMolStrayCr, "fileio", 5512, 255, "mol line with a carriage return before its end")            \
  X(kPdbStrayCr, "fileio", 5513, 255, "PDB line with a carriage return before its end")            \
  /* Reading a CIF file */                                                                         \
  X(kCifAtomRowShort, "fileio", 2165, 255, "CIF atom-site row with too few values")                \
  X(kCifBondRowShort, "fileio", 2394, 255, "CIF bond row with too few values")                     \
  X(kCifAtomLoopIncomplete, "fileio", 5101, 255, "CIF without an atom-site loop of every column")  \
  X(kCifCellMissing, "fileio", 5102, 255, "CIF without one of the six cell parameters")            \
  X(kCifNoSymmetry, "fileio", 5103, 255, "CIF with atoms but no symmetry operation")               \
  X(kCifUnknownElement, "fileio", 5104, 255, "CIF type symbol of no element")                      \
  X(kCifTextFieldOpen, "fileio", 5105, 255, "CIF text field that is never closed")                 \
  X(kCifCellTagNoNumber, "fileio", 5106, 255, "CIF cell tag whose line holds no number")           \
  X(kCifCoordinateNotNumber, "fileio", 5107, 255, "CIF fractional coordinate that is no number")   \
  X(kCifAtomRowLong, "fileio", 5108, 255, "CIF atom-site row with more values than tags")          \
  /* Reading a PDB file */                                                                         \
  X(kPdbNoCell, "fileio", 5200, 255, "PDB file without a CRYST1 line")                             \
  X(kPdbUnknownElement, "fileio", 5201, 255, "PDB atom whose columns give no element")             \
  X(kPdbNoAtomRecord, "fileio", 5202, 255, "PDB file without an ATOM record")                      \
  X(kPdbNoAtomInFirstModel, "fileio", 5203, 255, "PDB ATOM records only after the first model")    \
  /* Reading an XYZ file */                                                                        \
  X(kXyzBadCount, "fileio", 5300, 255, "XYZ count missing, negative or beyond the int range")      \
  X(kXyzTooFewLines, "fileio", 5301, 255, "fewer XYZ atom lines than the count")                   \
  X(kXyzShortLine, "fileio", 5302, 255, "XYZ atom line with fewer than four fields")               \
  X(kXyzUnknownElement, "fileio", 5303, 255, "XYZ element symbol of no element")                   \
  /* Reading an MDL mol file */                                                                    \
  X(kMolShortCounts, "fileio", 2922, 1, "mol counts line shorter than 6 characters")               \
  X(kMolAtomList, "fileio", 2950, 1, "mol atom list")                                              \
  X(kMolTooFewAtoms, "fileio", 2979, 1, "mol file ends before the atom count")                     \
  X(kMolNegativeIndex, "fileio", 5310, 255, "negative molecule index")                             \
  X(kMolNegativeCount, "fileio", 5311, 255, "negative V2000 atom count")                           \
  X(kMolUnknownElement, "fileio", 5312, 255, "mol element symbol of no element")                   \
  X(kMolNoCounts, "fileio", 5313, 255, "V3000 without COUNTS")                                     \
  X(kMolEmptySlots, "fileio", 5314, 255, "V3000 atom slots left empty")                            \
  X(kMolV3000NegativeCount, "fileio", 5320, 255, "negative V3000 atom count")                      \
  X(kMolAtomsBeforeCounts, "fileio", 5321, 255, "V3000 ATOM block before COUNTS")                  \
  X(kMolTooManyAtoms, "fileio", 5322, 255, "V3000 with more atom lines than COUNTS")               \
  /* Cell and lattice */                                                                           \
  X(kCellNotFinite, "fileio", 5001, 255, "a cell parameter is not a finite number")                \
  X(kCellLength, "fileio", 5002, 255, "a cell length not above 0")                                 \
  X(kCellAngle, "fileio", 5003, 255, "a cell angle outside the open range 0 to 180")               \
  X(kCellNotClosed, "fileio", 5004, 255, "angles that cannot close a cell")                        \
  X(kLatticeNotFinite, "fileio", 5005, 255, "lattice matrix or inverse with a non-finite entry")   \
  X(kLatticeSingular, "fileio", 5006, 255, "lattice matrix with |determinant| < 1e-30")            \
  /* Elements */                                                                                   \
  X(kElementIndex, "fileio", 5000, 255, "an element index outside the element table")              \
  /* Expansion to P1 */                                                                            \
  X(kSymopForm, "fileio", 5010, 255, "symmetry operation of neither form, or with a stray letter") \
  X(kSymopComponents, "fileio", 5011, 255, "symbolic operation with fewer than three components")  \
  X(kExpansionTooLarge, "fileio", 5012, 255, "operations x atoms beyond the copy limit")           \
  X(kExpansionArrays, "fileio", 5013, 255, "atom arrays shorter than the atom count")              \
  X(kSymopOutOfRange, "fileio", 5520, 255, "an operation moves an atom out of the number range")   \
  /* Separation and joining */                                                                     \
  X(kCrowdedCell, "fileio", 5630, 255, "more than 1 atom per cubic angstrom in the cell")          \
  X(kCrowdedRegion, "fileio", 5631, 255, "a cell-list bin more crowded than the bound")            \
  X(kCrowdedPartners, "fileio", 5632, 255, "more than 64 bonding partners in the separation")      \
  X(kCrowdedWholePartners, "fileio", 5633, 255, "more than 64 bonding partners in the joining")    \
  /* Any step of a run */                                                                          \
  X(kOutOfMemory, "fileio", 5640, 255, "memory runs out in a step of a run (the step named)")      \
  /* Molecules made whole */                                                                       \
  X(kNotWhole, "fileio", 2670, 1, "a molecule cannot be made whole")                               \
  X(kNoInputData, "fileio", 3469, 255, "input_mode neither 1 nor 2")                               \
  /* Molecule-file mode and duplicate checks */                                                    \
  X(kDuplicateIndex, "fileio", 5330, 255, "duplicate check: molecule index out of range")          \
  X(kDuplicateCount, "fileio", 5331, 255, "duplicate check: nmols negative or arrays too short")   \
  X(kMoleculeFilesCount, "fileio", 5340, 255, "molecule-file mode: negative nmols")                \
  X(kMoleculeFilesTooFew, "fileio", 5341, 255, "molecule-file mode: fewer mol_files than nmols")   \
  /* Writing */                                                                                    \
  X(kOutputWriteFailed, "fileio", 5600, 255, "a write, flush or close of an output file failed")   \
  X(kOutputRenameFailed, "fileio", 5601, 255, "the temporary file cannot replace the output file") \
  X(kOutputTempFailed, "fileio", 5602, 255, "no temporary file beside an existing output file")    \
  X(kTestXyzClash, "fileio", 5603, 255, "pdbcryst's test.xyz is its input or its output file")   \
  X(kXyzWholeOpen, "fileio", 780, 255, "XYZ file cannot be written")                               \
  X(kXyzAtomsOpen, "fileio", 810, 255, "XYZ file (arrays overload) cannot be written")             \
  X(kMolWholeOpen, "fileio", 840, 255, "mol file cannot be written")                               \
  X(kMolAtomsOpen, "fileio", 874, 255, "mol file (arrays overload) cannot be written")             \
  X(kCifWriteOpen, "fileio", 3841, 255, "CIF file cannot be written")                              \
  X(kUnitCellCifOpen, "fileio", 1136, 255, "unit-cell CIF cannot be written")                      \
  X(kSupercellCifOpen, "fileio", 1628, 255, "supercell CIF cannot be written")                     \
  X(kSupercellPdbOpen, "fileio", 1768, 255, "supercell PDB cannot be written")                     \
  X(kSupercellTooLarge, "fileio", 5400, 255, "supercell with more atoms than an int holds")        \
  X(kMolV2000TooManyAtoms, "fileio", 5410, 255, "mol file of more than 999 atoms")                 \
  X(kMolV2000WideCoordinate, "fileio", 5411, 255, "mol coordinate wider than its 9 columns")       \
  X(kBondFileOpen, "fileio", 3594, 255, "bond-list file cannot be written")                        \
  X(kCellvecFileOpen, "fileio", 3616, 255, "cell-vector file cannot be written")                   \
  X(kGaussianOpen, "fileio", 908, 255, "Gaussian input cannot be written")                         \
  X(kGaussianHlOpen, "fileio", 1213, 255, "Gaussian HL input cannot be written")                   \
  X(kGaussianReOpen, "fileio", 1260, 255, "Gaussian RE input cannot be written")                   \
  X(kOrcaHlOpen, "fileio", 4477, 255, "ORCA HL input cannot be written")                           \
  X(kOrcaReOpen, "fileio", 4525, 255, "ORCA RE input cannot be written")                           \
  X(kQchemHlOpen, "fileio", 4574, 255, "Q-Chem HL input cannot be written")                        \
  X(kQchemReOpen, "fileio", 4625, 255, "Q-Chem RE input cannot be written")

namespace place {
// Turns one row into a named constant in namespace place that keeps all four fields. For example,
// the row X(kInvertOverlap, "cvutil", 585, 255, ...) becomes place::kInvertOverlap{"cvutil", 585,
// 255, ...}. Being inline constexpr, each constant is a single object shared by every translation
// unit that includes this header, and it can also be used in constant expressions such as
// kDumpOutputPlaces.
#define CV_FATAL_PLACE_CONSTANT(name, unit, number, status, condition)                             \
  inline constexpr FatalPlace name{unit, number, status, condition};
// Expands every row once. Adding a row to CV_FATAL_PLACES therefore creates both its constant and
// its entry in kAllFatalPlaces, and no second list has to be edited. The #undef afterwards frees
// the helper name for the next expansion.
CV_FATAL_PLACES(CV_FATAL_PLACE_CONSTANT)
#undef CV_FATAL_PLACE_CONSTANT
}  // namespace place

// Every place, for the test that holds the README's table against this list.
#define CV_FATAL_PLACE_ROW(name, unit, number, status, condition) place::name,
// Built from the same rows, so the deduced length equals the row count. The elements follow the
// order of the list, grouped by step, not sorted by number. Each element holds the same unit,
// number, status and condition as the named constant for its row.
inline constexpr FatalPlace kAllFatalPlaces[] = {CV_FATAL_PLACES(CV_FATAL_PLACE_ROW)};
#undef CV_FATAL_PLACE_ROW

}  // namespace durezuzir

#endif
