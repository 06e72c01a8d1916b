// The attached presenter, the screen memory and key buffer it shares with the console, and the
// wait through which the console hands control to it.
#include "console/host.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <version>

namespace {

struct Host {
  Platform* platform = nullptr;
  void (*on_end)() = nullptr;
  void (*report)(const Failure&) = nullptr;
  ScreenState screen;
  KeyBuffer keys;
  int place = 0;
  bool reporting = false;            // a failure's report is being written
  std::optional<ProgramEnd> ending;  // the end a request to end takes meanwhile
  bool attached_before = false;
};

// Built at compile time: the power-on state costs nothing before the first screen, and the
// graphics memory is not touched until something is drawn on it. A standard library without a
// compile-time vector (the web build's), or a compiler that cannot run the library's compile-time
// string (clang with GNU's library: the fuzz targets' build), builds it before main instead.
#if __cpp_lib_constexpr_vector >= 201907L && !defined(__clang__)
constinit Host host;
#else
Host host;
#endif

// Set once by the page; it outlives the runs.
void (*run_leaving)(ProgramEnd) = nullptr;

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

void EndRun(ProgramEnd end) {
  if (host.on_end != nullptr) host.on_end();
  if (run_leaving != nullptr) run_leaving(std::move(end));
  throw end;
}
void SetRunLeaving(void (*leave)(ProgramEnd end)) {
  run_leaving = leave;
}
void EndingWith(ProgramEnd end) {
  host.ending = std::move(end);
}

void SetFailurePlace(int place) {
  host.place = place;
}
void SetFailureReport(void (*report)(const Failure& failure)) {
  host.report = report;
}
void FailIllegalCall() {
  const Failure failure{kIllegalFunctionCall, host.place};
  if (host.report == nullptr) throw failure;
  if (std::exchange(host.reporting, true)) {
    // Nothing more can be shown.
    EndRun(ProgramEnd{1, "failure " + std::to_string(failure.code) + " during the failure report"});
  }
  host.report(failure);
  std::abort();  // a report ends the run
}

void WaitOnPlatform(TimePoint deadline) {
  host.platform->Wait(host.screen, deadline, host.keys);
  if (host.keys.end_requested) {
    EndRun(host.ending.value_or(ProgramEnd{host.keys.end_status, host.keys.end_message}));
  }
}
