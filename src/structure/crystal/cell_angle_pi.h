// The pi of cell angles, shared so that angles and lattice agree to the last bit.
#ifndef FILEIO_CELL_ANGLE_PI_H
#define FILEIO_CELL_ANGLE_PI_H

namespace durezuzir {

// Slightly above the library's pi; it decides last bits of every cell built from angles.
constexpr double kCellAnglePi = 3.1415926535898;

}  // namespace durezuzir

#endif
