// One symmetry operation of the expansion to P1, as the parser reads it from its text.
#ifndef FILEIO_SYM_OP_H
#define FILEIO_SYM_OP_H

#include "util/vec3.h"

namespace durezuzir {

// One symmetry operation on fractional positions: p -> rot p + trans.
struct SymOp {
  double rot[3][3];
  double trans[3];
  // Row r: ((rot[r][0] x + rot[r][1] y) + rot[r][2] z) + trans[r], unwrapped.
  Vec3 apply(const Vec3& p) const;
};

}  // namespace durezuzir

#endif
