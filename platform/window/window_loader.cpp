// Opens the window module and looks its entries up.
#include "platform/window/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/shared_library/shared_library.h"

namespace {

bool Set(const std::function<const char*(const char*)>& environment, const char* name) {
  const char* value = environment(name);
  return value && *value;
}

}  // namespace

bool DisplayMayBeThere(const std::function<const char*(const char*)>& environment) {
  return Set(environment, "DISPLAY") || Set(environment, "WAYLAND_DISPLAY") ||
         Set(environment, "SDL_VIDEODRIVER");
}

std::optional<WindowModule> WindowModule::Load(const std::string& path, std::string& error) {
  // A file that is not there is the usual fault (the program moved or copied without its
  // module): say where it was looked for rather than pass on the loader's longer text.
  if (path.find('/') != std::string::npos && access(path.c_str(), F_OK) != 0) {
    error = "the window module is missing (looked for " + path + ")";
    return std::nullopt;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = std::string("cannot load the window module: ") + (why ? why : path.c_str());
    return std::nullopt;
  }
  WindowModule module;
  if (!FindFunction(library, "ptrevok_window_display_available", module.display_available_) ||
      !FindFunction(library, "ptrevok_window_display_refusal", module.display_refusal_) ||
      !FindFunction(library, "ptrevok_window_open", module.open_)) {
    error = path + " is not the window presenter";
    dlclose(library);
    return std::nullopt;
  }
  return module;
}
