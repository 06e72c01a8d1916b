// Placeholder until the terminal presenter exists.
#include "platform/terminal.h"

std::unique_ptr<Platform> OpenTerminal(bool, std::unique_ptr<ToneOutput>) { return nullptr; }
bool TerminalHasColour() { return false; }
