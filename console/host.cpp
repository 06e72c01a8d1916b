// The attached presenter, the screen memory and key buffer it shares with the console, and the
// wait through which the console hands control to it.
#include "console/host.h"

#include <memory>
#include <version>

namespace {

struct Host {
  Platform* platform = nullptr;
  void (*on_end)() = nullptr;
  ScreenState screen;
  KeyBuffer keys;
  int place = 0;
  bool attached_before = false;
};

// Built at compile time: the power-on state costs nothing before the first screen, and the
// graphics memory is not touched until something is drawn on it. A standard library without a
// compile-time vector (the web build's) builds it before main instead.
#if __cpp_lib_constexpr_vector >= 201907L
constinit Host g;
#else
Host g;
#endif

}  // namespace

void AttachHost(Platform& platform, void (*on_end)()) {
  // Rebuilt in place, never through a temporary of the whole screen memory on the stack.
  if (g.attached_before) {
    std::destroy_at(&g);
    std::construct_at(&g);
  }
  g.attached_before = true;
  g.platform = &platform;
  g.on_end = on_end;
}

bool HostAttached() {
  return g.platform != nullptr;
}
Platform& CurrentPlatform() {
  return *g.platform;
}
const ScreenState& CurrentScreen() {
  return g.screen;
}
ScreenState& ScreenMemory() {
  return g.screen;
}
KeyBuffer& Keys() {
  return g.keys;
}

void SetFailurePlace(int place) {
  g.place = place;
}
void FailIllegalCall() {
  throw Failure{kIllegalFunctionCall, g.place};
}

void WaitOnPlatform(TimePoint deadline) {
  g.platform->Wait(g.screen, deadline, g.keys);
  if (g.keys.end_requested) {
    if (g.on_end != nullptr) g.on_end();
    throw ProgramEnd{g.keys.end_status};
  }
}
