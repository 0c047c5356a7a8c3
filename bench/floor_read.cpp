// The least work any converter does on a CIF file, as a yardstick for the programs' times: one
// read of the whole file into memory, a scan for the loop that holds _atom_site_fract_x, y and z,
// the split of its values into fields, and the conversion of the three coordinates of each atom
// to doubles. Prints the atom count and a checksum of the coordinates, so the work is kept.
// Usage: floor_read <file.cif>
#include <strings.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A read position in the file's text.
struct Cursor {
  const char* begin;
  const char* p;
  const char* end;
};

// One field: the bytes [p, end).
struct Text {
  const char* p;
  const char* end;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The whole file, with a NUL after its last byte; false if it cannot be read.
bool read_file(const char* path, std::vector<char>& buf) {
  FILE* fp = std::fopen(path, "rb");
  if (fp == nullptr) return false;
  bool ok = std::fseek(fp, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(fp) : -1;
  ok = size >= 0 && std::fseek(fp, 0, SEEK_SET) == 0;
  if (ok) {
    buf.resize(static_cast<size_t>(size) + 1);
    ok = std::fread(buf.data(), 1, static_cast<size_t>(size), fp) == static_cast<size_t>(size);
    buf[static_cast<size_t>(size)] = '\0';
  }
  std::fclose(fp);
  return ok;
}

// Moves t past white space and comments; false at the end of the text.
bool skip_blank(Cursor& t) {
  while (t.p < t.end) {
    if (is_space(*t.p)) {
      t.p++;
    } else if (*t.p == '#') {
      const void* nl = std::memchr(t.p, '\n', static_cast<size_t>(t.end - t.p));
      t.p = nl != nullptr ? static_cast<const char*>(nl) : t.end;
    } else {
      return true;
    }
  }
  return false;
}

// The next field of t: a bare word, a quoted string or a semicolon text field; t.p moves past it.
Text next_field(Cursor& t) {
  const char* start = t.p;
  const bool line_start = start == t.begin || start[-1] == '\n';
  if (*start == ';' && line_start) {
    const char* q = start + 1;
    while (q < t.end && !(q[0] == ';' && q[-1] == '\n')) q++;
    t.p = q < t.end ? q + 1 : t.end;
    return {start + 1, q};
  }
  if (*start == '\'' || *start == '"') {
    const char* q = start + 1;
    while (q < t.end && !(*q == *start && (q + 1 == t.end || is_space(q[1])))) q++;
    t.p = q < t.end ? q + 1 : t.end;
    return {start + 1, q};
  }
  const char* q = start;
  while (q < t.end && !is_space(*q)) q++;
  t.p = q;
  return {start, q};
}

bool word_is(const Text& f, const char* word) {
  const size_t n = std::strlen(word);
  return static_cast<size_t>(f.end - f.p) == n && strncasecmp(f.p, word, n) == 0;
}

// A field that ends a loop's values: a tag or a reserved word.
bool ends_loop(const Text& f) {
  if (*f.p == '_') return true;
  // Every reserved word has "_" as its fifth byte: most values are rejected on that alone.
  if (f.end - f.p < 5 || f.p[4] != '_') return false;
  return strncasecmp(f.p, "loop_", 5) == 0 || strncasecmp(f.p, "data_", 5) == 0 ||
         strncasecmp(f.p, "save_", 5) == 0;
}

struct Sum {
  size_t atoms = 0;
  double checksum = 0.0;
};

// The values of a loop whose tags are counted in ntags, x, y and z being columns col[0..2].
void read_rows(Cursor& t, size_t ntags, const size_t col[3], Sum& sum) {
  double xyz[3] = {0.0, 0.0, 0.0};
  size_t c = 0;
  while (skip_blank(t)) {
    const char* before = t.p;
    const Text f = next_field(t);
    if (c == 0 && ends_loop(f)) {
      t.p = before;
      return;
    }
    for (int k = 0; k < 3; k++) {
      if (c == col[k]) std::from_chars(f.p, f.end, xyz[k]);
    }
    if (++c == ntags) {
      sum.checksum += xyz[0] + xyz[1] + xyz[2];
      sum.atoms++;
      c = 0;
    }
  }
}

// Reads the tags of the loop at t; reads its rows if it holds the three fractional coordinates.
void read_loop(Cursor& t, Sum& sum) {
  static const char* const kTags[3] = {"_atom_site_fract_x", "_atom_site_fract_y",
                                       "_atom_site_fract_z"};
  size_t ntags = 0;
  size_t col[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
  while (skip_blank(t) && *t.p == '_') {
    const Text tag = next_field(t);
    for (int k = 0; k < 3; k++) {
      if (word_is(tag, kTags[k])) col[k] = ntags;
    }
    ntags++;
  }
  const bool atoms = col[0] != SIZE_MAX && col[1] != SIZE_MAX && col[2] != SIZE_MAX;
  if (atoms) read_rows(t, ntags, col, sum);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floor_read <file.cif>\n", stderr);
    return 2;
  }
  std::vector<char> buf;
  if (!read_file(argv[1], buf)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  Cursor t = {buf.data(), buf.data(), buf.data() + buf.size() - 1};
  Sum sum;
  while (skip_blank(t)) {
    const Text f = next_field(t);
    if (word_is(f, "loop_")) read_loop(t, sum);
  }
  if (sum.atoms == 0) {
    std::fprintf(stderr, "no atom coordinates in %s\n", argv[1]);
    return 1;
  }
  std::printf("%zu atoms, checksum %.17g\n", sum.atoms, sum.checksum);
  return 0;
}
