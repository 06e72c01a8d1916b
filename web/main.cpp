// The program's entry in the web build: the browser presenter, one run after another. The page
// keeps PTREVOK.CFG for its own copy and puts it in /save before each run, so the configuration
// rules apply there as on a disk.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/number_reading.h"
#include "flow/config_file.h"
#include "flow/config_text.h"
#include "flow/run.h"
#include "platform/browser/browser.h"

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

int main() {
  // The runtime starts with a mask of 0777, which would make the configuration it writes
  // unreadable to the next run; a user's usual mask instead.
  umask(022);
  if (mkdir(kSaveFolder, 0755) != 0 || chdir(kSaveFolder) != 0) return 1;
  const auto presenter = OpenBrowserPresenter();
  for (;;) {
    ptrevok_config_load();
    presenter->StartRun();
    std::string message;
    try {
      message = RunProgram(*presenter).message;
    } catch (const std::exception& error) {
      presenter->Restore();
      message = std::string("stopped: ") + error.what();
    }
    ptrevok_config_keep();
    presenter->WaitForNewRun(CurrentScreen(), message);
  }
}
