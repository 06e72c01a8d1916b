// Start-up in its fixed order: the adapter probe and the display mode, the menu, the random
// source, the configuration file, then the screen of the display mode and a clear tally.
#include "flow/startup.h"

#include "console/host.h"
#include "console/screen.h"
#include "console/timing.h"
#include "console/toolbox.h"
#include "flow/config_file.h"
#include "program/program_state.h"

namespace {

void ApplyDisplayMode() {
  switch (DisplayMode) {
    case 1:
      SetScreenMode(ScreenMode::Text);
      break;
    case 2:
      SetScreenMode(ScreenMode::Text);
      SetColours(3, 1);
      break;
    default:
      SetScreenMode(ScreenMode::Graphics);
      SetColours(15, 1);
      break;
  }
}

}  // namespace

Step StartUp() {
  ClearScreen();
  DisplayMode = DisplayModeForClass(ProbeAdapterClass(CurrentPlatform().Adapter()));
  MenuLabels = {"",         "Addition",     "Subtraction", "Multiplication",
                "Division", "Toggle Sound", "End Program"};
  MenuSelection = 1;
  SeedRandomFromClock();
  if (ReadConfiguration() == ConfigOutcome::Read) {
    ApplyDisplayMode();
    AnswerTally = {};
    ClearScreen();
  }
  return Step::Title;
}
