/*
 * Tests the text helpers from util/words.h. strhed is checked as an in-place tokenizer that
 * advances a char** cursor. morphNumericString is checked for cutting decimals and stripping
 * zeros, and split_string, split_string_dl and isAlphabetical are checked on edge inputs.
 * Table-driven tests wrap each case in SCOPED_TRACE, so a failure names its input and, for strhed,
 * which call it was.
 */
#include "util/words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs strhed on a copy of text until it returns "" (or a limit) and records word and rest.
struct StrhedStep {
  std::string word;
  std::string rest;
};

std::vector<StrhedStep> strhed_steps(const std::string& text, int calls) {
  // strhed writes zeros into the text, so it gets a writable, zero-terminated copy rather than the
  // caller's string.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  char* cursor = buffer.data();
  std::vector<StrhedStep> steps;
  for (int i = 0; i < calls; i++) {
    char* word = strhed(&cursor);
    // Both pointers are copied into strings at once, because later calls write zeros into what
    // cursor points at now.
    steps.push_back({word, cursor});
  }
  return steps;
}

using Steps = std::vector<std::pair<std::string, std::string>>;

struct StrhedCase {
  std::string text;
  Steps expected;  // (word, rest) after each call
};

TEST(Strhed, CursorSequences) {
  const StrhedCase cases[] = {
      {"  abc   def  ghi \r\n", {{"abc", "def  ghi"}, {"def", "ghi"}, {"ghi", ""}, {"", ""}}},
      {"abc\r\n", {{"abc\r", ""}, {"", ""}}},
      {"\r abc", {{"\r", "abc"}, {"abc", ""}}},
      {"abc\tdef", {{"abc", "def"}, {"def", ""}}},
      {"abc", {{"abc", ""}, {"", ""}}},
      {"", {{"", ""}}},
      {" \t\n ", {{"", ""}}},
      {"x \v", {{"x", ""}}},
      {"a\v\fb c", {{"a\v\fb", "c"}}},
      {"a \b\r b \f\r", {{"a", "b"}, {"b", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    // strhed is called exactly as many times as the case lists steps, so a case that ends without
    // a trailing ("", "") step makes no further call.
    const auto steps = strhed_steps(c.text, static_cast<int>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); i++) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      EXPECT_EQ(steps[i].word, c.expected[i].first);
      EXPECT_EQ(steps[i].rest, c.expected[i].second);
    }
  }
}

TEST(Strhed, WorksInPlaceAndLeavesCursorAtEndOfEmptyText) {
  char text[] = "ab cd";
  char* cursor = text;
  char* word = strhed(&cursor);
  EXPECT_EQ(word, text);
  // The space after "ab" became the terminator, and the cursor now points at "cd", one past it.
  EXPECT_EQ(cursor, text + 3);
  EXPECT_EQ(text[2], '\0');

  char blanks[] = " \t\n ";
  cursor = blanks;
  word = strhed(&cursor);
  // On all-blank text, word and cursor both end at the terminating zero at index 4, so the word is
  // empty.
  EXPECT_EQ(word, blanks + 4);
  EXPECT_EQ(cursor, blanks + 4);
}

TEST(MorphNumericString, CutsAndStrips) {
  struct Case {
    const char* in;
    int decimals;
    const char* out;
  };
  const Case cases[] = {
      {"3.14159", 3, "3.141"}, {"2.50000", 3, "2.5"}, {"2.000", 3, "2"},
      {"100.00", 3, "100"},    {".000", 3, ""},       {"42", 3, "42"},
      {"7.25", 0, "7"},        {"10.5", 0, "10"},     {"1.5e-10", 2, "1.5e"},
      {"1.10", 6, "1.1"},      {"100", 0, "100"},     {"0.0", 1, "0"},
      // A negative count acts as 0: the zeros before the point stay.
      {"100.5", -1, "100"},    {"20.0", -7, "20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " with " + std::to_string(c.decimals));
    char buffer[32];
    // The copy gives morphNumericString a writable buffer, since it edits in place. All inputs fit
    // in 32 bytes.
    std::snprintf(buffer, sizeof buffer, "%s", c.in);
    morphNumericString(buffer, c.decimals);
    EXPECT_STREQ(buffer, c.out);
  }
}

TEST(SplitString, WordsAtWhiteSpace) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(split_string(""), Words{});
  EXPECT_EQ(split_string(" \t\r\n\v\f "), Words{});
  EXPECT_EQ(split_string("  C1\vC\t0.1 0.2\r\n"), (Words{"C1", "C", "0.1", "0.2"}));
  // A zero byte and high bytes belong to words; backspace is not white space here.
  EXPECT_EQ(split_string(std::string("a\0b \xc3\xa9 x\by", 10)),
            (Words{std::string("a\0b", 3), "\xc3\xa9", "x\by"}));
}

TEST(SplitStringDl, NonEmptyFieldsBetweenDelimiters) {
  using Fields = std::vector<std::string>;
  struct Case {
    std::string text;
    Fields fields;
  };
  const Case cases[] = {
      {"a,,b,", {"a", "b"}}, {",a", {"a"}},
      {"", {}},              {",,", {}},
      {" a , b ", {" a ", " b "}},
      {"abc", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // The cases expect empty fields between, before and after delimiters to be dropped, while
    // spaces inside a field are kept.
    EXPECT_EQ(split_string_dl(c.text, ','), c.fields);
  }
  EXPECT_EQ(split_string_dl("1 2  3", ' '), (Fields{"1", "2", "3"}));
}

TEST(IsAlphabetical, LettersOnly) {
  EXPECT_TRUE(isAlphabetical("Carbon"));
  EXPECT_TRUE(isAlphabetical("zZ"));
  // The inputs '@', '[', '`' and '{' sit just outside A–Z and a–z, so the letter ranges are
  // checked at both ends.
  for (const char* text : {"", "C1", "C H", "\xc3\xa9", "C_", "@", "[", "`", "{"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(isAlphabetical(text));
  }
}

}  // namespace
