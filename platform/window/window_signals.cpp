// The end signals brought to SDL's event queue by a thread of their own.
#include "platform/window/window_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/signals/signals.h"

bool SignalWatch::Start(bool threaded) {
  if (!InstallSignalHandlers({})) return false;
  installed_ = true;
  if (!threaded) return true;
  event_type_ = SDL_RegisterEvents(1);
  if (event_type_ == static_cast<Uint32>(-1) || pipe2(stop_, O_CLOEXEC) != 0) return true;
  try {
    thread_ = std::thread([this] { Watch(); });
  } catch (const std::system_error&) {
    CloseStopPipe();  // no thread to be had: the window reads the pipe itself
  }
  return true;
}

void SignalWatch::Stop() {
  if (thread_.joinable()) {
    const char byte = 0;
    if (write(stop_[1], &byte, 1) < 0) {
      // An empty pipe of our own always takes one byte.
    }
    thread_.join();
    CloseStopPipe();
  }
  if (std::exchange(installed_, false)) UninstallSignalHandlers();
}

int SignalWatch::TakeEnd() {
  int ending = 0;
  for (int signal_number : PendingSignals()) {
    if (ending == 0 && IsEndSignal(signal_number)) ending = signal_number;
  }
  return ending;
}

void SignalWatch::Watch() {
  for (;;) {
    pollfd fds[2] = {{SignalPipe(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    for (int signal_number : PendingSignals()) {
      if (!IsEndSignal(signal_number)) continue;
      SDL_Event event{};
      event.type = event_type_;
      event.user.code = signal_number;
      SDL_PushEvent(&event);
    }
  }
}

void SignalWatch::CloseStopPipe() {
  for (int& fd : stop_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}
