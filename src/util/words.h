// Word splitting and numeric text.
#ifndef CVUTIL_WORDS_H
#define CVUTIL_WORDS_H

#include <string>
#include <vector>

// Cuts the first word off the writable text at *cursor and returns it (inside the same text).
// Words end at tab, line feed or space; the cursor moves to the rest with its leading and trailing
// blanks (space, backspace to carriage return) cut off. Once the words are used up it returns "".
char* strhed(char** cursor);

// Keeps at most decimals characters behind the first point of text, then strips trailing zeros
// and a bare point. A text without a point is left alone; a negative count acts as 0.
void morphNumericString(char* text, int decimals);

// The words of text, split at space and tab to carriage return; never an empty word.
std::vector<std::string> split_string(std::string text);

// The non-empty fields of text between delimiter characters; fields are not trimmed.
std::vector<std::string> split_string_dl(std::string text, char delimiter);

// True when text is not empty and every byte is an ASCII letter.
bool isAlphabetical(std::string text);

#endif
