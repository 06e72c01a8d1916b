// The end signals' watch for a window that waits in SDL's own event wait: a thread that turns
// what comes through the signals' pipe into SDL events, since a signal handler may not touch SDL
// and SDL's wait cannot watch the pipe. Without the thread, the window reads the pipe itself.
#pragma once

#include <SDL.h>

#include <thread>

class SignalWatch {
 public:
  SignalWatch() = default;
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  ~SignalWatch() { Stop(); }

  // Installs the handlers, and starts the thread when `threaded`; false when the signals stay
  // as they were (the process ends with them).
  bool Start(bool threaded);
  // Stopped and joined before the window goes: after this nothing of it reaches SDL.
  void Stop();

  // Whether signals come as SDL events; otherwise the window reads them with TakeEnd.
  bool Threaded() const { return thread_.joinable(); }
  // The signal an event brings, or 0 when it is not this watch's.
  int SignalOf(const SDL_Event& event) const {
    return thread_.joinable() && event.type == event_type_ ? event.user.code : 0;
  }
  // The first signal that ends the run among those the pipe holds, or 0.
  static int TakeEnd();

 private:
  void Watch();
  void CloseStopPipe();

  bool installed_ = false;
  Uint32 event_type_ = 0;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};
