// The program's entry in the web build: the browser presenter, one run after another. Each run
// takes PTREVOK.CFG from the page's own copy as it starts (page_config.cpp).
#include <emscripten/fiber.h>

#include <utility>

#include "console/host.h"
#include "flow/run.h"
#include "platform/browser/browser.h"

namespace {

// A run ends wherever it stands, deep in a screen, and the page is built without exceptions: each
// run has a stack of its own (a fiber), which its end leaves for good, switching back to main's.
// What the run's frames held on the heap then (a line being typed, a problem's words) is never
// freed: some hundreds of bytes an end.
emscripten_fiber_t main_context;
emscripten_fiber_t run_context;
alignas(16) char main_unwound[4096];  // main's frames while a run has the stack
alignas(16) char run_stack[1024 * 1024];
alignas(16) char run_unwound[64 * 1024];  // the run's frames as its end leaves them
ProgramEnd run_end;

void LeaveRun(ProgramEnd end) {
  run_end = std::move(end);
  emscripten_fiber_swap(&run_context, &main_context);
}

void Run(void* presenter) {
  RunSteps(*static_cast<BrowserPresenter*>(presenter));
}

}  // namespace

int main() {
  const auto presenter = OpenBrowserPresenter();
  SetRunLeaving(LeaveRun);
  emscripten_fiber_init_from_current_context(&main_context, main_unwound, sizeof main_unwound);
  for (;;) {
    presenter->StartRun();
    emscripten_fiber_init(&run_context, Run, presenter.get(), run_stack, sizeof run_stack,
                          run_unwound, sizeof run_unwound);
    emscripten_fiber_swap(&main_context, &run_context);
    presenter->Restore();
    presenter->WaitForNewRun(CurrentScreen(), run_end.message);
  }
}
