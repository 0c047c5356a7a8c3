#include "trim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TrimCase {
  const char* name;
  std::string& (*fn)(std::string&);
  std::string in;
  std::string want;
};

TEST(StringTrims, RemoveOnlyTheirOwnCharacterSets) {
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
    std::string& back = c.fn(s);
    EXPECT_EQ(s, c.want);
    EXPECT_EQ(&back, &s);  // returns the string it changed
  }
}

TEST(StringTrims, QuoteAwareHalvesKeepInnerBlanks) {
  std::string s = "'Form A, dry'";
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
    std::vector<std::string> tokens{"stale"};
    EXPECT_TRUE(tokenize(tokens, c.text, kBlanks));
    EXPECT_EQ(tokens, c.want);
  }
}

TEST(Tokenize, UsesTheCallersDelimiterSet) {
  std::vector<std::string> tokens;
  EXPECT_TRUE(tokenize(tokens, ",a,,b c,", ","));
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b c"}));
}

TEST(Tokenize, NullArgumentsReturnFalseAndEmptyTheVector) {
  std::vector<std::string> tokens{"old", "tokens"};
  EXPECT_FALSE(tokenize(tokens, nullptr, kBlanks));
  EXPECT_TRUE(tokens.empty());
  tokens = {"old"};
  EXPECT_FALSE(tokenize(tokens, "a b", nullptr));
  EXPECT_TRUE(tokens.empty());
}

TEST(Tokenize, EmptyDelimiterSetGivesNoTokens) {
  std::vector<std::string> tokens{"old"};
  EXPECT_TRUE(tokenize(tokens, "whole text", ""));
  EXPECT_TRUE(tokens.empty());
}

}  // namespace
