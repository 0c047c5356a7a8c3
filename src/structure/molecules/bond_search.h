// The one-step search rule shared by the molecule separation and the whole-molecule joining.
#ifndef FILEIO_BOND_SEARCH_H
#define FILEIO_BOND_SEARCH_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crystal/cell_list.h"
#include "util/portable.h"
#include "util/vec3.h"

namespace durezuzir {

// Molecules per chunk of the steps that run molecule by molecule on all threads (copies,
// joining, Cartesian values): a few thousand atoms of small molecules.
constexpr size_t kMoleculesPerChunk = 512;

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

// A set of atom numbers below a bound that yields its lowest member quickly: one bit per atom,
// and above each 64 bits one bit for whether any is set, level over level up to one word.
class LowestFirstSet {
 public:
  explicit LowestFirstSet(size_t bound) { reset(bound); }

  // Empties the set for members below bound, keeping the room it has.
  void reset(size_t bound) {
    size_t words = (bound + 63) / 64;
    size_t l = 0;
    do {
      if (l == levels_.size()) levels_.emplace_back();
      levels_[l].assign(words > 0 ? words : 1, 0);
      words = (words + 63) / 64;
    } while (levels_[l++].size() > 1);
    levels_.resize(l);
  }

  bool empty() const { return levels_.back()[0] == 0; }
  void insert(size_t i) {
    for (std::vector<uint64_t>& level : levels_) {
      uint64_t& word = level[i / 64];
      const bool had_any = word != 0;
      word |= uint64_t{1} << (i % 64);
      if (had_any) return;  // the levels above already mark this word
      i /= 64;
    }
  }
  // The lowest member, taken out of the set (which must not be empty).
  size_t pop_lowest() {
    size_t i = 0;
    for (size_t l = levels_.size(); l-- > 0;) {
      i = i * 64 + static_cast<size_t>(lowest_set_bit(levels_[l][i]));
    }
    const size_t lowest = i;
    for (std::vector<uint64_t>& level : levels_) {
      uint64_t& word = level[i / 64];
      word &= ~(uint64_t{1} << (i % 64));
      if (word != 0) break;  // the word still has members: the levels above stay
      i /= 64;
    }
    return lowest;
  }

 private:
  std::vector<std::vector<uint64_t>> levels_;  // levels_[0]: one bit per atom
};

// The frontier of an indexed join: atoms wait until a member bonds to them, are then queued, and
// join in ascending order. A pair's test result never changes, so each new member tests its
// candidates once, and the smallest queued atom is exactly the one a full rescan would find.
// It also counts each atom's bonding partners, all of them: the atoms it queues, the queued atoms
// it bonds to and the members that bonded to it before it joined.
class JoinFrontier {
 public:
  explicit JoinFrontier(int natoms) : queue_(0) { reset(natoms); }

  // Every atom waiting again, without partners, for natoms atoms; the room is kept (one frontier
  // serves many small molecules).
  void reset(int natoms) {
    const size_t n = natoms > 0 ? static_cast<size_t>(natoms) : 0;
    state_.assign(n, kWaiting);
    partners_.assign(n, 0);
    queue_.reset(n);
  }

  bool waiting(int i) const { return state_[i] == kWaiting; }
  bool empty() const { return queue_.empty(); }
  // The smallest queued atom, taken off the queue.
  int pop() { return static_cast<int>(queue_.pop_lowest()); }

  // Marks m joined and tests its candidates i != m that have not joined (candidates(visit) calls
  // visit(i) once for each): a waiting i that bonded(i, m) accepts is queued (bonded may place
  // it), a queued i is tested by linked(i, m), which changes nothing. So each pair is tested
  // once, when the first of its atoms joins, and counts as a bonding partner of both. Returns the
  // partners of m, all counted now that it has joined; an atom flagged wide (wide atoms bond to
  // all; wide may be null when none is) is nobody's partner.
  template <class Candidates, class Bonded, class Linked>
  int join(int m, Candidates candidates, const char* wide, Bonded bonded, Linked linked) {
    state_[m] = kJoined;
    const bool m_counts = wide == nullptr || !wide[m];
    candidates([&](int i) {
      if (i == m) return;
      if (state_[i] == kWaiting) {
        if (!bonded(i, m)) return;
        state_[i] = kQueued;
        queue_.insert(static_cast<size_t>(i));
      } else if (state_[i] != kQueued || !linked(i, m)) {
        return;
      }
      if (wide == nullptr || !wide[i]) add_partner(m);
      if (m_counts) add_partner(i);
    });
    return partners_[m];
  }

  // join with the candidates of m (at position p) from a cell list, for a test that changes
  // nothing.
  template <class Bonded>
  int join(int m, const PeriodicCellList& cells, const Vec3& p, const RadiusSplit& split,
           Bonded bonded) {
    const auto candidates = [&](auto visit) {
      cells.for_each_candidate(p, split.wide[m] != 0, visit);
    };
    return join(m, candidates, split.wide.data(), bonded, bonded);
  }

 private:
  enum : char { kWaiting, kQueued, kJoined };
  // Partners are counted up to this (far above any bound on them).
  static constexpr uint8_t kPartnersCounted = UINT8_MAX;
  void add_partner(int i) {
    if (partners_[i] < kPartnersCounted) partners_[i]++;
  }
  std::vector<char> state_;
  std::vector<uint8_t> partners_;
  LowestFirstSet queue_;
};

}  // namespace durezuzir

#endif
