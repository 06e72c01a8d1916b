// The browser presenter: the console as the 640 x 350 EGA picture in the page's canvas, keys from
// the page's keyboard events and its on-screen keys, tones through Web Audio. Built by Emscripten
// only.
#pragma once

#include <memory>
#include <string>

#include "console/platform.h"

class BrowserPresenter : public Platform {
 public:
  // A run starts with nothing drawn: its first screen is drawn whole.
  virtual void StartRun() = 0;
  // Shows the screen as the run left it, then that the run has ended (with the run's message, if
  // any) under it, and sleeps until a key is pressed; keys pressed before the end do not count.
  virtual void WaitForNewRun(const ScreenState& last_screen, const std::string& message) = 0;
};

// Listens to the page's keys from now on.
std::unique_ptr<BrowserPresenter> OpenBrowserPresenter();
