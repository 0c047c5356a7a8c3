// The text columns of the readers' loops: short texts in one shared character buffer.
#ifndef FILEIO_TEXT_COLUMN_H
#define FILEIO_TEXT_COLUMN_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace durezuzir {

// A list of short texts kept in one shared character buffer, for the columns of a CIF loop (a
// million rows would otherwise be five million heap strings). Offsets into the buffer are 32-bit
// while the buffer stays within their range and 64-bit from the text that passes it on.
class TextColumn {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator(const TextColumn* column, size_t i) : column_(column), i_(i) {}
    std::string_view operator*() const { return (*column_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    const TextColumn* column_;
    size_t i_;
  };

  TextColumn() = default;
  TextColumn(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) push_back(t);
  }

  size_t size() const { return wide_ ? wide_starts_.size() : narrow_starts_.size(); }
  bool empty() const { return size() == 0; }

  // Text i without its terminating NUL.
  std::string_view operator[](size_t i) const {
    const size_t start = start_of(i);
    const size_t next = i + 1 < size() ? start_of(i + 1) : chars_.size();
    return std::string_view(chars_.data() + start, next - 1 - start);
  }
  // Text i as a NUL-terminated text, valid until the column next changes.
  const char* c_str(size_t i) const { return chars_.data() + start_of(i); }

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  void push_back(std::string_view text) {
    add_start(chars_.size());
    chars_.insert(chars_.end(), text.begin(), text.end());
    chars_.push_back('\0');  // every text is also a C text for printf and strtod
  }
  // Room for texts more entries; the caller bounds texts (e.g. by the lines of a file read).
  void reserve(size_t texts);
  // Gives back the room that growth left over.
  void shrink_to_fit();
  void clear();
  // Appends every text of other, in order.
  void append(const TextColumn& other);
  // The same, taking other's buffers whole when this column is empty.
  void append(TextColumn&& other);
  // Bytes of all texts with their NULs.
  size_t char_count() const { return chars_.size(); }
  // Adds room for texts more texts of chars bytes in all (their NULs included), for put to fill;
  // every new entry must be put before the column is read.
  void extend(size_t texts, size_t chars);
  // Writes text (without NUL bytes) as entry i at byte offset at of the buffer, within the room
  // extend added; entries of one extend may be put from several threads, each entry once.
  void put(size_t i, size_t at, std::string_view text) {
    text.copy(&chars_[at], text.size());
    chars_[at + text.size()] = '\0';
    if (wide_) {
      wide_starts_[i] = at;
    } else {
      narrow_starts_[i] = static_cast<uint32_t>(at);
    }
  }
  // True once the offsets are 64-bit.
  bool wide_offsets() const { return wide_; }

  bool operator==(const TextColumn& o) const;
  bool operator!=(const TextColumn& o) const { return !(*this == o); }

  // Largest offset kept in 32 bits; tests lower it to reach the 64-bit path with small texts.
  static void limit_narrow_offsets(size_t limit);

 private:
  size_t start_of(size_t i) const { return wide_ ? wide_starts_[i] : narrow_starts_[i]; }
  void add_start(size_t start) {
    if (!wide_ && start <= narrow_limit_) {
      narrow_starts_.push_back(static_cast<uint32_t>(start));
    } else {
      add_wide_start(start);
    }
  }
  void add_wide_start(size_t start);
  void widen();

  static size_t narrow_limit_;
  // Allocator whose resize leaves new elements unset: the room extend adds is written by put.
  template <class T>
  struct Unset : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Unset<U>;
    };
    Unset() = default;
    // Implicit, as an allocator's rebinding copy must be.
    template <class U>
    Unset(const Unset<U>&) noexcept {}  // cppcheck-suppress noExplicitConstructor
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };

  std::vector<char, Unset<char>> chars_;                  // the texts, each followed by a NUL
  std::vector<uint32_t, Unset<uint32_t>> narrow_starts_;  // offset of each text while not wide_
  std::vector<uint64_t, Unset<uint64_t>> wide_starts_;    // the same once wide_
  bool wide_ = false;
};

}  // namespace durezuzir

#endif
