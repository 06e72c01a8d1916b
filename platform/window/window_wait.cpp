// The window's two ways to wait: on the X11 connection itself, or in SDL's event wait.
#include "platform/window/window_wait.h"

#include <poll.h>

#include "platform/signals/signals.h"
#include "platform/window/window_signals.h"
#include "platform/window/window_x11.h"

namespace {

// On X11 the window waits on its connection and the signals' pipe at once. A thread that woke
// SDL's wait instead would send an X request of its own on SDL's second connection, which the
// server may take after the window's end on the first: an X error for a window already gone.
class ConnectionWait final : public WindowWait {
 public:
  explicit ConnectionWait(int connection) : connection_(connection) { signals_.Start(false); }

  void Block(int timeout_ms) override {
    // Events that the last X calls read off the connection, and those put in SDL's queue, are
    // there already: the wait is for what has not arrived yet.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    pollfd fds[2] = {{connection_, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
    poll(fds, 2, timeout_ms);
  }
  int SignalOf(const SDL_Event&) const override { return 0; }
  int TakeEndSignal() override { return SignalWatch::TakeEnd(); }
  void Stop() override { signals_.Stop(); }

 private:
  int connection_;
  SignalWatch signals_;
};

// Without a thread to wake it, SDL's own event wait looks at the signals' pipe this often.
constexpr int kUnwatchedSignalCheckMs = 100;

class EventWait final : public WindowWait {
 public:
  EventWait() { signals_.Start(true); }

  void Block(int timeout_ms) override {
    if (!signals_.Threaded() && (timeout_ms < 0 || timeout_ms > kUnwatchedSignalCheckMs)) {
      timeout_ms = kUnwatchedSignalCheckMs;
    }
    SDL_WaitEventTimeout(nullptr, timeout_ms);  // the event stays in the queue for the window
  }
  int SignalOf(const SDL_Event& event) const override { return signals_.SignalOf(event); }
  int TakeEndSignal() override { return signals_.Threaded() ? 0 : SignalWatch::TakeEnd(); }
  void Stop() override { signals_.Stop(); }

 private:
  SignalWatch signals_;
};

}  // namespace

std::unique_ptr<WindowWait> MakeWindowWait(SDL_Window* window) {
  if (const int connection = X11ConnectionOf(window); connection >= 0) {
    return std::make_unique<ConnectionWait>(connection);
  }
  return std::make_unique<EventWait>();
}
