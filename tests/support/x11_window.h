// The program's window as another X client sees it on a private display: found by its class,
// keys typed into it through XTEST as a keyboard would, its pixels read back, and the text of its
// 80 x 25 cells told from those pixels by the font's glyphs. XTEST's one call comes from its
// library at run time: the build needs nothing of it, and without it the tests that type skip.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ega/ega_raster.h"

namespace x11_window {

using Clock = std::chrono::steady_clock;

// The viewable top-level window of class "ptrevok", or 0 when there is none (yet).
inline Window FindProgramWindow(Display* display) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XClassHint hint{};
    XWindowAttributes attributes{};
    if (XGetClassHint(display, children[i], &hint)) {
      const bool ours = hint.res_class && std::string(hint.res_class) == "ptrevok";
      if (ours && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return found;
}

// Waits for the program's window to show, up to `limit`; 0 when it does not.
inline Window AwaitProgramWindow(Display* display, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (const Window window = FindProgramWindow(display); window != 0) return window;
    if (Clock::now() >= deadline) return 0;
    poll(nullptr, 0, 10);  // a wait for the program, not a sleep for time to pass
  }
}

// XTEST's XTestFakeKeyEvent, or null when its library (libxtst6) is not installed.
using FakeKeyEvent = int (*)(Display*, unsigned int, Bool, unsigned long);
inline FakeKeyEvent KeyboardOfTheServer() {
  static const FakeKeyEvent fake = []() -> FakeKeyEvent {
    void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<FakeKeyEvent>(dlsym(library, "XTestFakeKeyEvent")) : nullptr;
  }();
  return fake;
}

// A key pressed, or let go, as the keyboard would: through the server, to the focused window.
inline void Key(Display* display, KeySym key, bool down) {
  KeyboardOfTheServer()(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
  XFlush(display);
}
inline void Tap(Display* display, KeySym key) {
  Key(display, key, true);
  Key(display, key, false);
}

inline std::uint32_t PixelAt(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFF000000;  // no pixel: never a colour
  const std::uint32_t pixel = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// A cell's 8 x 14 pixels as marks: where it differs from its top-left pixel.
using CellMarks = std::vector<bool>;

template <typename PixelOf>
CellMarks MarksOf(int row, int column, PixelOf pixel_of) {
  CellMarks marks(kCellWidthPx * kCellHeightPx);
  const std::uint32_t first = pixel_of(column * kCellWidthPx, row * kCellHeightPx);
  for (int y = 0; y < kCellHeightPx; ++y) {
    for (int x = 0; x < kCellWidthPx; ++x) {
      marks[y * kCellWidthPx + x] =
          pixel_of(column * kCellWidthPx + x, row * kCellHeightPx + y) != first;
    }
  }
  return marks;
}

// The printable characters by their marks, drawn by the program's own rasteriser.
inline const std::map<CellMarks, char>& GlyphMarks() {
  static const std::map<CellMarks, char> marks = [] {
    ScreenState screen;
    screen.palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int code = 32; code < 127; ++code) screen.cells[code] = {std::uint8_t(code), 0x0F};
    std::vector<std::uint32_t> frame(kFramePixels);
    RasteriseFrame(screen, false, FrameSpan(frame.data(), kFramePixels));
    std::map<CellMarks, char> table;
    for (int code = 32; code < 127; ++code) {
      const auto pixel_of = [&](int x, int y) { return frame[std::size_t(y) * kWidthPx + x]; };
      CellMarks glyph = MarksOf(code / kColumns, code % kColumns, pixel_of);
      table.emplace(glyph, char(code));
      // A glyph whose top-left pixel is lit reads the other way round.
      for (auto&& mark : glyph) mark = !mark;
      table.emplace(std::move(glyph), char(code));
    }
    return table;
  }();
  return marks;
}

// The 25 rows the window shows, each frame pixel taken from a window pixel that shows it; a cell
// that is no printable character reads as '?'.
inline std::vector<std::string> WindowText(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  const PictureLayout layout = LayOutPicture(attributes.width, attributes.height);
  std::vector<int> x_of(kWidthPx, 0), y_of(kHeightPx, 0);
  for (int i = int(layout.source_x.size()) - 1; i >= 0; --i) x_of[layout.source_x[i]] = i;
  for (int j = int(layout.source_y.size()) - 1; j >= 0; --j) y_of[layout.source_y[j]] = j;
  const auto pixel_of = [&](int x, int y) {
    return std::uint32_t(
               XGetPixel(image, layout.picture.x_px + x_of[x], layout.picture.y_px + y_of[y])) &
           0xFFFFFF;
  };
  std::vector<std::string> rows(kRows, std::string(kColumns, '?'));
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const auto found = GlyphMarks().find(MarksOf(row, column, pixel_of));
      if (found != GlyphMarks().end()) rows[row][column] = found->second;
    }
  }
  XDestroyImage(image);
  return rows;
}

// Whether any row the window shows holds `text`.
inline bool WindowShows(Display* display, Window window, const std::string& text) {
  for (const std::string& row : WindowText(display, window)) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace x11_window
