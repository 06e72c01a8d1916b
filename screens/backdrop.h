// The shaded backdrop that the main menu, the quit, farewell and sound toggle screens draw their
// boxes on.
#pragma once

// Shades rows 1-23, columns 1-79 with the dark-shade character in the current colours, from a
// cursor at row 1, column 1 (the callers clear the screen first); leaves the cursor on row 24.
void ShadeBackdrop();
