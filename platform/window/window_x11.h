// What the window asks of X11 itself: whether the desktop does full screen, the connection to
// wait on, a display that goes away, and why a display cannot be opened. Xlib is SDL's: looked
// up at run time rather than linked, so the module needs no more than SDL.
#pragma once

#include <SDL.h>

#include <string>

// Whether the desktop will put a window in full screen when asked: on X, only a window manager
// does, and one that says it can. Without one (a kiosk session) SDL would draw for the whole
// display into a window that keeps its size. True off X11.
bool DesktopDoesFullScreen(SDL_Window* window);

// The descriptor of the window's X11 connection, or -1 on another video driver.
int X11ConnectionOf(SDL_Window* window);

// From now on a broken connection to the window's display is noted for LostDisplay, instead of
// Xlib's ending the process with a message of its own: the window then ends the run itself.
void NoteLostDisplay(SDL_Window* window);
// Empty while the display is there; once it has gone, what to tell the pupil.
std::string LostDisplay();

// Why the X display `name` opens no window, found by opening it here: its server's own reason
// for refusing the program, or that no server answers there.
std::string X11DisplayRefusal(const std::string& name);
