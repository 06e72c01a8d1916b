// The window as X11 users meet it, on a private Xvfb: keys typed through the server reach the
// program at once, a held F11 toggles full screen once, an exposure or a resize shows the
// picture again, the wait takes what has already arrived, and a display that goes away ends the
// run with a line of the program's own. The window runs in a child (a driver started from this
// binary, or the program itself) and this side watches it as another client of the server.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_wait.h"
#include "tests/support/private_display.h"
#include "tests/support/program_start.h"

// Last: Xlib's macros (None, Bool) would clash with the names above.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "tests/support/x11_window.h"

namespace {

using namespace x11_window;
using program_start::ReadUntil;
constexpr int kDisplayWidth = 1024;
constexpr int kDisplayHeight = 768;
// Blue, the background of every cell the driver shows.
constexpr std::uint32_t kBlue = 0x0000AA;

// Each step here lands in milliseconds on an idle machine, or never when it is wrong; ten
// seconds tell the two apart on a machine busy with other builds.
constexpr auto kSettleTime = std::chrono::seconds(10);
constexpr const char* kNoTyping = "XTEST's library (libxtst6) is not installed: nothing can type";

std::string SelfPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, std::size_t(length)) : "";
}

// ---- in the driver, on the private display ----

// The screen the driver shows: every cell blue, no cursor, so nothing but what comes from
// outside wakes the window.
ScreenState BlueScreen() {
  ScreenState screen;
  screen.palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (Cell& cell : screen.cells) cell = {' ', 0x11};
  screen.generation = 1;
  return screen;
}

// Started by the tests below only: the window waits for input with no deadline, writes each key
// it gets on a line of its own ("key 35"), and ends when asked to.
TEST(WindowX11Driver, DISABLED_EchoesKeys) {
  if (!std::getenv("PTREVOK_X11_DRIVER")) GTEST_SKIP() << "started by the tests below";
  ASSERT_TRUE(GraphicalDisplayAvailable());
  std::unique_ptr<Platform> window = OpenSdlWindow(nullptr);
  ASSERT_NE(window, nullptr);
  const ScreenState screen = BlueScreen();
  KeyBuffer keys;
  while (!keys.end_requested) {
    window->Wait(screen, kForever, keys);
    while (!keys.Empty()) {
      std::string line = "key";
      for (unsigned char byte : keys.Pop()) line += " " + std::to_string(byte);
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  }
  window->Restore();
}

// Started by the test below only: what is in SDL's queue, or already read off the connection,
// ends the X11 wait at once.
TEST(WindowX11Driver, DISABLED_WaitsOnlyForWhatHasNotArrived) {
  if (!std::getenv("PTREVOK_X11_DRIVER")) GTEST_SKIP() << "started by the test below";
  ASSERT_TRUE(GraphicalDisplayAvailable());
  std::unique_ptr<Platform> presenter = OpenSdlWindow(nullptr);
  ASSERT_NE(presenter, nullptr);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
  const std::unique_ptr<WindowWait> wait = MakeWindowWait(window);
  const auto blocked = [&] {
    const auto start = Clock::now();
    wait->Block(3000);  // a wait that misses what is there lasts all of it
    return Clock::now() - start;
  };
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // An event of SDL's own, put in its queue.
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  SDL_PushEvent(&user);
  EXPECT_LT(blocked(), std::chrono::seconds(1)) << "an event in SDL's queue";
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // An exposure the server sent, read off the connection by a round trip of the window's own
  // (drawing ends with one), so nothing is left on the connection to wake a poll.
  XEvent expose{};
  expose.xexpose = {Expose, 0, True, info.info.x11.display, info.info.x11.window, 0, 0, 8, 8, 0};
  XSendEvent(info.info.x11.display, info.info.x11.window, False, ExposureMask, &expose);
  XSync(info.info.x11.display, False);
  EXPECT_LT(blocked(), std::chrono::seconds(1)) << "an event read off the connection";
  wait->Stop();
  presenter->Restore();
}

// ---- on this side ----

// The driver on the display, its output read line by line.
class Driver {
 public:
  Driver(const std::string& test, const std::string& display_name, const std::string& report)
      : report_(report) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int written = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(output[1], STDOUT_FILENO);
      dup2(written, STDERR_FILENO);
      for (const std::string& setting :
           {"DISPLAY=" + display_name, std::string("PTREVOK_X11_DRIVER=1"),
            std::string("SDL_VIDEODRIVER=x11"), std::string("SDL_AUDIODRIVER=dummy"),
            std::string("ASAN_OPTIONS=detect_leaks=0")}) {
        putenv(strdup(setting.c_str()));
      }
      const std::string filter = "--gtest_filter=WindowX11Driver." + test;
      execl(SelfPath().c_str(), "driver", filter.c_str(), "--gtest_also_run_disabled_tests",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(output[1]);
    output_ = output[0];
  }
  ~Driver() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Reads the driver's output until it holds `line`; false when the deadline came first.
  bool AwaitLine(const std::string& line) {
    ReadUntil(output_, text_, [&](const std::string& text) {
      return text.find(line + "\n", seen_) != std::string::npos;
    });
    const std::size_t at = text_.find(line + "\n", seen_);
    if (at == std::string::npos) return false;
    seen_ = at + line.size() + 1;
    return true;
  }
  // The exit status once it has ended, asked or not.
  int Finish() {
    int status = 0;
    program_start::Reap(pid_, status, kSettleTime);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Report() const { return program_start::ReadFile(report_); }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string text_;
  std::size_t seen_ = 0;
  std::string report_;
};

class WindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(directory_.Made());
    display_ = std::make_unique<PrivateDisplay>(std::to_string(kDisplayWidth) + "x" +
                                                std::to_string(kDisplayHeight) + "x24");
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
    x_ = XOpenDisplay(display_->Name().c_str());
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
  }

  // The echoing driver's window, shown with its picture and focused.
  Window StartEcho() {
    if (!KeyboardOfTheServer()) {
      skipped_ = true;
      return 0;
    }
    driver_ = std::make_unique<Driver>("DISABLED_EchoesKeys", display_->Name(),
                                       directory_.File("driver"));
    const Window window = AwaitProgramWindow(x_, kSettleTime);
    if (window == 0) return 0;
    XSetInputFocus(x_, window, RevertToParent, CurrentTime);
    XSync(x_, False);
    if (!Until([&] { return PixelAt(x_, window, 320, 240) == kBlue; })) return 0;
    return window;
  }

  // Polls `done` until it holds or the settle time is over.
  static bool Until(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kSettleTime;
    while (!done()) {
      if (Clock::now() >= deadline) return false;
      poll(nullptr, 0, 5);  // a wait for the window, not a sleep for time to pass
    }
    return true;
  }

  TempDir directory_{"window-x11"};
  bool skipped_ = false;  // for want of XTEST's library
  std::unique_ptr<PrivateDisplay> display_;
  Display* x_ = nullptr;
  std::unique_ptr<Driver> driver_;
};

