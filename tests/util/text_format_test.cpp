// strprintf: the whole formatted text whatever its length, around the size that fits on the stack.
#include <gtest/gtest.h>

#include <string>

#include "util/text_format.h"

using namespace durezuzir;

namespace {

TEST(Strprintf, GivesTheWholeTextAtEveryLength) {
  const size_t lengths[] = {0, 1, 254, 255, 256, 257, 4000};
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    const std::string text(n, 'x');
    // The text through %s, then a number after it, so that a cut anywhere shows.
    const std::string got = strprintf("%s|%d", text.c_str(), 42);
    EXPECT_EQ(got, text + "|42");
  }
  EXPECT_EQ(strprintf("%s", ""), "");
  EXPECT_EQ(strprintf("mol%d.mol", 65536), "mol65536.mol");
}

}  // namespace
