// Runs floor_read, xyzsplit and symexpand on every benchmark crystal and prints, under a line
// naming the machine and the date, per input: the atoms in the unit cell, the median wall time of
// several runs, each program's time over floor_read's, the peak resident memory of the run and
// per atom, and the growth exponent of the time against the previous size of the same family.
// BENCH_SIZES=small leaves out the inputs of 200k atoms and more.
// Usage: run_bench <bin folder> <crystal folder> [runs]
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
    args.reserve(argv.size() + 1);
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
  Measure floor, split, expand;
};

// Exponent e of the time growth t1 / t0 = (n1 / n0)^e.
double growth(long n0, double t0, long n1, double t1) {
  return std::log(t1 / t0) / std::log(static_cast<double>(n1) / static_cast<double>(n0));
}

// Growth exponent of the time from the previous input of the family, or blank.
std::string exponent(const Input* prev, const Input& cur, bool split) {
  if (prev == nullptr) return "";
  const double t0 = split ? prev->split.seconds : prev->expand.seconds;
  const double t1 = split ? cur.split.seconds : cur.expand.seconds;
  if (t0 <= 0.0 || t1 <= 0.0 || prev->atoms <= 0 || cur.atoms <= prev->atoms) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", growth(prev->atoms, t0, cur.atoms, t1));
  return buf;
}

// Peak resident bytes per atom of the cell.
double bytes_per_atom(const Measure& m, long atoms) {
  return atoms > 0 ? static_cast<double>(m.peak_kb) * 1024.0 / static_cast<double>(atoms) : 0.0;
}

// The program's wall time over floor_read's on the same input.
double over_floor(const Measure& m, const Input& in) {
  return in.floor.seconds > 0.0 ? m.seconds / in.floor.seconds : 0.0;
}

// The first "model name" line of /proc/cpuinfo, or "unknown CPU".
std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
  }
  return "unknown CPU";
}

// The machine and the date of the run, above the table.
void print_machine() {
  char date[64];
  const std::time_t now = std::time(nullptr);
  struct tm utc = {};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &utc);
  struct utsname host = {};
  uname(&host);
  std::printf("Machine: %ld CPUs online (nproc), %s, %s %s; run on %s\n\n",
              sysconf(_SC_NPROCESSORS_ONLN), cpu_model().c_str(), host.sysname, host.release,
              date);
}

void print_head() {
  std::fputs(
      "| input                |   atoms | floor s |     MB | xyzsplit s | cpu s |     MB | B/atom "
      "|   exp | x floor | symexpand s | cpu s |     MB | B/atom |   exp | x floor |\n"
      "|----------------------|--------:|--------:|-------:|-----------:|------:|-------:|-------:"
      "|------:|--------:|------------:|------:|-------:|-------:|------:|--------:|\n",
      stdout);
}

// One table row; prev is the previous input of the same family, or null.
void print_row(const Input* prev, const Input& in, bool ok) {
  std::printf(
      "| %-20s | %7ld | %7.3f | %6.1f | %10.3f | %5.3f | %6.1f | %6.0f | %5s | %7.1f | %11.3f | "
      "%5.3f | %6.1f | %6.0f | %5s | %7.1f |%s\n",
      fs::path(in.path).filename().c_str(), in.atoms, in.floor.seconds,
      in.floor.peak_kb / 1024.0, in.split.seconds, in.split.cpu_seconds, in.split.peak_kb / 1024.0,
      bytes_per_atom(in.split, in.atoms), exponent(prev, in, true).c_str(),
      over_floor(in.split, in), in.expand.seconds, in.expand.cpu_seconds,
      in.expand.peak_kb / 1024.0, bytes_per_atom(in.expand, in.atoms),
      exponent(prev, in, false).c_str(), over_floor(in.expand, in), ok ? "" : " FAILED");
}

// Per family, symexpand from the first input of at least kSpanAtoms atoms to the largest: growth
// exponent, and at the largest the time over floor_read's and the peak bytes per atom.
constexpr long kSpanAtoms = 15000;
// Inputs named with at least this many atoms are left out when BENCH_SIZES is "small".
constexpr long kBigAtoms = 200000;

