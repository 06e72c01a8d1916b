// The whole program in a terminal: the time from starting it on a fresh pseudo-terminal until its
// first screen is drawn, and its peak memory. Needs build/ptrevok next to this benchmark.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramPath() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string self(path, std::size_t(length));
  return self.substr(0, self.rfind('/') + 1) + "ptrevok";
}

// Reads what the program writes until it has been quiet for `quiet_ms`; returns the time of the
// last byte and adds the bytes to `total`.
Clock::time_point ReadBurst(int master, int quiet_ms, std::size_t& total, Clock::time_point start) {
  Clock::time_point last_byte = start;
  char buffer[65536];
  for (;;) {
    pollfd input{master, POLLIN, 0};
    if (poll(&input, 1, quiet_ms) <= 0) break;
    ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) break;
    total += std::size_t(count);
    last_byte = Clock::now();
  }
  return last_byte;
}

// The first screen is the program's first burst of output: the terminal set-up and the screen
// come in one update, and the program then waits (on its title or at a prompt).
void BM_StartUpToFirstScreen(benchmark::State& state) {
  const std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0) {
    state.SkipWithError("build the program first");
    return;
  }
  const TempDir temp("startup");
  if (!temp.Made()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const char* directory = temp.Path().c_str();
  long peak_rss_kb = 0;
  std::size_t first_screen_bytes = 0;
  for (auto _ : state) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const Clock::time_point start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (chdir(directory) != 0) _exit(127);
      setenv("PTREVOK_ADAPTER", "color", 1);
      setenv("TERM", "xterm-256color", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) {
      state.SkipWithError("forkpty failed");
      break;
    }
    std::size_t bytes = 0;
    const Clock::time_point drawn = ReadBurst(master, 200, bytes, start);
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
    first_screen_bytes = bytes;

    kill(pid, SIGTERM);
    std::size_t ignored = 0;
    ReadBurst(master, 200, ignored, start);  // the restore sequences, so the program can finish
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peak_rss_kb = std::max(peak_rss_kb, usage.ru_maxrss);
    close(master);
  }
  state.counters["peak_rss_kB"] = double(peak_rss_kb);
  state.counters["first_screen_bytes"] = double(first_screen_bytes);
}
BENCHMARK(BM_StartUpToFirstScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

}  // namespace
