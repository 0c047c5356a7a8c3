/*
 * Character-level edits of names and paths, some returning new strings and some rewriting C
 * strings in place.
 */
#include "util/name_edits.h"

std::string RemoveWhiteSpaceUnderscore(const std::string& s) {
  std::string kept;
  // The result is never longer than s, so reserving its size avoids any reallocation.
  kept.reserve(s.size());
  for (char c : s) {
    if (c != ' ' && c != '_') kept.push_back(c);
  }
  return kept;
}

void ReplaceSlashWithUnderscore(char* s) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s) {
    if (*s == '/' || *s == '\\') *s = '_';
  }
}

void ReplaceBackSlashWithSlash(char* s) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s) {
    if (*s == '\\') *s = '/';
  }
}

std::string remove_filename_extension(const std::string& s) {
  // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty string.
  const size_t dot = s.rfind('.');
  if (dot == std::string::npos) return s;
  return s.substr(0, dot);
}
