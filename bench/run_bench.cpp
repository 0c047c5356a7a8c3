// Runs xyzsplit and symexpand on every benchmark crystal and prints, per input: the atoms in the
// unit cell, the median wall time of several runs, the peak resident memory of the run, and the
// growth exponent of the time against the previous size of the same family.
// Usage: run_bench <bin folder> <crystal folder> [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Growth exponent cell.
const char* const kExponentFormat = "%.2f";
const char* const kUsage = "usage: run_bench <bin folder> <crystal folder> [runs]\n";
// Legend: number of runs.
const char* const kLegendFormat =
    "Median of %d runs per program: wall time (s) and CPU time of the child (cpu s); peak "
    "resident memory of the largest run; exp: growth exponent of the wall time against the "
    "previous size (1 is linear).\n\n";
// Target lines: smaller input, larger input, atom ratio, xyzsplit and symexpand time ratios.
const char* const kRatioFormat =
    "%s -> %s (atoms x%.1f): xyzsplit time x%.2f, symexpand time x%.2f\n";
// Target line: input, xyzsplit seconds, peak megabytes.
const char* const kLargestFormat = "%s through xyzsplit: %.3f s, peak %.1f MB\n";

struct Run {
  double seconds = 0.0;
  double cpu_seconds = 0.0;  // user and system time of the child
  long peak_kb = 0;
  int status = -1;
};

