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
constinit Host host;
#else
Host host;
#endif

}  // namespace

void AttachHost(Platform& platform, void (*on_end)()) {
  // Rebuilt in place, never through a temporary of the whole screen memory on the stack.
  if (host.attached_before) {
    std::destroy_at(&host);
    std::construct_at(&host);
  }
  host.attached_before = true;
  host.platform = &platform;
  host.on_end = on_end;
}

bool HostAttached() {
  return host.platform != nullptr;
}
Platform& CurrentPlatform() {
  return *host.platform;
}
const ScreenState& CurrentScreen() {
  return host.screen;
}
ScreenState& ScreenMemory() {
  return host.screen;
}
KeyBuffer& Keys() {
  return host.keys;
}

void SetFailurePlace(int place) {
  host.place = place;
}
void FailIllegalCall() {
  throw Failure{kIllegalFunctionCall, host.place};
}

void WaitOnPlatform(TimePoint deadline) {
  host.platform->Wait(host.screen, deadline, host.keys);
  if (host.keys.end_requested) {
    if (host.on_end != nullptr) host.on_end();
    throw ProgramEnd{host.keys.end_status};
  }
}
