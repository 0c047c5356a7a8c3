// Product banner.
#ifndef CVUTIL_BANNER_H
#define CVUTIL_BANNER_H

namespace durezuzir {

// Width of every banner line, newline not counted.
constexpr int kBannerWidth = 67;

}  // namespace durezuzir

// Writes the four banner lines to standard output, flushing after each.
void print_CIRVO_title();

#endif