// Runs argv with its standard output into log (standard error too), in folder cwd.
Run run_once(const std::vector<std::string>& argv, const std::string& cwd, const std::string& log) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (out == nullptr || dup2(fileno(stdout), 2) < 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int wstatus = 0;
  struct rusage usage = {};
  wait4(pid, &wstatus, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_kb = usage.ru_maxrss;
  r.cpu_seconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return r;
}

// A fresh empty folder for the outputs of one run.
void reset_dir(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

struct Measure {
  double seconds = 0.0;      // median
  double cpu_seconds = 0.0;  // median
  long peak_kb = 0;          // largest of the runs
  bool ok = true;
};

Measure measure(const std::vector<std::string>& argv, const std::string& work, int runs) {
  std::vector<double> times, cpu;
  Measure m;
  for (int i = 0; i < runs; i++) {
    reset_dir(work);
    const Run r = run_once(argv, work, work + "/../run.log");
    if (r.status != 0) m.ok = false;
    times.push_back(r.seconds);
    cpu.push_back(r.cpu_seconds);
    m.peak_kb = std::max(m.peak_kb, r.peak_kb);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  m.seconds = times[times.size() / 2];
  m.cpu_seconds = cpu[cpu.size() / 2];
  return m;
}

// Unit-cell atom count from a verbose xyzsplit run: the sum of the molecule sizes it lists.
long cell_atoms(const std::string& bin, const std::string& input, const std::string& work) {
  reset_dir(work);
  const std::string log = work + "/../count.log";
  run_once({bin + "/xyzsplit", input, "m", "-verbose"}, work, log);
  std::ifstream in(log);
  std::string line;
  long total = 0;
  while (std::getline(in, line)) {
    if (line.rfind("  Unit cell natoms =", 0) != 0) continue;
    const std::string rest = line.substr(20);
    char* p = const_cast<char*>(rest.c_str());
    for (;;) {
      char* end = nullptr;
      const long v = std::strtol(p, &end, 10);
      if (end == p) break;
      total += v;
      p = end;
    }
  }
  return total;
}

struct Input {
  std::string family;  // inputs of one family grow in size
  std::string path;
  long atoms = 0;
  Measure split, expand;
};

// Growth exponent of the time from the previous input of the family, or blank.
std::string exponent(const Input* prev, const Input& cur, bool split) {
  if (prev == nullptr) return "";
  const double t0 = split ? prev->split.seconds : prev->expand.seconds;
  const double t1 = split ? cur.split.seconds : cur.expand.seconds;
  if (t0 <= 0.0 || t1 <= 0.0 || prev->atoms <= 0 || cur.atoms <= prev->atoms) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, kExponentFormat,
                std::log(t1 / t0) / std::log(static_cast<double>(cur.atoms) / prev->atoms));
  return buf;
}

// Table row: input, atoms, then per program wall seconds, CPU seconds, MB, exponent.
const char* const kRowFormat =
    "| %-20s | %7ld | %10.3f | %5.3f | %6.1f | %5s | %11.3f | %5.3f | %6.1f | %5s |%s\n";
const char* const kTableHead =
    "| input                |   atoms | xyzsplit s | cpu s |     MB |   exp | symexpand s | cpu s "
    "|     MB |   exp |\n"
    "|----------------------|--------:|-----------:|------:|-------:|------:|------------:|------:"
    "|-------:|------:|\n";

const Input* find(const std::vector<Input>& inputs, const std::string& name) {
  for (const Input& in : inputs) {
    if (fs::path(in.path).filename().string() == name) return &in;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string bin = fs::absolute(argv[1]).string();
  const std::string data = fs::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  std::vector<Input> inputs;
  const std::regex name("(mol|net)_([0-9]+)_(P1|F-1)\\.cif|special_.*\\.cif");
  for (const auto& e : fs::directory_iterator(data)) {
    std::smatch m;
    const std::string file = e.path().filename().string();
    if (!std::regex_match(file, m, name)) continue;
    Input in;
    in.family = m[1].matched ? m[1].str() + " " + m[3].str() : "special";
    in.path = e.path().string();
    inputs.push_back(in);
  }
  std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) {
    if (a.family != b.family) return a.family < b.family;
    return fs::file_size(a.path) < fs::file_size(b.path);
  });

  char tmpl[] = "/tmp/cvbench.XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (made == nullptr) return 1;
  const std::string work = std::string(made) + "/out";

  std::printf(kLegendFormat, runs);
  std::fputs(kTableHead, stdout);
  const Input* prev = nullptr;
  bool all_ok = true;
  for (Input& in : inputs) {
    in.atoms = cell_atoms(bin, in.path, work);
    in.split = measure({bin + "/xyzsplit", in.path, "m"}, work, runs);
    in.expand = measure({bin + "/symexpand", in.path, "p1.cif"}, work, runs);
    if (prev != nullptr && prev->family != in.family) prev = nullptr;
    const bool ok = in.split.ok && in.expand.ok;
    all_ok = all_ok && ok;
    std::printf(kRowFormat, fs::path(in.path).filename().c_str(), in.atoms, in.split.seconds,
                in.split.cpu_seconds, in.split.peak_kb / 1024.0, exponent(prev, in, true).c_str(),
                in.expand.seconds, in.expand.cpu_seconds, in.expand.peak_kb / 1024.0,
                exponent(prev, in, false).c_str(), ok ? "" : " FAILED");
    prev = &in;
  }
  fs::remove_all(made);

  // Targets: time ratios between the sizes named and the largest molecular cell's figures.
  std::fputs("\n", stdout);
  const auto ratio = [&](const char* from, const char* to) {
    const Input* a = find(inputs, from);
    const Input* b = find(inputs, to);
    if (a == nullptr || b == nullptr) return;
    std::printf(kRatioFormat, from, to, static_cast<double>(b->atoms) / a->atoms,
                b->split.seconds / a->split.seconds, b->expand.seconds / a->expand.seconds);
  };
  ratio("mol_15360_P1.cif", "mol_122880_P1.cif");
  ratio("mol_15360_F-1.cif", "mol_122880_F-1.cif");
  ratio("net_4096_P1.cif", "net_64000_P1.cif");
  for (const char* big : {"mol_122880_P1.cif", "mol_122880_F-1.cif"}) {
    const Input* b = find(inputs, big);
    if (b != nullptr) {
      std::printf(kLargestFormat, big, b->split.seconds, b->split.peak_kb / 1024.0);
    }
  }
  return all_ok ? 0 : 1;
}
