// The TOOLBOX routines: text placed straight into the grid, framed boxes, windows whose covered
// cells are kept in a fixed-size store until they are closed, and the adapter probe.
#include "console/toolbox.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/timing.h"

namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kShadowAttribute = 7;
constexpr int kEntryBookkeepingBytes = 6;
constexpr int kBytesPerSavedCell = 2;
constexpr int kZoomStepDelayMs = 10;

struct BorderGlyphs {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, vertical, horizontal;
};

// The window border styles 0-8, by style number.
constexpr std::array<BorderGlyphs, 9> kWindowStyles = {{
    {32, 32, 32, 32, 32, 32},
    {218, 191, 192, 217, 179, 196},
    {201, 187, 200, 188, 186, 205},
    {213, 184, 212, 190, 179, 205},
    {214, 183, 211, 189, 186, 196},
    {209, 209, 212, 190, 179, 205},
    {203, 203, 200, 188, 186, 205},
    {194, 194, 192, 217, 179, 196},
    {210, 210, 211, 189, 186, 196},
}};

// A saved rectangle: where it came from and its cells, row by row.
struct SavedRectangle {
  int top = 1;
  int left = 1;
  int height = 0;
  int width = 0;
  std::vector<Cell> cells;

  int Bytes() const { return kEntryBookkeepingBytes + kBytesPerSavedCell * height * width; }
};

// The window store keeps its byte accounting exactly as the fixed 8192-byte buffer would, so a
// long run refuses windows at the same moment.
std::vector<SavedRectangle> window_stack;
int window_stack_bytes = 0;

void FillRectangle(int top, int left, int bottom, int right, Cell cell) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) SetCell(row, column, cell);
  }
}

// Grows a blank rectangle from the middle of the window out to just inside its border, showing
// each step.
void ZoomOpen(int top, int left, int height, int width, Cell blank) {
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  int t = top + height / 2 - 1;
  int u = bottom - (height / 2 - 1);
  int p = left + width / 2 - 2;
  int q = right - (width / 2 - 2);
  while (true) {
    FillRectangle(t, p, u, q, blank);
    int limits = 0;
    if (t - 1 <= top || u + 1 >= bottom) {
      ++limits;
    } else {
      --t;
      ++u;
    }
    if (p - 3 <= left || q + 3 >= right) {
      ++limits;
    } else {
      p -= 3;
      q += 3;
    }
    if (limits == 2) return;
    PauseMilliseconds(kZoomStepDelayMs);
  }
}

}  // namespace

void WriteAt(int row, int column, std::string_view text, int attribute) {
  if (row < 1 || row > kRows) row = kRows;
  if (column < 1 || column > kColumns) column = kColumns;
  const auto attribute_byte = static_cast<std::uint8_t>(attribute);
  for (unsigned char glyph : text) {
    if (row > kRows) break;  // past the last cell nothing is shown
    SetCell(row, column, Cell{glyph, attribute_byte});
    if (++column > kColumns) {
      column = 1;
      ++row;
    }
  }
}

void DrawFrame(const CellArea& area, const FrameLook& look) {
  const auto [row, column, height, width] = area;
  const auto [style, attribute] = look;
  if (width <= 2 || height <= 2) return;
  std::string top(width, ' ');
  std::string middle(width, ' ');
  std::string bottom(width, ' ');
  if (style == kSingleLineFrame || style == kDoubleLineFrame) {
    const BorderGlyphs& glyphs = kWindowStyles[style];
    top.assign(width, char(glyphs.horizontal));
    bottom.assign(width, char(glyphs.horizontal));
    top.front() = char(glyphs.top_left);
    top.back() = char(glyphs.top_right);
    bottom.front() = char(glyphs.bottom_left);
    bottom.back() = char(glyphs.bottom_right);
    middle.front() = middle.back() = char(glyphs.vertical);
  }
  WriteAt(row, column, top, attribute);
  for (int r = row + 1; r <= row + height - 2; ++r) WriteAt(r, column, middle, attribute);
  WriteAt(row + height - 1, column, bottom, attribute);
}

