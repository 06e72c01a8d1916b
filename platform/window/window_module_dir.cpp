// Where this program looks for its window module: a directory fixed when it was built (the
// installed program's package directory, or the build tree), so that nothing has to find the
// running program's own file, which needs /proc.
#include "platform/window/window_loader.h"

#ifndef PTREVOK_WINDOW_MODULE_DIR
#error "PTREVOK_WINDOW_MODULE_DIR names the directory of the window module"
#endif

std::string WindowModulePath() {
  return std::string(PTREVOK_WINDOW_MODULE_DIR) + "/libptrevok_window.so";
}
