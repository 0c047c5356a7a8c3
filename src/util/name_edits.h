// Edits of names and paths.
#ifndef CVUTIL_NAME_EDITS_H
#define CVUTIL_NAME_EDITS_H

#include <string>

// A copy of s without any blank (" ") or underscore ("_"); every other character stays.
std::string RemoveWhiteSpaceUnderscore(const std::string& s);

// In place, every "/" and "\" becomes "_"; a null pointer is ignored.
void ReplaceSlashWithUnderscore(char* s);

// In place, every "\" becomes "/"; a null pointer is ignored.
void ReplaceBackSlashWithSlash(char* s);

// s up to, not including, its last "." anywhere in the text (path separators are not looked at);
// the whole of s when it holds no ".".
std::string remove_filename_extension(const std::string& s);

#endif
