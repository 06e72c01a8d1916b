// Full screen on a real X server, bare as in a kiosk session and under a window manager: F11 and
// Alt+Enter each toggle, and the picture is drawn for the window X really has every time.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/timing.h"
#include "platform/window/window.h"
#include "tests/support/private_display.h"
#include "tests/support/program_start.h"
#include "tests/support/sdl_keys.h"
#include "tests/support/temp_dir.h"

// Last: Xlib's macros (None, Bool) would clash with the names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr int kDisplayWidth = 1024;
constexpr int kDisplayHeight = 768;

// A toggle lands in a few milliseconds on an idle machine; ten seconds tell one that never lands
// from a machine busy with other builds.
constexpr auto kSettleTime = std::chrono::seconds(10);

bool Installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string SelfPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, std::size_t(length)) : "";
}

// A child process with its output in `output`; killed and reaped when this goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
        const std::string& output = "/dev/null") {
    pid_ = fork();
    if (pid_ != 0) return;
    const int nothing = open("/dev/null", O_RDONLY);
    const int written = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(nothing, STDIN_FILENO);
    dup2(written, STDOUT_FILENO);
    dup2(written, STDERR_FILENO);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // A child that does not end on SIGTERM within the settle time is killed.
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGTERM);
      int status = 0;
      program_start::Reap(pid_, status, kSettleTime);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit status once it ends by itself; -1 when it does not (it is then killed as this goes).
  int Finish() {
    // Time for each of the driver's five settles to run out, so a failing driver still reports.
    const auto deadline = Clock::now() + 6 * kSettleTime;
    int status = 0;
    while (Clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      poll(nullptr, 0, 20);  // a wait for the child, not a sleep on a timer to pass
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Whether a window manager that follows the desktop's conventions has announced itself.
bool WindowManagerAnswers(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  bool found = false;
  if (check != 0) {  // the atom exists
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success) {
      found = count == 1;
      if (data) XFree(data);
    }
  }
  XCloseDisplay(display);
  return found;
}

// ---- in the driver process, on the private display ----

// The size X gives the window itself, which is what shows, whatever SDL takes it to be.
SDL_Point RealSize(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {0, 0};
  XWindowAttributes attributes{};
  XSync(info.info.x11.display, False);
  XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
  return {attributes.width, attributes.height};
}

// Started by the test below only, on its private display: toggles twice with each key and checks
// after each toggle that the window is full screen or back at its size, and that the surface the
// picture is laid out on has the window's real size.
TEST(WindowFullScreenDriver, DISABLED_TogglesOnThisDisplay) {
  if (!std::getenv("PTREVOK_FULL_SCREEN_DRIVER")) GTEST_SKIP() << "started by the test below";
  ASSERT_TRUE(GraphicalDisplayAvailable());
  std::unique_ptr<Platform> presenter = OpenSdlWindow(nullptr);
  ASSERT_NE(presenter, nullptr);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  ScreenState screen;
  KeyBuffer keys;
  const auto settle = [&](const std::function<bool(SDL_Point)>& wanted) {
    const auto deadline = Clock::now() + kSettleTime;
    SDL_Point real{};
    for (;;) {
      presenter->Wait(screen, presenter->Now() + std::chrono::milliseconds(20), keys);
      real = RealSize(window);
      const SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (surface && surface->w == real.x && surface->h == real.y && wanted(real)) return real;
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "the window is " << real.x << " x " << real.y << ", the picture's surface "
                      << (surface ? surface->w : 0) << " x " << (surface ? surface->h : 0);
        return real;
      }
    }
  };
  const SDL_Point windowed = settle([](SDL_Point) { return true; });
  ASSERT_LT(windowed.x, kDisplayWidth);
  struct Toggle {
    const char* name;
    SDL_Keycode key;
    std::uint16_t modifiers;
  };
  for (const Toggle& toggle :
       {Toggle{"F11", SDLK_F11, KMOD_NONE}, Toggle{"Alt+Enter", SDLK_RETURN, KMOD_LALT}}) {
    SCOPED_TRACE(toggle.name);
    PushKey(toggle.key, toggle.modifiers);
    settle([](SDL_Point real) { return real.x == kDisplayWidth && real.y == kDisplayHeight; });
    PushKey(toggle.key, toggle.modifiers);
    settle([&](SDL_Point real) { return real.x == windowed.x && real.y == windowed.y; });
  }
  EXPECT_TRUE(keys.Empty()) << "a toggle is no key for the program";
  presenter->Restore();
}

// Toggles in the driver on a private display, under `window_manager` (null: none, as in a kiosk
// session). The manager's own files (its session, its cache) go to the test's directory.
void TogglesUnder(const char* window_manager) {
  TempDir directory("full-screen");
  ASSERT_TRUE(directory.Made());
  PrivateDisplay display(std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight) +
                         "x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::string on_display = "DISPLAY=" + display.Name();
  std::unique_ptr<Child> manager;
  if (window_manager) {
    // openbox names itself on the root window before it handles any request, and a window that
    // asks to be shown meanwhile may never be: its start-up command says it is ready.
    const std::string ready = directory.File("manager-ready");
    manager = std::make_unique<Child>(
        std::vector<std::string>{window_manager, "--startup", "touch " + ready},
        std::vector<std::string>{on_display, "HOME=" + directory.Path(),
                                 "XDG_CACHE_HOME=" + directory.File("cache"),
                                 "XDG_CONFIG_HOME=" + directory.File("config"),
                                 "XDG_DATA_HOME=" + directory.File("data")},
        directory.File("manager"));
    const auto deadline = Clock::now() + kSettleTime;
    while (!(fs::exists(ready) && WindowManagerAnswers(display.Name())) &&
           Clock::now() < deadline) {
      poll(nullptr, 0, 20);  // a wait for the manager, not a sleep on a timer to pass
    }
    ASSERT_TRUE(fs::exists(ready))
        << window_manager
        << " never said it was ready: " << std::ifstream(directory.File("manager")).rdbuf();
    ASSERT_TRUE(WindowManagerAnswers(display.Name()))
        << window_manager << " did not start: " << std::ifstream(directory.File("manager")).rdbuf();
  }
  const std::string report = directory.File("driver");
  Child driver({SelfPath(), "--gtest_filter=WindowFullScreenDriver.DISABLED_TogglesOnThisDisplay",
                "--gtest_also_run_disabled_tests"},
               {on_display, "PTREVOK_FULL_SCREEN_DRIVER=1", "SDL_AUDIODRIVER=dummy",
                "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"},
               report);
  EXPECT_EQ(driver.Finish(), 0) << std::ifstream(report).rdbuf();
}

TEST(WindowFullScreen, TogglesOnABareDisplay) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  TogglesUnder(nullptr);
}

TEST(WindowFullScreen, TogglesUnderAWindowManager) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed";
  TogglesUnder("openbox");
}

}  // namespace