// A key typed on the keyboard reaches the program while its window waits with no deadline: a
// key left in a queue until the next event would wait for ever here (seconds at best, with a
// cursor blinking), where it takes milliseconds.
TEST_F(WindowX11, TypedKeysReachTheProgramAtOnce) {
  const Window window = StartEcho();
  if (skipped_) GTEST_SKIP() << kNoTyping;
  ASSERT_NE(window, 0u) << driver_->Report();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("key " + std::to_string(i + 1));
    const auto typed = Clock::now();
    Tap(x_, XK_5);
    ASSERT_TRUE(driver_->AwaitLine("key 53")) << driver_->Report();
    EXPECT_LT(Clock::now() - typed, std::chrono::seconds(1));
  }
}

// F11 held down repeats on the keyboard; the window goes to full screen once for it and stays.
TEST_F(WindowX11, AHeldF11TogglesFullScreenOnce) {
  const Window window = StartEcho();
  if (skipped_) GTEST_SKIP() << kNoTyping;
  ASSERT_NE(window, 0u) << driver_->Report();
  XWindowAttributes before{};
  XGetWindowAttributes(x_, window, &before);
  // This side hears each press and each change of the window's size, as the server sends them.
  XSelectInput(x_, window, KeyPressMask | StructureNotifyMask);
  // Repeats soon and often, so that a few come within the settle time.
  XkbSetAutoRepeatRate(x_, XkbUseCoreKbd, 50, 20);
  XSync(x_, False);
  Key(x_, XK_F11, true);
  int presses = 0;
  std::vector<std::pair<int, int>> sizes;
  const auto take_events = [&] {
    while (XPending(x_)) {
      XEvent event;
      XNextEvent(x_, &event);
      if (event.type == KeyPress) ++presses;
      // A move comes as a configuration too, at the size the window had.
      const std::pair<int, int> size{event.xconfigure.width, event.xconfigure.height};
      if (event.type == ConfigureNotify &&
          size != (sizes.empty() ? std::pair{before.width, before.height} : sizes.back())) {
        sizes.push_back(size);
      }
    }
    return presses >= 4;
  };
  ASSERT_TRUE(Until(take_events)) << "the key repeated " << presses - 1 << " times";
  Key(x_, XK_F11, false);
  // A key after the toggle's repeats: once the driver has it, the window has handled them all,
  // and the server has sent every change of size they made.
  Tap(x_, XK_5);
  ASSERT_TRUE(driver_->AwaitLine("key 53")) << driver_->Report();
  XSync(x_, False);
  take_events();
  // One change of size, to the whole display; never back.
  std::string seen;
  for (const auto& [width, height] : sizes) {
    seen += " " + std::to_string(width) + "x" + std::to_string(height);
  }
  EXPECT_EQ(seen, " " + std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight))
      << "the sizes the window took, from " << before.width << "x" << before.height;
}

