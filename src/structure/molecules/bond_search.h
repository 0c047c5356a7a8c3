// The one-step search rule shared by the molecule separation and the whole-molecule joining.
#ifndef FILEIO_BOND_SEARCH_H
#define FILEIO_BOND_SEARCH_H

// Distance reported when no atom qualifies.
constexpr double kNoBondDistance = 9999.99;

// One search step over the atoms flagged in candidates. With no members: the lowest flagged atom,
// partner 0, distance 0. Otherwise the lowest flagged atom i that bonded(i, m, &length) accepts
// for a member m != i (members tried in join order), with that member and length. -1, -1 and
// kNoBondDistance when no atom qualifies.
template <class Bonded>
void find_first_bonded(int natoms, const int* candidates, int nmembers, const int* members,
                       int* found, int* partner, double* dist, Bonded bonded) {
  *found = -1;
  *partner = -1;
  *dist = kNoBondDistance;
  for (int i = 0; i < natoms; i++) {
    if (!candidates[i]) continue;
    if (nmembers == 0) {
      *found = i;
      *partner = 0;
      *dist = 0.0;
      return;
    }
    for (int k = 0; k < nmembers; k++) {
      const int m = members[k];
      if (m == i) continue;
      double length = 0.0;
      if (bonded(i, m, &length)) {
        *found = i;
        *partner = m;
        *dist = length;
        return;
      }
    }
  }
}

#endif
