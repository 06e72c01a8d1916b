// Figures on the graphics surface.
#pragma once

// Sets every pixel of the segment, both ends included; colour -1 means the current foreground.
void DrawLine(int x1, int y1, int x2, int y2, int colour = -1);
