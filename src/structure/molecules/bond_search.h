// The one-step search rule shared by the molecule separation and the whole-molecule joining.
#ifndef FILEIO_BOND_SEARCH_H
#define FILEIO_BOND_SEARCH_H

#include <cstddef>
#include <functional>
#include <queue>
#include <vector>

#include "cell_list.h"
#include "vec3.h"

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

// The frontier of an indexed join: atoms wait until a member bonds to them, are then queued, and
// join in ascending order. A pair's test result never changes, so each new member tests its
// candidates once, and the smallest queued atom is exactly the one a full rescan would find.
class JoinFrontier {
 public:
  explicit JoinFrontier(int natoms)
      : state_(static_cast<size_t>(natoms), kWaiting), queue_(std::greater<int>(), room(natoms)) {}

  bool waiting(int i) const { return state_[i] == kWaiting; }
  bool empty() const { return queue_.empty(); }
  // The smallest queued atom, taken off the queue.
  int pop() {
    const int next = queue_.top();
    queue_.pop();
    return next;
  }

  // Marks m joined and queues every waiting candidate i != m of m that bonded(i, m) accepts;
  // candidates(visit) calls visit(i) for each candidate i. Returns how many of those are not
  // wide (wide atoms bond to all; wide may be null when none is).
  template <class Candidates, class Bonded>
  int join(int m, Candidates candidates, const char* wide, Bonded bonded) {
    state_[m] = kJoined;
    int partners = 0;
    candidates([&](int i) {
      if (state_[i] == kWaiting && i != m && bonded(i, m)) {
        state_[i] = kQueued;
        queue_.push(i);
        if (wide == nullptr || !wide[i]) partners++;
      }
    });
    return partners;
  }

  // join with the candidates of m (at position p) from a cell list.
  template <class Bonded>
  int join(int m, const PeriodicCellList& cells, const Vec3& p, const RadiusSplit& split,
           Bonded bonded) {
    const auto candidates = [&](auto visit) {
      cells.for_each_candidate(p, split.wide[m] != 0, visit);
    };
    return join(m, candidates, split.wide.data(), bonded);
  }

 private:
  // Queued atoms are a molecule's bonding front: room for a few dozen spares most regrowth.
  static constexpr int kQueueRoom = 64;
  static std::vector<int> room(int natoms) {
    std::vector<int> v;
    v.reserve(static_cast<size_t>(natoms < kQueueRoom ? (natoms > 0 ? natoms : 0) : kQueueRoom));
    return v;
  }

  enum : char { kWaiting, kQueued, kJoined };
  std::vector<char> state_;
  std::priority_queue<int, std::vector<int>, std::greater<int>> queue_;
};

#endif
