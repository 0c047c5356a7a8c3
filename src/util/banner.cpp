#include "banner.h"

#include <cstdio>
#include <string>

namespace {

constexpr char kProductText[] = "durezuzir-calculation utility, crystal converters version 1.0";
constexpr char kAffiliationText[] = "Crystal Modelling Group, Chem. Dept., Avonport Univ., Avonport";

// Text line: "*", three blanks, the text left-aligned in 62 columns, "*" in column 67.
const char* const kBannerTextFormat = "*   %-62s*\n";
// Frame line: 67 asterisks.
const char* const kBannerFrameFormat = "%s\n";

// Room for the text between "*   " and the closing "*"; a longer text would widen the line.
constexpr size_t kBannerTextColumns = kBannerWidth - 5;
static_assert(sizeof(kProductText) - 1 <= kBannerTextColumns, "product line too long");
static_assert(sizeof(kAffiliationText) - 1 <= kBannerTextColumns, "affiliation line too long");

void print_line(const char* format, const char* text) {
  std::printf(format, text);
  std::fflush(stdout);
}

}  // namespace

void print_CIRVO_title() {
  const std::string frame(kBannerWidth, '*');
  print_line(kBannerFrameFormat, frame.c_str());
  print_line(kBannerTextFormat, kProductText);
  print_line(kBannerTextFormat, kAffiliationText);
  print_line(kBannerFrameFormat, frame.c_str());
}
