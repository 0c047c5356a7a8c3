/*
 * Checks on a table of nonzero 64-bit words that lowest_set_bit and lowest_set_bit_scan both
 * return each word's lowest set bit, counted from 0.
 */
#include "util/portable.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace durezuzir;

TEST(LowestSetBit, TheInstructionAndThePlainScanAgree) {
  struct Case {
    uint64_t word;
    int bit;
  };
  // Bits count up from the least significant end, so 0xA0 sets bits 5 and 7 and expects 5.
  const Case cases[] = {
      {1, 0},
      {0x8000000000000000ULL, 63},
      {0xFFFFFFFFFFFFFFFFULL, 0},
      {0x0000000100000000ULL, 32},
      {0xA0, 5},  // the lowest of several
      {0x8000000000000001ULL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(lowest_set_bit(c.word), c.bit);
    EXPECT_EQ(lowest_set_bit_scan(c.word), c.bit);
  }
}
