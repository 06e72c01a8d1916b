// The window presenter as a module, loaded by the program only when it is going to open a
// window. Nothing but these entries is exported.
#include <memory>

#include "platform/window/window.h"
#include "platform/window/window_loader.h"
#include "platform/window/window_probe.h"

bool ptrevok_window_display_available() {
  return GraphicalDisplayAvailable();
}

const char* ptrevok_window_display_refusal() {
  return DisplayRefusal().c_str();
}

Platform* ptrevok_window_open(ToneOutput* tones, bool (*column_answers)()) {
  return OpenSdlWindow(std::unique_ptr<ToneOutput>(tones), column_answers).release();
}