// The picture comes back where another window uncovered it, and fills the window once it has
// grown; the window waits with no deadline, so only the exposure and the resize can bring it.
TEST_F(WindowX11, AnExposureOrAResizeShowsThePictureAgain) {
  const Window window = StartEcho();
  if (skipped_) GTEST_SKIP() << kNoTyping;
  ASSERT_NE(window, 0u) << driver_->Report();
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
  XSetWindowAttributes white{};
  white.background_pixel = WhitePixel(x_, DefaultScreen(x_));
  white.override_redirect = True;
  const Window cover =
      XCreateWindow(x_, DefaultRootWindow(x_), x, y, 200, 200, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWOverrideRedirect, &white);
  XMapRaised(x_, cover);
  XSync(x_, False);
  ASSERT_EQ(PixelAt(x_, DefaultRootWindow(x_), x + 100, y + 100), 0xFFFFFFu);
  XUnmapWindow(x_, cover);
  XSync(x_, False);
  EXPECT_TRUE(Until([&] { return PixelAt(x_, window, 100, 100) == kBlue; }))
      << "the uncovered part stayed " << std::hex << PixelAt(x_, window, 100, 100);
  // 4:3, so the picture fills the window; its corner was beyond the window before.
  XResizeWindow(x_, window, 800, 600);
  XSync(x_, False);
  EXPECT_TRUE(Until([&] { return PixelAt(x_, window, 795, 595) == kBlue; }))
      << "the corner stayed " << std::hex << PixelAt(x_, window, 795, 595);
  XDestroyWindow(x_, cover);
}

TEST_F(WindowX11, TheWaitTakesWhatHasArrivedFirst) {
  Driver driver("DISABLED_WaitsOnlyForWhatHasNotArrived", display_->Name(),
                directory_.File("driver"));
  EXPECT_EQ(driver.Finish(), 0) << driver.Report();
}

// The X server killed while the pupil is in a drill: the window ends the run with the program's
// own line, after what the libraries said meanwhile, and status 1.
TEST_F(ProgramStart, ALostDisplayEndsTheRunWithALineOfItsOwn) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  if (!KeyboardOfTheServer()) GTEST_SKIP() << kNoTyping;
  PrivateDisplay display("1024x768x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // SDL tries Wayland first, whose library complains that XDG_RUNTIME_DIR is not set: a
  // library's message, held off the terminal until the program has a line of its own.
  StartOnTerminal(PTREVOK_BINARY, {"DISPLAY=" + display.Name(), "PTREVOK_ADAPTER=ega",
                                   "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=wayland,x11"});
  Display* x = XOpenDisplay(display.Name().c_str());
  ASSERT_NE(x, nullptr);
  const Window window = AwaitProgramWindow(x, program_start::kDeadline);
  ASSERT_NE(window, 0u);
  XSetInputFocus(x, window, RevertToParent, CurrentTime);
  // No instructions, the first entry (Addition), three problems: typed ahead through the title.
  for (KeySym key : {XK_n, XK_Return, XK_Return, XK_3, XK_Return}) Tap(x, key);
  EXPECT_TRUE(Until([&] { return WindowShows(x, window, "PROBLEM #"); }))
      << "the drill never showed";
  XCloseDisplay(x);
  display.Kill();
  std::string output;
  ReadUntil(fd_, output, [](const std::string&) { return false; });  // until the pty closes
  EXPECT_EQ(Finish(), 1);
  const std::string line = "ptrevok: lost the display " + display.Name() + "\r\n";
  ASSERT_GE(output.size(), line.size()) << output;
  EXPECT_EQ(output.substr(output.size() - line.size()), line) << output;
  EXPECT_LT(output.find("XDG_RUNTIME_DIR"), output.size() - line.size()) << output;
}

}  // namespace
