/*
 * Trims, case-insensitive comparisons and tokenising for standard strings, C buffers and views,
 * with each blank set a NUL-terminated byte list that in_set tests. The left and right trims of
 * standard strings go through trim_left_of and trim_right_of, which count the blanks first and
 * erase them in one call. tokenize builds its tokens with tokenize_views and a ByteSet, then
 * copies each view into a string.
 */
#include "util/trim.h"

#include <algorithm>
#include <cstring>

using namespace durezuzir;

namespace {

// Left blank set: space and tab (no line ends, so a leading line end is kept).
const char* const kLeftBlanks = " \t";
// Right blank set: tab, line feed, carriage return, space.
const char* const kRightBlanks = "\t\n\r ";
// Quote-aware sets: the plain sets plus double and single quotes.
const char* const kQuoteLeftBlanks = "\t \"'";
const char* const kQuoteRightBlanks = "\t\n\r \"'";

// Membership by byte; the terminating NUL of set is never a member.
bool in_set(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Counts the leading members and erases them at once: "\t a" gives n = 2 and leaves "a".
std::string& trim_left_of(std::string& s, const char* set) {
  size_t n = 0;
  while (n < s.size() && in_set(s[n], set)) ++n;
  s.erase(0, n);
  return s;
}

// erase(end) drops everything from end on; a text of blanks only becomes empty.
std::string& trim_right_of(std::string& s, const char* set) {
  size_t end = s.size();
  while (end > 0 && in_set(s[end - 1], set)) --end;
  s.erase(end);
  return s;
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string& triml(std::string& s) { return trim_left_of(s, kLeftBlanks); }

std::string& trimr(std::string& s) { return trim_right_of(s, kRightBlanks); }

std::string& trim(std::string& s) { return trimr(triml(s)); }

std::string& sg_triml(std::string& s) { return trim_left_of(s, kQuoteLeftBlanks); }

std::string& sg_trimr(std::string& s) { return trim_right_of(s, kQuoteRightBlanks); }

// For "\" a b \"" the trims leave "a b" and the space pass gives "ab"; tabs inside stay.
std::string& sg_trim(std::string& s) {
  sg_trimr(sg_triml(s));
  std::string kept;
  kept.reserve(s.size());
  for (char c : s) {
    if (c != ' ') kept.push_back(c);
  }
  s.swap(kept);
  return s;
}

void c_triml(char* s) {
  if (s == nullptr) return;
  size_t n = 0;
  while (in_set(s[n], kLeftBlanks)) ++n;
  if (n > 0) std::memmove(s, s + n, std::strlen(s + n) + 1);  // regions overlap
}

void c_trimr(char* s) {
  if (s == nullptr) return;
  size_t n = std::strlen(s);
  // Index 0 is never tested: "  " (n = 2) clears only index 1 and keeps " "; n of 0 or 1 runs no
  // step.
  for (size_t i = n; i-- > 1;) {
    if (!in_set(s[i], kRightBlanks)) break;
    s[i] = '\0';
  }
}

void c_trim(char* s) {
  c_triml(s);
  c_trimr(s);
}

bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

bool durezuzir::starts_with(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's size, so a shorter text yields a shorter piece that cannot equal
  // the prefix.
  return text.substr(0, prefix.size()) == prefix;
}

bool durezuzir::istarts_with(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_upper(text[i]) != ascii_upper(prefix[i])) return false;
  }
  return true;
}

bool tokenize(std::vector<std::string>& tokens, const char* text, const char* delims) {
  tokens.clear();
  if (text == nullptr || delims == nullptr) return false;
  // Without this return tokenize_views would hand back the whole text as one token.
  if (*delims == '\0') return true;
  std::vector<std::string_view> views;
  tokenize_views(views, text, ByteSet(delims));
  tokens.assign(views.begin(), views.end());
  return true;
}

std::string_view durezuzir::trim_view(std::string_view s) {
  // The sets of kLeftBlanks and kRightBlanks spelled out: this runs on every line of large files.
  size_t first = 0;
  while (first < s.size() && (s[first] == ' ' || s[first] == '\t')) ++first;
  size_t end = s.size();
  while (end > first) {
    const char c = s[end - 1];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    --end;
  }
  return s.substr(first, end - first);
}

durezuzir::ByteSet::ByteSet(const char* members) {
  // The cast keeps bytes above 127 at slots 128 to 255 instead of a negative index.
  for (const char* p = members; *p != '\0'; ++p) member_[static_cast<unsigned char>(*p)] = true;
}

void durezuzir::tokenize_views(std::vector<std::string_view>& tokens, std::string_view text,
                               const ByteSet& delims) {
  tokens.clear();
  // find gives npos when text holds no NUL, and min then keeps its whole size.
  const size_t n = std::min(text.find('\0'), text.size());
  size_t i = 0;
  while (i < n) {
    while (i < n && delims.contains(text[i])) ++i;
    const size_t start = i;
    while (i < n && !delims.contains(text[i])) ++i;
    // Runs of adjacent delimiters give no empty token: "a,,b" with "," yields "a" and "b".
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
}
