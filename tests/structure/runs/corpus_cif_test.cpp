// Every CIF file of the shared corpus through the reader and the per-molecule step, each in a
// child process: it completes, or stops with one of the documented fatal errors; none crashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fileio.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

const std::string kCorpusDir = std::string(CV_CORPUS) + "/cif";

// Fatal places that a CIF conversion may end at: reader, cell and operation checks, whole
// molecules, matrix inversion.
const std::set<int> kDocumentedPlaces = {1865, 2165, 2394, 2670, 5001, 5002, 5003, 5004,
                                         5005, 5006, 5010, 5011, 5012, 5013, 5101, 5102,
                                         5103, 5104, 5105, 5106, 5107, 5108, 5510, 592};

// Outcome of one file: exit status (0 done) and the fatal place (0 when none was printed).
struct Outcome {
  bool signalled = false;
  int signal = 0;
  int status = 0;
  int place = 0;
  std::string log;
};

// Runs the conversion steps on path in a child whose output goes to log_path.
Outcome run_child(const std::string& path, const std::string& log_path) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    FileIO io;
    io.read_data_cif(path.c_str(), false);
    io.input_mode = 2;
    io.read_crystal_strcuture_files(false, false);
    std::printf("natoms_cif %d nmols %d\n", io.natoms_cif, io.nmols);
    std::fflush(stdout);
    ::_exit(0);
  }
  Outcome out;
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  out.signalled = WIFSIGNALED(wstatus);
  if (out.signalled) out.signal = WTERMSIG(wstatus);
  if (WIFEXITED(wstatus)) out.status = WEXITSTATUS(wstatus);
  out.log = read_file(log_path);
  std::smatch m;
  static const std::regex header("ERROR  durezuzir : (fileio|cvutil) : line ([0-9]+) : ");
  if (std::regex_search(out.log, m, header)) out.place = std::stoi(m[2].str());
  return out;
}

// Files whose outcome shows a reader rule at work on a real layout.
const std::map<std::string, int> kPinnedPlaces = {
    // Operations under _space_group_symop_id, atom-site loop right after them.
    {"cod_2300214_p21c_ibuprofen_symopid.cif", 0},
    // _space_group_symop_operation_xyz rows, atom loop after them, #END after the rows.
    {"cod_1517679_p21n_dication_bf4_salt_end.cif", 0},
    // Identifier column, atom loop right after the operations, #END.
    {"cod_1518592_p21c_au_dimer_inversion_siteid_end.cif", 0},
    // Atom-site loop without _atom_site_type_symbol.
    {"amcsd_9008564_fd-3m_diamond_no_type_symbol.cif", 5101},
    // Rows continued on the next line.
    {"cod_2006132_p21_salt_zp2.cif", 2165},
    // Ionic type symbols with the sign after the number (Ag+1, S-2).
    {"cod_8103385_p63m_ag_v_s_inorganic.cif", 0},
    // CRLF line ends.
    {"cod_2001826_pcab_organic_crlf.cif", 0},
    // Tabs between the cell tags and their values: past the cell, no symmetry-operation loop.
    {"cod_1000002_p21n_deuterated_sr_oxalate_tabs_nosymloop.cif", 5103},
};

// Approximate unit-cell atom counts ("P1 cell ~N atoms") that the manifest gives per file.
std::map<std::string, int> manifest_cell_atoms() {
  std::map<std::string, int> counts;
  std::istringstream in(read_file(kCorpusDir + "/MANIFEST.tsv"));
  static const std::regex cell("P1 cell ~([0-9]+) atoms");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, cell)) {
      counts[line.substr(0, line.find('\t'))] = std::stoi(m[1].str());
    }
  }
  return counts;
}

// Atom count of a completed run, from the child's last line; -1 when absent.
int completed_atoms(const std::string& log) {
  std::smatch m;
  static const std::regex counts("natoms_cif ([0-9]+) nmols");
  return std::regex_search(log, m, counts) ? std::stoi(m[1].str()) : -1;
}

}  // namespace

TEST(CorpusCifTest, EveryFileCompletesOrStopsWithADocumentedError) {
  if (!std::filesystem::is_directory(kCorpusDir)) GTEST_SKIP() << "no corpus at " << kCorpusDir;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpusDir)) {
    if (entry.path().extension() == ".cif") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const std::map<std::string, int> manifest = manifest_cell_atoms();
  if (std::filesystem::exists(kCorpusDir + "/MANIFEST.tsv")) {
    EXPECT_FALSE(manifest.empty());
  }
  TempDir dir;
  int completed = 0;
  for (const std::string& path : files) {
    const std::string name = std::filesystem::path(path).filename().string();
    SCOPED_TRACE(name);
    const Outcome out = run_child(path, dir.file("log.txt"));
    std::string what;
    if (out.signalled) {
      what = "crashed with signal " + std::to_string(out.signal);
    } else if (out.status == 0) {
      const size_t counts = out.log.rfind("natoms_cif ");
      what = "completed, " + (counts == std::string::npos ? out.log : out.log.substr(counts));
      if (!what.empty() && what.back() == '\n') what.pop_back();
      completed++;
    } else {
      what = "stopped with status " + std::to_string(out.status) + " at place " +
             std::to_string(out.place);
    }
    std::printf("  %-62s %s\n", name.c_str(), what.c_str());
    EXPECT_FALSE(out.signalled) << out.log;
    EXPECT_EQ(out.log.find("Sanitizer"), std::string::npos) << out.log;
    EXPECT_EQ(out.log.find("runtime error"), std::string::npos) << out.log;
    if (out.status != 0) {
      EXPECT_TRUE(out.status == 255 || (out.status == 1 && out.place == 2670)) << out.log;
      EXPECT_EQ(kDocumentedPlaces.count(out.place), 1u) << out.log;
    }
    // A completed run holds the whole cell that the manifest describes (within 5 %).
    const auto expected = manifest.find(name);
    if (out.status == 0 && expected != manifest.end()) {
      EXPECT_NEAR(completed_atoms(out.log), expected->second, expected->second / 20.0) << out.log;
    }
    const auto pinned = kPinnedPlaces.find(name);
    if (pinned != kPinnedPlaces.end()) {
      EXPECT_EQ(out.place, pinned->second) << out.log;
    }
  }
  std::printf("  %d of %zu files completed\n", completed, files.size());
}
