// Whether the desktop's screen reader is on, as the accessibility bus says to every program that
// asks.
#pragma once

// AT-SPI's ScreenReaderEnabled on the session bus; false when there is no session bus, nobody
// answers for the accessibility bus, or D-Bus's library is missing.
bool ScreenReaderEnabled();
