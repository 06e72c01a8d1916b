// Finds the window module beside the program and looks its entries up.
#include "platform/window/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/shared_library/shared_library.h"

namespace {

constexpr const char* kModuleName = "libptrevok_window.so";

bool Set(const std::function<const char*(const char*)>& environment, const char* name) {
  const char* value = environment(name);
  return value && *value;
}

}  // namespace

bool DisplayMayBeThere(const std::function<const char*(const char*)>& environment) {
  return Set(environment, "DISPLAY") || Set(environment, "WAYLAND_DISPLAY") ||
         Set(environment, "SDL_VIDEODRIVER");
}

std::string WindowModulePath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return kModuleName;  // dlopen then searches the usual places
  const std::string self(path, std::size_t(length));
  return self.substr(0, self.rfind('/') + 1) + kModuleName;
}

std::optional<WindowModule> WindowModule::Load(const std::string& path, std::string& error) {
  // A file that is not there is the usual fault (the program copied alone): say where it was
  // looked for rather than pass on the loader's longer text.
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
      !FindFunction(library, "ptrevok_window_open", module.open_)) {
    error = path + " is not the window presenter";
    dlclose(library);
    return std::nullopt;
  }
  return module;
}
