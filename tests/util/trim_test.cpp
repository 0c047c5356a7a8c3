/*
 * Tests the string helpers by tables of inputs and wanted outputs: in-place std::string trims, the
 * sg_ forms that also drop quotes, trims of NUL-terminated buffers, ASCII case-insensitive
 * compares and prefix tests, and tokenizers. The copying tokenize is the reference: tokenize_views
 * and trim_view run over the shared kScanTexts and must give the same pieces as tokenize and trim,
 * while pointing into the text they were given. Guard bytes and addresses check that nothing is
 * written past a buffer's end and that results are views or the changed string, not copies.
 */
#include "util/trim.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace durezuzir;

namespace {

// One signature, taking and returning std::string&, lets a single table hold all six string trims.
struct TrimCase {
  const char* name;
  std::string& (*fn)(std::string&);
  std::string in;
  std::string want;
};

TEST(StringTrims, RemoveOnlyTheirOwnCharacterSets) {
  // From these rows: the left trims take only spaces and tabs, the right trims take spaces, tabs,
  // '\r' and '\n' but stop at '\v' and '\f', and sg_trim also drops quote characters at the ends
  // and spaces anywhere, while keeping inner tabs and inner quotes.
  const TrimCase cases[] = {
      {"triml", triml, "", ""},
      {"triml", triml, " \t\nx ", "\nx "},  // a line end is no left blank
      {"trim", trim, "  \t ", ""},
      {"trim", trim, "\n\tC1 \r\n", "\n\tC1"},
      {"trim", trim, " \ta b\t\r\n", "a b"},
      {"trimr", trimr, "x \v", "x \v"},  // a vertical tab ends the trailing run
      {"trimr", trimr, "x\v", "x\v"},
      {"trimr", trimr, "   ", ""},
      {"trimr", trimr, "\nC\t\n\r ", "\nC"},
      {"trimr", trimr, "x\f", "x\f"},
      {"sg_triml", sg_triml, "'\" \tA' ", "A' "},
      {"sg_trimr", sg_trimr, "'A\t'\"\r\n ", "'A"},
      {"sg_trim", sg_trim, "'P 21/c'", "P21/c"},
      {"sg_trim", sg_trim, " 'x, y+1/2, -z' ", "x,y+1/2,-z"},
      {"sg_trim", sg_trim, "a\tb c", "a\tbc"},
      {"sg_trim", sg_trim, "' '", ""},
      {"sg_trim", sg_trim, "a 'b' c", "a'b'c"},  // inner quotes stay, inner spaces go
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on [" + c.in + "]");
    std::string s = c.in;
    // Comparing addresses checks that the reference returned is the argument itself, which is what
    // lets the calls chain.
    std::string& back = c.fn(s);
    EXPECT_EQ(s, c.want);
    EXPECT_EQ(&back, &s);  // returns the string it changed
  }
}

TEST(StringTrims, QuoteAwareHalvesKeepInnerBlanks) {
  std::string s = "'Form A, dry'";
  // The two halves remove only the outer quotes, so "Form A, dry" keeps its inner spaces, which
  // sg_trim would remove.
  sg_trimr(sg_triml(s));
  EXPECT_EQ(s, "Form A, dry");
}

struct BufferCase {
  const char* name;
  void (*fn)(char*);
  std::string in;
  std::string want;
};

TEST(BufferTrims, KeepFirstCharacterOnTheRight) {
  // c_trimr walks back from the last character and never looks at position 0, so "\r\n" keeps its
  // '\r'; c_trim trims the left first, so " \r\n" becomes "\r\n" and then "\r".
  const BufferCase cases[] = {
      {"c_triml", c_triml, " \t\tabc ", "abc "},
      {"c_triml", c_triml, "\r\n x", "\r\n x"},
      {"c_triml", c_triml, "  ", ""},
      {"c_trimr", c_trimr, "   ", " "},  // position 0 is never examined
      {"c_trimr", c_trimr, "\n", "\n"},
      {"c_trimr", c_trimr, "\r\n", "\r"},
      {"c_trimr", c_trimr, "C \t\r\n", "C"},
      {"c_trimr", c_trimr, "", ""},
      {"c_trimr", c_trimr, "x \v", "x \v"},
      {"c_trim", c_trim, " \t ", ""},
      {"c_trim", c_trim, " \r\n", "\r"},  // trim would give an empty text here
      {"c_trim", c_trim, "  N1  \r\n", "N1"},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on [" + c.in + "]");
    std::vector<char> buf(c.in.begin(), c.in.end());
    buf.push_back('\0');
    // After the NUL comes a '#' that must survive, so any write past the terminator shows.
    buf.push_back('#');  // guard byte beyond the terminator must stay
    c.fn(buf.data());
    EXPECT_EQ(std::string(buf.data()), c.want);
    EXPECT_EQ(buf.back(), '#');
  }
}

TEST(BufferTrims, NullPointerIsIgnored) {
  c_triml(nullptr);
  c_trimr(nullptr);
  c_trim(nullptr);
  // The test passes when the three calls return at all on null.
  SUCCEED() << "no crash on null buffers";
}

TEST(Iequals, IgnoresAsciiCaseOnly) {
  struct Case {
    std::string a, b;
    bool want;
  } const cases[] = {
      {"DATA_", "data_", true},
      {"data", "data_", false},
      {"", "", true},
      {"\xC3\xA9", "\xC3\x89", false},  // bytes above 0x7F match only themselves
      {"a1[_", "A1[_", true},
      {"@", "`", false},  // neighbours of the letter ranges are not letters
      {"x", "y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.a + "] vs [" + c.b + "]");
    EXPECT_EQ(iequals(c.a, c.b), c.want);
    // Both orders are checked, since the result must not depend on which side is the text.
    EXPECT_EQ(iequals(c.b, c.a), c.want);
  }
}

TEST(StartsWith, PrefixTestsExactAndIgnoringCase) {
  struct Case {
    std::string text, prefix;
    bool exact, any_case;
  } const cases[] = {
      {"-verbose", "-verbose", true, true},
      {"-verbosely", "-verbose", true, true},
      {"-verb", "-verbose", false, false},  // shorter than the prefix
      {"LOOP_", "loop_", false, true},
      {"ATOM  1", "ATOM", true, true},
      {"", "", true, true},
      {"x", "", true, true},
      {"\xC3\x89x", "\xC3\xA9", false, false},  // bytes above 0x7F match only themselves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "] prefix [" + c.prefix + "]");
    EXPECT_EQ(starts_with(c.text, c.prefix), c.exact);
    EXPECT_EQ(istarts_with(c.text, c.prefix), c.any_case);
  }
}

const char* const kBlanks = " \t\n\r";

TEST(Tokenize, SplitsAtDelimiterRuns) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } const cases[] = {
      {"  C1  C\t0.1 0.2\r\n", {"C1", "C", "0.1", "0.2"}},
      {"", {}},
      {"\t \r\n", {}},
      {"x", {"x"}},
      {"a,b", {"a,b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.text + "]");
    // The vector starts with a stale entry to show tokenize clears it before filling.
    std::vector<std::string> tokens{"stale"};
    EXPECT_TRUE(tokenize(tokens, c.text, kBlanks));
    EXPECT_EQ(tokens, c.want);
  }
}

