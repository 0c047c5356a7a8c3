// Trimming, case-insensitive comparison and tokenising.
#ifndef CVUTIL_TRIM_H
#define CVUTIL_TRIM_H

#include <string>
#include <string_view>
#include <vector>

// Standard-string trims: change s in place and return it. Left trims drop spaces and tabs; right
// trims drop tabs, line feeds, carriage returns and spaces. No locale is consulted.
std::string& triml(std::string& s);
std::string& trimr(std::string& s);
std::string& trim(std::string& s);

// Quote-aware trims: double and single quotes count as blanks too.
std::string& sg_triml(std::string& s);
std::string& sg_trimr(std::string& s);
// sg_triml, sg_trimr, then removes every space left anywhere in the text.
std::string& sg_trim(std::string& s);

// Buffer trims on a writable NUL-terminated text; a null pointer is ignored.
void c_triml(char* s);
// Never removes the first character: a text of right blanks only keeps one character.
void c_trimr(char* s);
void c_trim(char* s);

// True when a and b are equal ignoring the case of the letters a to z (other bytes match only
// themselves).
bool iequals(const std::string& a, const std::string& b);

namespace durezuzir {

// True when text begins with prefix; a text shorter than the prefix does not match.
bool starts_with(std::string_view text, std::string_view prefix);
// The same, ignoring the case of the letters a to z as iequals does.
bool istarts_with(std::string_view text, std::string_view prefix);

}  // namespace durezuzir

// Empties tokens, then appends the maximal runs of text between characters of delims. Returns
// false only when text or delims is null; an empty delimiter set gives no tokens.
bool tokenize(std::vector<std::string>& tokens, const char* text, const char* delims);

namespace durezuzir {

// trim of a view: the same blank sets, nothing copied.
std::string_view trim_view(std::string_view s);

// A set of bytes looked up by table, for scans that test every byte of a large text.
class ByteSet {
 public:
  // The bytes of members up to its NUL, which is never a member.
  explicit ByteSet(const char* members);
  bool contains(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  bool member_[256] = {};
};

// tokenize's tokens as views into text, read up to its first NUL as tokenize reads a C text; an
// empty set gives the whole text (tokenize gives none).
void tokenize_views(std::vector<std::string_view>& tokens, std::string_view text,
                    const ByteSet& delims);

}  // namespace durezuzir

#endif
