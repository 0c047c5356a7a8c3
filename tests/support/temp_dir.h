// A fresh temporary folder for one test, removed with its contents afterwards.
#ifndef TESTS_SUPPORT_TEMP_DIR_H
#define TESTS_SUPPORT_TEMP_DIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// Owns one folder made by mkdtemp under the system temporary directory and removes it with
// everything in it on destruction; copying is deleted so that only one object ever removes the
// folder.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "cvtest.XXXXXX").string();
    char* made = ::mkdtemp(templ.data());
    // When mkdtemp fails, path_ falls back to the template text itself, which names no created
    // folder.
    path_ = made != nullptr ? made : templ;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Only joins the names; nothing is created until a caller writes the file.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Names in a folder, hidden ones (a leftover temporary file) included.
inline std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// Binary mode keeps line ends byte for byte; a file that cannot be opened yields an empty string,
// which run_golden_case reads as a missing input.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Truncates any earlier contents; a failed open or write is not reported.
inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

#endif
