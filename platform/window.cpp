// Placeholder until the window presenter exists.
#include "platform/window.h"

bool GraphicalDisplayAvailable() { return false; }
std::unique_ptr<Platform> OpenSdlWindow(std::unique_ptr<ToneOutput>) { return nullptr; }
