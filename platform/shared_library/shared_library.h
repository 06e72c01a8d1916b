// Functions looked up by name in a shared library opened at run time: the tones find SDL's this
// way, and the program its window module's.
#pragma once

#include <dlfcn.h>

// Sets `function` to the library's function called `name`; false when it has none.
template <typename Function>
bool FindFunction(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}
