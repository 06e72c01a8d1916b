// The program's entry in the web build: the browser presenter, one run after another. The page
// keeps PTREVOK.CFG for its own copy and puts it in /save, a directory in the program's memory,
// before each run, so the configuration rules apply there as on a disk.
#include <emscripten.h>
#include <emscripten/fiber.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/host.h"
#include "console/number_reading.h"
#include "flow/config_file.h"
#include "flow/config_text.h"
#include "flow/run.h"
#include "platform/browser/browser.h"
#include "platform/browser/browser_files.h"

// The folder the runs start in, where the page puts their configuration file.
constexpr char kSaveFolder[] = "/save";

// clang-format off
// Puts the page's PTREVOK.CFG in /save for the run about to start.
EM_JS(void, ptrevok_config_load, (), {
  Module.ptrevokPage.loadConfig();
});
// Keeps what the run changed in PTREVOK.CFG, unless another tab of this copy changed it meanwhile.
EM_JS(void, ptrevok_config_keep, (), {
  Module.ptrevokPage.keepConfig();
});
// clang-format on

// The answer-entry style a start of the program takes from these bytes of PTREVOK.CFG: 2 is
// digit by digit, 1 typed answers. A file without a number is replaced by the default line.
extern "C" EMSCRIPTEN_KEEPALIVE int ptrevok_entry_style_of(const char* bytes, int length) {
  std::string item;
  switch (ScanConfiguration(std::string_view(bytes, std::size_t(length)), item)) {
    case ConfigContents::Missing:
    case ConfigContents::NoNumber:
      return ptrevok_entry_style_of(kDefaultConfig, int(sizeof kDefaultConfig - 1));
    case ConfigContents::Empty:
      return 1;
    case ConfigContents::Number:
      break;
  }
  return static_cast<float>(NumberValue(item)) == 2.0f ? 2 : 1;
}

// Where the page puts the configuration file for a run, and the name it keeps the file under.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ptrevok_config_path() {
  static const std::string path = std::string(kSaveFolder) + "/" + kConfigFileName;
  return path.c_str();
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* ptrevok_config_name() {
  return kConfigFileName;
}

namespace {
std::string config_read;  // what ptrevok_config_read found, for the page to copy
}  // namespace

// The page's way to the run's configuration file: the length of the file as it stands now, -1 for
// none, with its bytes at ptrevok_config_bytes until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE int ptrevok_config_read() {
  std::optional<std::string> bytes = ReadMemoryFile(ptrevok_config_path());
  if (!bytes) return -1;
  config_read = std::move(*bytes);
  return int(config_read.size());
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* ptrevok_config_bytes() {
  return config_read.data();
}
// Puts these bytes in the file, or removes it for a length of -1.
extern "C" EMSCRIPTEN_KEEPALIVE void ptrevok_config_write(const char* bytes, int length) {
  if (length < 0) {
    RemoveMemoryFile(ptrevok_config_path());
  } else {
    WriteMemoryFile(ptrevok_config_path(), std::string_view(bytes, std::size_t(length)));
  }
}

// The line a missing file is made with.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ptrevok_default_config() {
  return kDefaultConfig;
}
// The file the page writes for a teacher's choice of style: the program's default line, with
// the style's number in place of the default's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ptrevok_config_line(int style) {
  static std::string line;
  line = kDefaultConfig;
  line.replace(line.find('2'), 1, std::to_string(style));
  return line.c_str();
}

namespace {

// A run ends wherever it stands, deep in a screen, and the page is built without exceptions: each
// run has a stack of its own (a fiber), which its end leaves for good, switching back to main's.
// What the run's frames held on the heap then (a line being typed, a problem's words) is never
// freed: some hundreds of bytes an end.
emscripten_fiber_t main_context;
emscripten_fiber_t run_context;
alignas(16) char main_unwound[4096];  // main's frames while a run has the stack
alignas(16) char run_stack[1024 * 1024];
alignas(16) char run_unwound[64 * 1024];  // the run's frames as its end leaves them
ProgramEnd run_end;

void LeaveRun(ProgramEnd end) {
  run_end = std::move(end);
  emscripten_fiber_swap(&run_context, &main_context);
}

void Run(void* presenter) {
  RunSteps(*static_cast<BrowserPresenter*>(presenter));
}

}  // namespace

int main() {
  // The runtime starts with a mask of 0777, which would make the configuration it writes
  // unreadable to the next run; a user's usual mask instead.
  umask(022);
  if (mkdir(kSaveFolder, 0755) != 0 || chdir(kSaveFolder) != 0) return 1;
  const auto presenter = OpenBrowserPresenter();
  SetRunLeaving(LeaveRun);
  emscripten_fiber_init_from_current_context(&main_context, main_unwound, sizeof main_unwound);
  for (;;) {
    ptrevok_config_load();
    presenter->StartRun();
    emscripten_fiber_init(&run_context, Run, presenter.get(), run_stack, sizeof run_stack,
                          run_unwound, sizeof run_unwound);
    emscripten_fiber_swap(&main_context, &run_context);
    presenter->Restore();
    ptrevok_config_keep();
    presenter->WaitForNewRun(CurrentScreen(), run_end.message);
  }
}
