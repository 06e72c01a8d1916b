// The program's entry in the web build: the browser presenter, one run after another. The page's
// storage holds PTREVOK.CFG, so the configuration rules apply there as on a disk.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <string>

#include "flow/run.h"
#include "platform/browser/browser.h"

// clang-format off
// The page mounted its storage at /save and loaded it before the program started; this writes
// back what the run changed.
EM_JS(void, ptrevok_keep_storage, (), {
  FS.syncfs(false, (error) => { if (error) console.warn("PTREVOK.CFG not kept:", error); });
});
// clang-format on

int main() {
  // The runtime starts with a mask of 0777, which would make the configuration it writes
  // unreadable to the next run; a user's usual mask instead.
  umask(022);
  if (chdir("/save") != 0) return 1;
  const auto presenter = OpenBrowserPresenter();
  for (;;) {
    presenter->StartRun();
    std::string message;
    try {
      message = RunProgram(*presenter).message;
    } catch (const std::exception& error) {
      presenter->Restore();
      message = std::string("stopped: ") + error.what();
    }
    ptrevok_keep_storage();
    presenter->WaitForNewRun(message);
  }
}
