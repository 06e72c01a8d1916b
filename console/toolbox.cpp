// Placeholder support routines until the window store lands.
#include "console/toolbox.h"

#include "console/screen.h"

void WriteAt(int row, int column, std::string_view text, int attribute) {
  for (char c : text) {
    if (row <= kRows)
      SetCell(row, column,
              Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(attribute)});
    if (++column > kColumns) column = 1, ++row;
  }
}
void DrawFrame(int, int, int, int, int, int) {}
void OpenWindow(int, int, int, int, int, int, int, int) {}
void CloseWindow() {}
int WindowStackBytesUsed() {
  return 0;
}
int OpenWindowCount() {
  return 0;
}
void ResetWindowStack() {}
int ProbeAdapterClass(const VideoAdapter& adapter) {
  if (!adapter.ega_active) return adapter.video_mode == 7 ? 0 : 2;
  return 9;
}
int DisplayModeForClass(int adapter_class) {
  return adapter_class == 0 ? 1 : adapter_class == 2 ? 2 : 3;
}
