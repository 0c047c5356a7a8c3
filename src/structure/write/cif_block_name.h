// Name of the data block that every CIF writer puts after "data_".
#ifndef FILEIO_CIF_BLOCK_NAME_H
#define FILEIO_CIF_BLOCK_NAME_H

#include <string>

namespace durezuzir {

// The identifier as a CIF block name: read up to its first NUL (as "%s" prints it), each byte
// outside printable ASCII ("!" to "~": white space, control characters, every byte of a UTF-8
// letter such as "α") replaced by "_", and an empty name replaced by "cirva", the object's default
// identifier. Strict CIF parsers take a block name as one word of printable ASCII.
std::string cif_block_name(const std::string& identifier);

}  // namespace durezuzir

#endif
