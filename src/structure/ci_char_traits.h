// Case-insensitive character traits: characters compare after the C library's tolower.
#ifndef FILEIO_CI_CHAR_TRAITS_H
#define FILEIO_CI_CHAR_TRAITS_H

#include <cctype>
#include <cstddef>

// Only the five comparison members: find answers s + n, not null, when nothing matches, so these
// traits cannot stand in for the standard traits of char inside a string type.
struct ci_char_traits {
  // tolower takes the byte as unsigned char: a negative char would be outside its domain.
  static int lowered(char c) { return std::tolower(static_cast<unsigned char>(c)); }

  static bool eq(char a, char b) { return lowered(a) == lowered(b); }
  static bool ne(char a, char b) { return lowered(a) != lowered(b); }
  // Compared as signed characters: bytes above 127 order before every ASCII character.
  static bool lt(char a, char b) {
    return static_cast<signed char>(lowered(a)) < static_cast<signed char>(lowered(b));
  }

  // At most n characters, stopping at the end of either text; -1, 0 or 1.
  static int compare(const char* s1, const char* s2, std::size_t n) {
    for (std::size_t p = 0; p < n; p++) {
      if (s1[p] == '\0') return s2[p] != '\0' ? -1 : 0;
      if (s2[p] == '\0') return 1;
      if (s1[p] != s2[p] && lowered(s1[p]) != lowered(s2[p]))
        return lowered(s1[p]) < lowered(s2[p]) ? -1 : 1;
    }
    return 0;
  }

  // First of the n characters equal to a without regard to case; s + n when there is none, and
  // s itself for n not above 0.
  static const char* find(const char* s, int n, char a) {
    if (n <= 0) return s;
    const int wanted = lowered(a);
    for (int p = 0; p < n; p++)
      if (lowered(s[p]) == wanted) return s + p;
    return s + n;
  }
};

#endif
