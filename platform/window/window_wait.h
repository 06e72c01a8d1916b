// How the window sleeps until something comes for it, chosen once as the window is made: on X11
// in a poll of the display's connection and the signals' pipe together; on another video driver
// in SDL's own event wait, woken by the signals' thread or, without one, looking at the pipe
// every so often.
#pragma once

#include <SDL.h>

#include <memory>

class WindowWait {
 public:
  virtual ~WindowWait() = default;

  // Returns once something may have come (an event, an end signal) or after `timeout_ms` (-1:
  // no limit); the window then takes what came from SDL's queue and from TakeEndSignal.
  virtual void Block(int timeout_ms) = 0;
  // The end signal `event` brings, or 0.
  virtual int SignalOf(const SDL_Event& event) const = 0;
  // An end signal that came through the pipe rather than as an event, or 0.
  virtual int TakeEndSignal() = 0;
  // Stops watching the signals and puts their handlers back, before the window goes.
  virtual void Stop() = 0;
};

// The wait for `window`'s video driver; installs the end signals' handlers.
std::unique_ptr<WindowWait> MakeWindowWait(SDL_Window* window);
