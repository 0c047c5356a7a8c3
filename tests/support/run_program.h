// Runs a built program as a separate process in a folder and compares what it did with golden
// files: standard output, standard error, exit status and every file it left in the folder.
#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

// What one run of a program did.
struct ProgramRun {
  bool started = false;  // the process could be created and the program started
  int status = -1;       // exit status when it exited, else -1
  int signal = 0;        // signal that ended it, 0 when it exited
  std::string out;       // standard output
  std::string err;       // standard error
};

// Files of a folder and its subfolders: path relative to the folder -> contents.
using FolderFiles = std::map<std::string, std::string>;

inline std::string program_path(const std::string& program) {
  return std::string(CV_BIN_DIR) + "/" + program;
}

// Runs program with args, working directory dir. argv0 replaces the program path as the first
// command-line word when not empty. A run that takes more than timeout_s seconds is killed
// (SIGALRM survives exec), so a hanging program shows up as a signal. address_space_bytes, when
// not 0, limits the program's address space (as ulimit -v does).
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir, const std::string& argv0 = std::string(),
                              unsigned timeout_s = 300, size_t address_space_bytes = 0) {
  ProgramRun run;
  TempDir capture;  // outside dir, so that the captured streams do not count as written files
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  const std::string exe = program_path(program);
  std::vector<std::string> words;
  words.push_back(argv0.empty() ? exe : argv0);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);

  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    if (out_fd < 0 || err_fd < 0 || null_fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (address_space_bytes > 0) {
      const struct rlimit limit = {address_space_bytes, address_space_bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::alarm(timeout_s);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return run;
  }
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  if (WIFEXITED(wstatus)) {
    run.status = WEXITSTATUS(wstatus);
    run.started = run.status != 126 && run.status != 127;
  } else if (WIFSIGNALED(wstatus)) {
    run.signal = WTERMSIG(wstatus);
    run.started = true;
  }
  return run;
}

inline FolderFiles read_folder(const std::string& dir) {
  FolderFiles files;
  namespace fs = std::filesystem;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    files[fs::relative(e.path(), dir).generic_string()] = read_file(e.path().string());
  }
  return files;
}

// The creation date of a CIF changes with the day of the run: its value is masked.
inline std::string mask_creation_date(const std::string& text) {
  static const std::string kTag = "_audit_creation_date";
  static const std::string kMasked = "_audit_creation_date              YYYY-MM-DD";
  std::istringstream in(text);
  std::string result;
  std::string line;
  while (std::getline(in, line)) {
    result += line.compare(0, kTag.size(), kTag) == 0 ? kMasked : line;
    if (!in.eof()) result += "\n";
  }
  return result;
}

// The golden folder of one end-to-end case.
inline std::string golden_dir(const std::string& case_name) {
  return std::string(CV_TEST_DATA) + "/e2e/" + case_name;
}

// Set CV_UPDATE_GOLDEN=1 to write the golden files from the runs instead of comparing them;
// a golden file so made must be checked by hand before it is committed.
inline bool updating_golden() {
  const char* v = std::getenv("CV_UPDATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

inline void write_golden(const std::string& case_name, const ProgramRun& run,
                         const FolderFiles& written) {
  namespace fs = std::filesystem;
  const std::string dir = golden_dir(case_name);
  fs::remove_all(dir);
  fs::create_directories(dir + "/files");
  write_file(dir + "/status", std::to_string(run.status) + "\n");
  write_file(dir + "/stdout", run.out);
  write_file(dir + "/stderr", run.err);
  for (const auto& f : written) {
    const fs::path p = fs::path(dir) / "files" / f.first;
    fs::create_directories(p.parent_path());
    write_file(p.string(), mask_creation_date(f.second));
  }
}

// Compares a run with tests/data/e2e/<case>/: "status", "stdout", "stderr", and "files/" with
// every file that the run left in its folder (inputs excluded), no more and no fewer.
inline void expect_golden(const std::string& case_name, const ProgramRun& run,
                          const FolderFiles& written) {
  if (updating_golden()) {
    write_golden(case_name, run, written);
    return;
  }
  const std::string dir = golden_dir(case_name);
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "no golden files in " << dir;
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(std::to_string(run.status) + "\n", read_file(dir + "/status"));
  EXPECT_EQ(read_file(dir + "/stdout"), run.out);
  EXPECT_EQ(read_file(dir + "/stderr"), run.err);
  // A case that writes nothing has no "files" folder: git keeps no empty folders.
  const FolderFiles expected = std::filesystem::is_directory(dir + "/files")
                                   ? read_folder(dir + "/files")
                                   : FolderFiles();
  std::set<std::string> expected_names;
  std::set<std::string> written_names;
  for (const auto& f : expected) expected_names.insert(f.first);
  for (const auto& f : written) written_names.insert(f.first);
  EXPECT_EQ(expected_names, written_names) << "files written";
  for (const auto& f : expected) {
    const auto w = written.find(f.first);
    if (w == written.end()) continue;
    EXPECT_EQ(f.second, mask_creation_date(w->second)) << "file " << f.first;
  }
}

// Files of the folder that are not among the given input names.
inline FolderFiles written_files(const std::string& dir, const std::set<std::string>& inputs) {
  FolderFiles files = read_folder(dir);
  for (const std::string& name : inputs) files.erase(name);
  return files;
}

// The repository root, where examples/ and tests/ are.
inline std::string repo_path(const std::string& relative) {
  return std::string(CV_TEST_DATA) + "/../../" + relative;
}

// One end-to-end case: a program run in a fresh folder, checked against its golden files.
struct GoldenCase {
  std::string name;                 // golden folder tests/data/e2e/<name>
  std::string program;              // built program
  std::vector<std::string> args;    // arguments after the first command-line word
  std::vector<std::string> inputs;  // files copied into the run folder, paths from the repository
  std::string argv0;                // first command-line word when not the program's path
  size_t address_space_bytes = 0;   // limit of the program's address space, when not 0
};

inline void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Copies the inputs into a fresh folder, runs the case there and compares with its goldens.
inline void run_golden_case(const GoldenCase& c) {
  TempDir dir;
  std::set<std::string> input_names;
  for (const std::string& input : c.inputs) {
    const std::string name = std::filesystem::path(input).filename().string();
    const std::string text = read_file(repo_path(input));
    ASSERT_FALSE(text.empty()) << "missing input " << input;
    write_file(dir.file(name), text);
    input_names.insert(name);
  }
  const ProgramRun run =
      run_program(c.program, c.args, dir.path(), c.argv0, 300, c.address_space_bytes);
  ASSERT_TRUE(run.started) << c.program << " could not be started";
  expect_golden(c.name, run, written_files(dir.path(), input_names));
}

#endif
