// The program's icon: a PC showing a sum in the console's colours. The window shows it, and the
// desktop's icon files are drawn from the same pixels.
#pragma once

#include <cstdint>

inline constexpr int kIconSizePx = 32;

// 0xAARRGGBB of one pixel, x and y from the top left; outside the monitor it is transparent.
std::uint32_t IconPixelArgb(int x_px, int y_px);
