/*
 * Keeps a growing list of NUL-terminated texts in one character buffer, with each text's start
 * offset held in 32-bit entries until an offset would pass narrow_limit_. From then on, the
 * offsets sit in 64-bit entries. widen is the single switch point, called on first need by
 * add_wide_start, extend and append. Only clear, or an rvalue append that takes a wide column's
 * buffers, sets wide_ back. extend adds unset room that put fills later, and append copies another
 * column's texts after the existing ones.
 */
#include "read/text_column.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace durezuzir {

// Starts at the full 32-bit range and is shared by every column, so lowering it changes every
// later width decision everywhere.
size_t TextColumn::narrow_limit_ = UINT32_MAX;

void TextColumn::limit_narrow_offsets(size_t limit) {
  // Capped so a narrow offset always fits its uint32_t: a limit of 1 << 40 becomes 4294967295.
  narrow_limit_ = std::min<size_t>(limit, UINT32_MAX);
}

void TextColumn::widen() {
  // Keeps the narrow capacity so growth already paid for is not repeated; swapping with an empty
  // vector then frees the narrow storage outright.
  wide_starts_.reserve(narrow_starts_.capacity());
  wide_starts_.assign(narrow_starts_.begin(), narrow_starts_.end());
  decltype(narrow_starts_)().swap(narrow_starts_);
  wide_ = true;
}

void TextColumn::add_wide_start(size_t start) {
  if (!wide_) widen();
  wide_starts_.push_back(start);
}

void TextColumn::reserve(size_t texts) {
  if (wide_) {
    wide_starts_.reserve(wide_starts_.size() + texts);
  } else {
    narrow_starts_.reserve(narrow_starts_.size() + texts);
  }
}

// Example: with 10 bytes held, extend(2, 6) makes total 16, so no new text can start past byte 15,
// which is the value checked against the limit.
void TextColumn::extend(size_t texts, size_t chars) {
  const size_t total = chars_.size() + chars;
  // The last new text starts before total: at or below the limit, every offset fits in 32 bits.
  if (!wide_ && total > 0 && total - 1 > narrow_limit_) widen();
  chars_.resize(total);
  if (wide_) {
    wide_starts_.resize(wide_starts_.size() + texts);
  } else {
    narrow_starts_.resize(narrow_starts_.size() + texts);
  }
}

void TextColumn::shrink_to_fit() {
  chars_.shrink_to_fit();
  narrow_starts_.shrink_to_fit();
  wide_starts_.shrink_to_fit();
}

void TextColumn::clear() {
  chars_.clear();
  narrow_starts_.clear();
  wide_starts_.clear();
  wide_ = false;
}

bool TextColumn::operator==(const TextColumn& o) const {
  // Offsets are compared by value through start_of, so a wide and a narrow column holding the same
  // texts compare equal.
  if (size() != o.size() || chars_ != o.chars_) return false;
  for (size_t i = 0; i < size(); i++) {
    if (start_of(i) != o.start_of(i)) return false;
  }
  return true;
}

void TextColumn::append(const TextColumn& other) {
  const size_t base = chars_.size();
  const size_t n = other.size();
  // Once the last text starts within 32 bits, every other one does too.
  if (!wide_ && (n == 0 || base + other.start_of(n - 1) <= narrow_limit_)) {
    narrow_starts_.reserve(narrow_starts_.size() + n);
    for (size_t i = 0; i < n; i++) {
      narrow_starts_.push_back(static_cast<uint32_t>(base + other.start_of(i)));
    }
  } else {
    if (!wide_) widen();
    wide_starts_.reserve(wide_starts_.size() + n);
    for (size_t i = 0; i < n; i++) wide_starts_.push_back(base + other.start_of(i));
  }
  // Offsets were shifted by base, the old buffer size, before the bytes go in: with base 20,
  // other's starts 0 and 4 become 20 and 24.
  chars_.insert(chars_.end(), other.chars_.begin(), other.chars_.end());
}

void TextColumn::append(TextColumn&& other) {
  // An empty target takes other's buffers and width whole, and other gets this column's former
  // buffers back; otherwise the texts are copied.
  if (empty()) {
    chars_.swap(other.chars_);
    narrow_starts_.swap(other.narrow_starts_);
    wide_starts_.swap(other.wide_starts_);
    std::swap(wide_, other.wide_);
  } else {
    append(static_cast<const TextColumn&>(other));
  }
}

}  // namespace durezuzir
