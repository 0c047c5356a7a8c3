#include "util/banner.h"

#include <cstdio>
#include <string>

using namespace durezuzir;

namespace {

constexpr char kProductText[] = "durezuzir-calculation utility, crystal converters version 1.0";
constexpr char kAffiliationText[] = "Crystal Modelling Group, Chem. Dept., Avonport Univ., Avonport";

// Room for the text between "*   " and the closing "*"; a longer text would widen the line.
constexpr size_t kBannerTextColumns = kBannerWidth - 5;
static_assert(sizeof(kProductText) - 1 <= kBannerTextColumns, "product line too long");
static_assert(sizeof(kAffiliationText) - 1 <= kBannerTextColumns, "affiliation line too long");

// Text line: "*", three blanks, the text left-aligned in 62 columns, "*" in column 67.
void print_text_line(const char* text) {
  std::printf("*   %-62s*\n", text);
  std::fflush(stdout);
}

void print_frame_line() {
  std::printf("%s\n", std::string(kBannerWidth, '*').c_str());
  std::fflush(stdout);
}

}  // namespace

void print_CIRVO_title() {
  print_frame_line();
  print_text_line(kProductText);
  print_text_line(kAffiliationText);
  print_frame_line();
}
