#include "util/words.h"

#include <cstring>

namespace {

// Bytes that end a word of strhed: tab, line feed, space.
bool is_word_separator(char c) { return c == '\t' || c == '\n' || c == ' '; }

// Blanks cut from both ends of the rest of strhed: space and backspace to carriage return.
bool is_rest_blank(char c) { return c == ' ' || (c >= '\b' && c <= '\r'); }

// White space of split_string: space and tab to carriage return (the C locale's isspace).
bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Cuts leading and trailing rest blanks of the text at rest; returns its new start.
char* trim_rest(char* rest) {
  while (*rest != '\0' && is_rest_blank(*rest)) ++rest;
  char* end = rest + std::strlen(rest);
  while (end > rest && is_rest_blank(end[-1])) --end;
  *end = '\0';
  return rest;
}

}  // namespace

char* strhed(char** cursor) {
  char* word = *cursor;
  while (*word != '\0' && is_word_separator(*word)) ++word;
  if (*word == '\0') {
    *cursor = word;
    return word;
  }
  char* end = word;
  while (*end != '\0' && !is_word_separator(*end)) ++end;
  char* rest = end;
  if (*end != '\0') {
    *end = '\0';
    rest = end + 1;
  }
  *cursor = trim_rest(rest);
  return word;
}

void morphNumericString(char* text, int decimals) {
  char* point = std::strchr(text, '.');
  if (point == nullptr) return;
  if (decimals < 0) decimals = 0;
  if (std::strlen(point + 1) > static_cast<size_t>(decimals)) point[decimals + 1] = '\0';
  // Stripping stops at the point, so digits before it are never touched.
  char* end = point + std::strlen(point);
  while (end > point + 1 && end[-1] == '0') --end;
  if (end == point + 1) end = point;
  *end = '\0';
}

std::vector<std::string> split_string(std::string text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_white_space(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !is_white_space(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::vector<std::string> split_string_dl(std::string text, char delimiter) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == delimiter) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

bool isAlphabetical(std::string text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_letter(c)) return false;
  }
  return true;
}
