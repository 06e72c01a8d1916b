// The window's own questions to X11, through the Xlib that SDL loads.
#include "platform/window/window_x11.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/shared_library/shared_library.h"

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The window's X11 display, or null off X11.
Display* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// Xlib as SDL has it loaded, or null; each caller closes what it opened.
void* LoadedXlib() {
  return dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
}

// Whether the root window's _NET_SUPPORTED names _NET_WM_STATE_FULLSCREEN; true when the
// property cannot be read in the expected form.
bool SupportsFullScreen(void* xlib, Display* display) {
  decltype(&XInternAtom) intern_atom;
  decltype(&XGetWindowProperty) get_property;
  decltype(&XFree) free_data;
  if (!FindFunction(xlib, "XInternAtom", intern_atom) ||
      !FindFunction(xlib, "XGetWindowProperty", get_property) ||
      !FindFunction(xlib, "XFree", free_data)) {
    return true;
  }
  // A manager names the atoms it handles in _NET_SUPPORTED on the root window; a full list is
  // a few hundred atoms at most.
  const Atom supported = intern_atom(display, "_NET_SUPPORTED", True);
  const Atom full_screen = intern_atom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (supported == None || full_screen == None) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (get_property(display, DefaultRootWindow(display), supported, 0, 4096, False, AnyPropertyType,
                   &type, &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return false;
  }
  bool named = false;
  if (format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    named = std::find(atoms, atoms + count, full_screen) != atoms + count;
  }
  free_data(data);
  return named;
}

// The window's display once its connection is watched; its name for the pupil.
Display* watched_display = nullptr;
std::string watched_name;
std::atomic<bool> display_lost{false};
int (*earlier_io_handler)(Display*) = nullptr;

// Xlib calls this as a connection breaks, then the exit handler, which ends the process unless
// it is replaced. The window's own display is only noted: the run ends with a line of its own.
int OnBrokenConnection(Display* display) {
  if (display != watched_display) return earlier_io_handler ? earlier_io_handler(display) : 0;
  display_lost = true;
  return 0;
}
void OnBrokenConnectionExit(Display*, void*) {
  // Returning lets the calls under way return; the window notices and ends the run.
}

// Standard error into a file in memory while `call` runs, for what Xlib says there; the text.
template <typename Call>
std::string Captured(Call call) {
  const int file = memfd_create("ptrevok-x11-reason", MFD_CLOEXEC);
  const int saved = file < 0 ? -1 : dup(STDERR_FILENO);
  if (saved < 0 || dup2(file, STDERR_FILENO) < 0) {
    if (file >= 0) close(file);
    if (saved >= 0) close(saved);
    call();
    return {};
  }
  call();
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text(512, '\0');
  const ssize_t got = pread(file, text.data(), text.size(), 0);
  close(file);
  text.resize(got > 0 ? std::size_t(got) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

bool DesktopDoesFullScreen(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  if (!display) return true;
  void* xlib = LoadedXlib();
  if (!xlib) return true;
  const bool answers = SupportsFullScreen(xlib, display);
  dlclose(xlib);
  return answers;
}

int X11ConnectionOf(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  return display ? ConnectionNumber(display) : -1;
}

void NoteLostDisplay(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  void* xlib = display ? LoadedXlib() : nullptr;
  if (!xlib) return;
  decltype(&XSetIOErrorHandler) set_handler;
  decltype(&XSetIOErrorExitHandler) set_exit_handler;
  // Older Xlib (before 1.7) has no exit handler to replace: its own ending stays.
  if (FindFunction(xlib, "XSetIOErrorHandler", set_handler) &&
      FindFunction(xlib, "XSetIOErrorExitHandler", set_exit_handler)) {
    watched_display = display;
    watched_name = DisplayString(display);
    set_exit_handler(display, OnBrokenConnectionExit, nullptr);
    // A second window keeps the handler that was there before the first.
    if (const auto earlier = set_handler(OnBrokenConnection); earlier != OnBrokenConnection) {
      earlier_io_handler = earlier;
    }
  }
  dlclose(xlib);  // SDL holds it loaded
}

std::string LostDisplay() {
  return display_lost ? "lost the display " + watched_name : std::string();
}

std::string X11DisplayRefusal(const std::string& name) {
  const std::unique_ptr<void, int (*)(void*)> xlib(dlopen("libX11.so.6", RTLD_LAZY), dlclose);
  decltype(&XOpenDisplay) open_display;
  decltype(&XCloseDisplay) close_display;
  if (!xlib || !FindFunction(xlib.get(), "XOpenDisplay", open_display) ||
      !FindFunction(xlib.get(), "XCloseDisplay", close_display)) {
    return "no window opens on the display " + name;
  }
  const auto opens = [&](const std::string& display_name) {
    Display* display = open_display(display_name.c_str());
    if (display) close_display(display);
    return display != nullptr;
  };
  bool opened = false;
  // A server that refuses a client says why, and Xlib writes that to standard error.
  const std::string reason = Captured([&] { opened = opens(name); });
  if (opened) return "no window opens on the display " + name;
  if (!reason.empty()) {
    const char* authority = std::getenv("XAUTHORITY");
    return "the X server of the display " + name + " refused the program (\"" + reason + "\"" +
           (authority && *authority ? std::string(", with XAUTHORITY ") + authority : "") + ")";
  }
  // A screen the server does not have (":0.5") fails as quietly as a server that is not there.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > name.rfind(':')) {
    bool server_there = false;
    Captured([&] { server_there = opens(name.substr(0, dot)); });
    if (server_there) {
      return "the X server of the display " + name.substr(0, dot) + " has no screen " +
             name.substr(dot + 1);
    }
  }
  return "no X server answers on the display " + name;
}

#else

bool DesktopDoesFullScreen(SDL_Window*) {
  return true;
}
int X11ConnectionOf(SDL_Window*) {
  return -1;
}
void NoteLostDisplay(SDL_Window*) {}
std::string LostDisplay() {
  return {};
}
std::string X11DisplayRefusal(const std::string& name) {
  return "no window opens on the display " + name;
}

#endif