TEST(Tokenize, UsesTheCallersDelimiterSet) {
  std::vector<std::string> tokens;
  // Runs of commas act as one delimiter, ends give no empty tokens, and the space is no delimiter
  // here, so "b c" stays whole.
  EXPECT_TRUE(tokenize(tokens, ",a,,b c,", ","));
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b c"}));
}

TEST(Tokenize, NullArgumentsReturnFalseAndEmptyTheVector) {
  std::vector<std::string> tokens{"old", "tokens"};
  // On a null text or delimiter set the call still empties the vector before returning false.
  EXPECT_FALSE(tokenize(tokens, nullptr, kBlanks));
  EXPECT_TRUE(tokens.empty());
  tokens = {"old"};
  EXPECT_FALSE(tokenize(tokens, "a b", nullptr));
  EXPECT_TRUE(tokens.empty());
}

TEST(Tokenize, EmptyDelimiterSetGivesNoTokens) {
  std::vector<std::string> tokens{"old"};
  // An empty delimiter set gives success with no tokens at all.
  EXPECT_TRUE(tokenize(tokens, "whole text", ""));
  EXPECT_TRUE(tokens.empty());
}

// Texts that exercise both blank sets, NUL bytes, bytes above 127 and runs of delimiters.
const std::string kScanTexts[] = {"",
                                  " ",
                                  "\t\r\n",
                                  "  C1  C\t0.1 0.2\r\n",
                                  "\n\tC1 \r\n",
                                  "x \v",
                                  "\fa\vb\f",
                                  ",a,,b c,",
                                  "abcab xb",
                                  std::string("a b\0c d", 7),
                                  std::string("\0ab", 3),
                                  "\xff \xe9t\xe9\t\x80",
                                  std::string(300, ' ') + "long" + std::string(300, '\t')};

TEST(TokenizeViews, GivesTheTokensOfTokenize) {
  // The sets include letters and bytes above 127, so delimiters are not limited to blanks.
  for (const char* delims : {" \t\n\r", ",", "ab", "\xff\x80"}) {
    const ByteSet set(delims);
    for (const std::string& text : kScanTexts) {
      SCOPED_TRACE(testing::PrintToString(text.substr(0, 20)) + " split at " +
                   testing::PrintToString(std::string(delims)));
      std::vector<std::string> want;
      // tokenize sees the text through c_str, so only up to its first NUL; the views must give the
      // same tokens and so must also stop there.
      ASSERT_TRUE(tokenize(want, text.c_str(), delims));
      std::vector<std::string_view> got{"stale"};
      tokenize_views(got, text, set);
      EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), want);
      for (std::string_view token : got) {
        // Each view must point into the caller's text, which shows no copy was made.
        EXPECT_TRUE(token.data() >= text.data() && token.data() < text.data() + text.size());
      }
    }
  }
}

TEST(TokenizeViews, SetsHoldTheirBytesOnly) {
  const ByteSet set("a\xff");
  EXPECT_TRUE(set.contains('a'));
  EXPECT_TRUE(set.contains('\xff'));
  EXPECT_FALSE(set.contains('A'));
  // A NUL cannot be in the set, since the set's text ends at its first NUL.
  EXPECT_FALSE(set.contains('\0'));
  EXPECT_FALSE(ByteSet("").contains(' '));
  // With no delimiter the text up to its first NUL is one token, where tokenize gives none.
  std::vector<std::string_view> got;
  // The length 15 passes the NUL inside the text; the single token still ends at it.
  tokenize_views(got, std::string_view("whole text\0rest", 15), ByteSet(""));
  EXPECT_EQ(got, (std::vector<std::string_view>{"whole text"}));
}

TEST(TrimView, TrimsAsTrimDoes) {
  for (const std::string& text : kScanTexts) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 20)));
    std::string copy = text;
    const std::string_view got = trim_view(text);
    EXPECT_EQ(got, trim(copy));
    // An empty result may point at the end of the text, so the upper bound allows equality.
    EXPECT_TRUE(got.data() >= text.data() && got.data() <= text.data() + text.size());
  }
}

}  // namespace