void OpenWindow(const CellArea& area, const WindowLook& look) {
  auto [top, left, height, width] = area;
  auto [attribute, style, shadow, explode] = look;
  left = std::max(left, 2);  // room for a shadow on the left
  height = std::max(height, 3);
  width = std::max(width, 3);
  if (style < 0 || style > 8) style = kSingleLineFrame;
  if (shadow != kShadowLeft && shadow != kShadowRight) shadow = kNoShadow;
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  // Room for a shadow row and column below and right; a top above the screen cannot be saved.
  if (top < 1 || bottom > 23 || right > 78) return;

  SavedRectangle saved;
  saved.top = top;
  saved.left = shadow == kShadowLeft ? left - 1 : left;
  saved.height = shadow != kNoShadow ? height + 1 : height;
  saved.width = shadow != kNoShadow ? width + 1 : width;
  if (window_stack_bytes + saved.Bytes() >= kWindowStackBytes) return;
  saved.cells.reserve(saved.height * saved.width);
  for (int row = saved.top; row < saved.top + saved.height; ++row) {
    for (int column = saved.left; column < saved.left + saved.width; ++column) {
      saved.cells.push_back(GetCell(row, column));
    }
  }
  window_stack_bytes += saved.Bytes();
  window_stack.push_back(std::move(saved));

  const auto attribute_byte = static_cast<std::uint8_t>(attribute);
  const Cell blank{kBlank, attribute_byte};
  if (explode == kZoomOpen && width >= 6 && height >= 4) ZoomOpen(top, left, height, width, blank);
  FillRectangle(top, left, bottom, right, blank);

  if (style != 0) {
    const BorderGlyphs& glyphs = kWindowStyles[style];
    auto put = [&](int row, int column, std::uint8_t glyph) {
      SetCell(row, column, Cell{glyph, attribute_byte});
    };
    put(top, left, glyphs.top_left);
    for (int column = left + 1; column < right; ++column) put(top, column, glyphs.horizontal);
    put(top, right, glyphs.top_right);
    for (int row = top + 1; row < bottom; ++row) {
      put(row, left, glyphs.vertical);
      put(row, right, glyphs.vertical);
    }
    put(bottom, left, glyphs.bottom_left);
    for (int column = left + 1; column < right; ++column) put(bottom, column, glyphs.horizontal);
    put(bottom, right, glyphs.bottom_right);
  }

  const Cell shadow_cell{kBlank, kShadowAttribute};
  if (shadow == kShadowRight) {
    FillRectangle(top + 1, right + 1, bottom + 1, right + 1, shadow_cell);
    FillRectangle(bottom + 1, left + 1, bottom + 1, right + 1, shadow_cell);
  } else if (shadow == kShadowLeft) {
    FillRectangle(top + 1, left - 1, bottom + 1, left - 1, shadow_cell);
    FillRectangle(bottom + 1, left - 1, bottom + 1, right - 1, shadow_cell);
  }
}

void CloseWindow() {
  if (window_stack.empty()) return;
  const SavedRectangle& saved = window_stack.back();
  auto cell = saved.cells.begin();
  for (int row = saved.top; row < saved.top + saved.height; ++row) {
    for (int column = saved.left; column < saved.left + saved.width; ++column) {
      SetCell(row, column, *cell++);
    }
  }
  window_stack_bytes -= saved.Bytes();
  window_stack.pop_back();
}

int WindowStackBytesUsed() {
  return window_stack_bytes;
}

int OpenWindowCount() {
  return static_cast<int>(window_stack.size());
}

void ResetWindowStack() {
  window_stack.clear();
  window_stack_bytes = 0;
}

int ProbeAdapterClass(const VideoAdapter& adapter) {
  if (!adapter.ega_active) return adapter.video_mode == 7 ? 0 : 2;
  switch (adapter.ega_switch_setting) {
    case 0:
      return 2;
    case 6:
      return 7;
    case 1:
    case 2:
    case 7:
    case 8:
      return 8;
    case 3:
    case 9:
      return 9;
    case 4:
    case 5:
    case 10:
    case 11:
      return 10;
    default:
      return 8;
  }
}

int DisplayModeForClass(int adapter_class) {
  // A monochrome adapter gets the plain style; every EGA class the EGA style; anything else,
  // which the probe never yields, the colour text style.
  if (adapter_class == 0) return 1;
  if (adapter_class >= 7 && adapter_class <= 10) return 3;
  return 2;
}
