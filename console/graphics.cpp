// Placeholder until lines land.
#include "console/graphics.h"

void DrawLine(int, int, int, int, int) {}
