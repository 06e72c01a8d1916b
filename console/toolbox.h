// Support routines: text straight into the grid, framed boxes, windows that save and restore the
// cells they cover, and the adapter probe.
#pragma once

#include <string_view>

#include "console/platform.h"

void WriteAt(int row, int column, std::string_view text, int attribute);
void DrawFrame(int row, int column, int height, int width, int style, int attribute);
void OpenWindow(int top, int left, int height, int width, int attribute, int style, int shadow,
                int explode);
void CloseWindow();

inline constexpr int kWindowStackBytes = 8192;
int WindowStackBytesUsed();
int OpenWindowCount();
void ResetWindowStack();

// The adapter class of what the video BIOS reports, and the display mode each class gets.
int ProbeAdapterClass(const VideoAdapter& adapter);
int DisplayModeForClass(int adapter_class);
