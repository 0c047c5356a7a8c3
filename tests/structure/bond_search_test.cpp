#include "bond_search.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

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

}  // namespace
