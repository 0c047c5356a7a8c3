/*
 * Tests quickSort_i, which sorts int keys ascending and makes the same moves in a companion array,
 * and quickSort_d, which reorders an index array by the doubles it points at and leaves the
 * doubles alone. Fixed tables pin the exact output, tie order included, and show that fewer than
 * two entries are never read. Two reference partition schemes written here must give the same
 * result on many random inputs full of ties. A thread with a small stack checks that descending
 * and all-equal keys do not make the recursion as deep as the input.
 */
#include "util/sorting.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ints = std::vector<int>;

TEST(QuickSortI, SortsKeysAndMovesCompanionAlike) {
  struct Case {
    // The companion starts as labels, so the expected companion shows where each original entry
    // ended; equal keys show the tie order, which is not the input order ({5,5,5} moves labels to
    // {1,2,0}).
    Ints keys, companion, sorted, moved;
  };
  const Case cases[] = {
      {{3, 1, 2, 1}, {10, 11, 12, 13}, {1, 1, 2, 3}, {11, 13, 12, 10}},
      {{5, 5, 5}, {0, 1, 2}, {5, 5, 5}, {1, 2, 0}},
      {{2, 1}, {0, 1}, {1, 2}, {1, 0}},
      {{-1, 7, -3, 0, 7}, {0, 1, 2, 3, 4}, {-3, -1, 0, 7, 7}, {2, 0, 3, 4, 1}},
      {{9, 8, 7}, {0, 1, 2}, {7, 8, 9}, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("keys " + testing::PrintToString(c.keys));
    Ints keys = c.keys, companion = c.companion;
    quickSort_i(keys.data(), companion.data(), static_cast<int>(keys.size()));
    EXPECT_EQ(keys, c.sorted);
    EXPECT_EQ(companion, c.moved);
  }
}

TEST(QuickSortI, FewerThanTwoEntriesAreNotTouched) {
  quickSort_i(nullptr, nullptr, 0);
  quickSort_i(nullptr, nullptr, -4);
  int key = 3, companion = 4;
  quickSort_i(&key, &companion, 1);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(companion, 4);
}

TEST(QuickSortD, PermutesTheIndexByValue) {
  using Doubles = std::vector<double>;
  struct Case {
    Doubles values;
    Ints index, sorted;
  };
  const Case cases[] = {
      {{2.0, 1.0, 1.0, 0.0}, {0, 1, 2, 3}, {3, 2, 1, 0}},
      {{1.0, 1.0, 1.0}, {0, 1, 2}, {1, 0, 2}},
      {{0.5, -2.0}, {0, 1}, {1, 0}},
      // Only some positions, or one position twice.
      {{5, 4, 3, 2, 1}, {0, 2, 4}, {4, 2, 0}},
      {{3.0, 1.0}, {0, 1, 1}, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("values " + testing::PrintToString(c.values));
    const Doubles values = c.values;
    Ints index = c.index;
    quickSort_d(values.data(), index.data(), static_cast<int>(index.size()));
    EXPECT_EQ(index, c.sorted);
    EXPECT_EQ(values, c.values);
  }
}

TEST(QuickSortD, FewerThanTwoEntriesAreNotTouched) {
  quickSort_d(nullptr, nullptr, 0);
  quickSort_d(nullptr, nullptr, -1);
  const double value = 1.0;
  // With n = 1 the function must return before it uses index as a position into value.
  int index = 7;  // not even a valid position: it must not be read
  quickSort_d(&value, &index, 1);
  EXPECT_EQ(index, 7);
}

// The partition schemes with the first part always sorted first by recursion.
void first_part_first_q_sort(int* keys, int* companion, int begin, int end) {
  // Pivot is the first key; keys above it are swapped to the back, the pivot is put at l - 1, the
  // left part is sorted by recursion and the right part by the loop. For {3,1,2,1}: pivot 3 ends
  // at position 3, giving companion {13,11,12,10}; then [0,3) with pivot 1 swaps positions 0 and
  // 1, giving {11,13,12,10} as the table expects.
  while (end - begin >= 2) {
    const int pivot = keys[begin];
    int l = begin + 1, r = end;
    while (l < r) {
      if (keys[l] > pivot) {
        --r;
        std::swap(keys[l], keys[r]);
        std::swap(companion[l], companion[r]);
      } else {
        ++l;
      }
    }
    std::swap(keys[l - 1], keys[begin]);
    std::swap(companion[l - 1], companion[begin]);
    first_part_first_q_sort(keys, companion, begin, l - 1);
    begin = r;
  }
}

void first_part_first_q_sort2(const double* values, int* index, int left, int right) {
  for (;;) {
    int i = left, j = right;
    // Hoare scheme with inclusive bounds and the middle entry's value as pivot. For values
    // {2,1,1,0}: pivot 1.0, index 0 and 3 swap, then 1 and 2, giving {3,2,1,0}; the halves (0,1)
    // and (2,3) change nothing more.
    const double pivot = values[index[(left + right) / 2]];
    while (i < j) {
      while (values[index[i]] < pivot) ++i;
      while (values[index[j]] > pivot) --j;
      if (i <= j) std::swap(index[i++], index[j--]);
    }
    if (left < j) first_part_first_q_sort2(values, index, left, j);
    if (i >= right) return;
    left = i;
  }
}

TEST(QuickSort, TiesEndInTheOrderOfTheFirstPartFirstScheme) {
  // A fixed seed makes every trial repeatable; n runs from 2 to 61.
  std::mt19937 engine(20261217);
  for (int trial = 0; trial < 300; trial++) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int n = 2 + trial % 60;
    std::uniform_int_distribution<int> key(0, 1 + trial % 9);  // few distinct keys: many ties
    Ints keys(n), companion(n), index(n);
    std::vector<double> values(n);
    for (int i = 0; i < n; i++) {
      keys[i] = key(engine);
      // Values are multiples of 0.5 drawn from the same small range, so the doubles have many ties
      // too.
      values[i] = 0.5 * key(engine);
      companion[i] = index[i] = i;
    }
    Ints want_keys = keys, want_companion = companion, want_index = index;
    first_part_first_q_sort(want_keys.data(), want_companion.data(), 0, n);
    // The second reference takes inclusive bounds, hence n - 1, where the first takes the end past
    // the last.
    first_part_first_q_sort2(values.data(), want_index.data(), 0, n - 1);

    quickSort_i(keys.data(), companion.data(), n);
    quickSort_d(values.data(), index.data(), n);
    ASSERT_EQ(keys, want_keys);
    ASSERT_EQ(companion, want_companion);
    ASSERT_EQ(index, want_index);
    // Matching the references could hide a shared error, so order is checked on its own as well.
    for (int i = 1; i < n; i++) {
      ASSERT_LE(keys[i - 1], keys[i]);
      ASSERT_LE(values[index[i - 1]], values[index[i]]);
    }
  }
}

// Runs job on a thread with a small stack, so that a recursion as deep as the input overflows.
void run_on_small_stack(void (*job)()) {
  // 256 KiB of stack; the job goes through the void* argument, and the captureless lambda converts
  // to the C function pointer pthread_create needs.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  reinterpret_cast<void (*)()>(arg)();
                  return nullptr;
                },
                reinterpret_cast<void*>(job)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

constexpr int kDeepCount = 20000;
// Globals, since the job is a plain function pointer and cannot capture.
Ints g_keys, g_companion;

TEST(QuickSortI, UnfavourableInputKeepsTheRecursionShallow) {
  for (bool descending : {true, false}) {
    SCOPED_TRACE(descending ? "descending keys" : "equal keys");
    // assign fills every key with 1, which is the equal-keys case; the descending pass overwrites
    // it with 20000 down to 1.
    g_keys.assign(kDeepCount, 1);
    g_companion.resize(kDeepCount);
    for (int i = 0; i < kDeepCount; i++) {
      if (descending) g_keys[i] = kDeepCount - i;
      g_companion[i] = i;
    }
    run_on_small_stack([] { quickSort_i(g_keys.data(), g_companion.data(), kDeepCount); });
    for (int i = 1; i < kDeepCount; i++) ASSERT_LE(g_keys[i - 1], g_keys[i]);
    if (descending) {
      // The smallest key, 1, started at position 19999, so its companion label comes first.
      EXPECT_EQ(g_companion[0], kDeepCount - 1);
    }
  }
}

}  // namespace
