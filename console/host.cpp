// The attached presenter, the screen memory and key buffer it shares with the console, and the
// wait through which the console hands control to it.
#include "console/host.h"

namespace {

struct Host {
  Platform* platform = nullptr;
  void (*on_end)() = nullptr;
  ScreenState screen;
  KeyBuffer keys;
  int place = 0;
};

Host g;

}  // namespace

void AttachHost(Platform& platform, void (*on_end)()) {
  g = Host{};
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
