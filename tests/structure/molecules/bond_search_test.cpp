#include "molecules/bond_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace durezuzir;

namespace {

// Inserts and pops in random order against an ordered set, for bounds that end inside the
// first word, on a word's edge, one past it and across two and three levels of summary words.
TEST(LowestFirstSet, PopsInAscendingOrderLikeAnOrderedSet) {
  std::mt19937 rng(17);
  for (size_t bound : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4096},
                       size_t{4097}, size_t{300000}}) {
    SCOPED_TRACE("bound " + std::to_string(bound));
    LowestFirstSet set(bound);
    std::set<size_t> expected;
    EXPECT_TRUE(set.empty());
    for (int step = 0; step < 20000; step++) {
      if (rng() % 3 != 0 || expected.empty()) {
        // Mostly near the current lowest, as a molecule's front grows; sometimes anywhere.
        const size_t base = expected.empty() ? 0 : *expected.begin();
        size_t i = rng() % 4 == 0 ? rng() % bound : (base + rng() % 200) % bound;
        if (step % 997 == 0) i = bound - 1;
        if (expected.insert(i).second) set.insert(i);
      } else {
        ASSERT_FALSE(set.empty());
        ASSERT_EQ(set.pop_lowest(), *expected.begin());
        expected.erase(expected.begin());
      }
      ASSERT_EQ(set.empty(), expected.empty());
    }
    while (!expected.empty()) {
      ASSERT_EQ(set.pop_lowest(), *expected.begin());
      expected.erase(expected.begin());
    }
    EXPECT_TRUE(set.empty());
  }
}

// Random bonds among atoms, some of them wide (bonded to all): every member's count is all its
// bonding partners, whichever of them were waiting, queued or joined when it joined, wide ones
// left out; each pair is tested once, a waiting atom by bonded and a queued one by linked; the
// molecules grow lowest atom first, as a rescan of all unassigned atoms would.
TEST(JoinFrontier, CountsEveryBondingPartnerAndTestsEachPairOnce) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 40; trial++) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int n = 2 + static_cast<int>(rng() % 120);
    const int per_mille = 5 + static_cast<int>(rng() % 300);
    std::vector<char> wide(static_cast<size_t>(n), 0);
    std::vector<std::vector<char>> bond(n, std::vector<char>(n, 0));
    for (int i = 0; i < n; i++) {
      if (rng() % 25 == 0) wide[i] = 1;
      for (int j = 0; j < i; j++) {
        bond[i][j] = bond[j][i] = rng() % 1000 < static_cast<unsigned>(per_mille);
      }
    }
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) {
        if (i != j && (wide[i] || wide[j])) bond[i][j] = 1;
      }
    }
    std::set<std::pair<int, int>> tested;
    const auto test_once = [&](int i, int m) {
      EXPECT_TRUE(tested.insert({std::min(i, m), std::max(i, m)}).second) << i << "-" << m;
      return bond[i][m] != 0;
    };
    JoinFrontier frontier(n);
    std::vector<char> unassigned(static_cast<size_t>(n), 1);
    int seed = 0;
    int placed = 0;
    while (placed < n) {
      while (!frontier.waiting(seed)) seed++;
      std::vector<int> members;
      int m = seed;
      for (;;) {
        // The lowest unassigned atom bonded to a member, as a rescan finds it.
        if (!members.empty()) {
          int expected = -1;
          for (int i = 0; i < n && expected < 0; i++) {
            for (int k : members) {
              if (unassigned[i] && bond[i][k]) {
                expected = i;
                break;
              }
            }
          }
          ASSERT_EQ(m, expected);
        }
        members.push_back(m);
        unassigned[m] = 0;
        const auto candidates = [&](auto visit) {
          for (int i = 0; i < n; i++) visit(i);
        };
        const auto bonded = [&](int i, int k) {
          EXPECT_TRUE(frontier.waiting(i));
          return test_once(i, k);
        };
        const auto linked = [&](int i, int k) {
          EXPECT_FALSE(frontier.waiting(i));
          return test_once(i, k);
        };
        const int partners = frontier.join(m, candidates, wide.data(), bonded, linked);
        if (!wide[m]) {
          int all = 0;
          for (int i = 0; i < n; i++) all += i != m && bond[i][m] && !wide[i];
          ASSERT_EQ(partners, all) << "atom " << m;
        }
        if (frontier.empty()) break;
        m = frontier.pop();
      }
      placed += static_cast<int>(members.size());
    }
  }
}

}  // namespace