void print_spans(const std::vector<Input>& inputs) {
  for (size_t i = 0; i < inputs.size();) {
    size_t last = i;
    while (last + 1 < inputs.size() && inputs[last + 1].family == inputs[i].family) last++;
    size_t first = i;
    while (first < last && inputs[first].atoms < kSpanAtoms) first++;
    const Input& a = inputs[first];
    const Input& b = inputs[last];
    if (first < last && a.atoms > 0 && b.atoms > a.atoms && a.expand.seconds > 0.0 &&
        b.expand.seconds > 0.0) {
      std::printf(
          "%s: symexpand %ld -> %ld atoms, growth exponent %.2f; at %ld atoms %.1f times "
          "floor_read, %.0f bytes per atom\n",
          a.family.c_str(), a.atoms, b.atoms,
          growth(a.atoms, a.expand.seconds, b.atoms, b.expand.seconds), b.atoms,
          over_floor(b.expand, b), bytes_per_atom(b.expand, b.atoms));
    }
    i = last + 1;
  }
}

const Input* find(const std::vector<Input>& inputs, const std::string& name) {
  for (const Input& in : inputs) {
    if (fs::path(in.path).filename().string() == name) return &in;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: run_bench <bin folder> <crystal folder> [runs]\n", stderr);
    return 2;
  }
  const std::string bin = fs::absolute(argv[1]).string();
  const std::string data = fs::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const char* sizes = std::getenv("BENCH_SIZES");
  const bool big = sizes == nullptr || std::strcmp(sizes, "small") != 0;

  std::vector<Input> inputs;
  const std::regex name("(mol|net)_([0-9]+)_(P1|F-1)\\.cif|special_.*\\.cif");
  for (const auto& e : fs::directory_iterator(data)) {
    std::smatch m;
    const std::string file = e.path().filename().string();
    if (!std::regex_match(file, m, name)) continue;
    if (!big && m[2].matched && std::atol(m[2].str().c_str()) >= kBigAtoms) continue;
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

  print_machine();
  std::printf(
      "Median of %d runs per program: wall time (s) and CPU time of the child (cpu s); peak "
      "resident memory of the largest run (MB) and per atom of the cell (B/atom); exp: growth "
      "exponent of the wall time against the previous size (1 is linear); x floor: wall time "
      "over floor_read's on the same input (one read of the file, the atom loop split into "
      "fields, x, y and z converted).\n\n",
      runs);
  print_head();
  const Input* prev = nullptr;
  bool all_ok = true;
  for (Input& in : inputs) {
    in.atoms = cell_atoms(bin, in.path, work);
    in.floor = measure({bin + "/floor_read", in.path}, work, runs);
    in.split = measure({bin + "/xyzsplit", in.path, "m"}, work, runs);
    in.expand = measure({bin + "/symexpand", in.path, "p1.cif"}, work, runs);
    if (prev != nullptr && prev->family != in.family) prev = nullptr;
    const bool ok = in.floor.ok && in.split.ok && in.expand.ok;
    all_ok = all_ok && ok;
    print_row(prev, in, ok);
    prev = &in;
  }
  fs::remove_all(made);

  // Targets: time ratios between the sizes named and the largest molecular cell's figures.
  std::fputs("\n", stdout);
  const auto ratio = [&](const char* from, const char* to) {
    const Input* a = find(inputs, from);
    const Input* b = find(inputs, to);
    if (a == nullptr || b == nullptr) return;
    std::printf("%s -> %s (atoms x%.1f): xyzsplit time x%.2f, symexpand time x%.2f\n", from, to,
                static_cast<double>(b->atoms) / a->atoms, b->split.seconds / a->split.seconds,
                b->expand.seconds / a->expand.seconds);
  };
  ratio("mol_15360_P1.cif", "mol_122880_P1.cif");
  ratio("mol_15360_F-1.cif", "mol_122880_F-1.cif");
  ratio("net_4096_P1.cif", "net_64000_P1.cif");
  for (const char* large : {"mol_122880_P1.cif", "mol_122880_F-1.cif"}) {
    const Input* b = find(inputs, large);
    if (b != nullptr) {
      std::printf("%s through xyzsplit: %.3f s, peak %.1f MB\n", large, b->split.seconds,
                  b->split.peak_kb / 1024.0);
    }
  }
  print_spans(inputs);
  return all_ok ? 0 : 1;
}
