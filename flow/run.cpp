// The run: start-up, then the screens in turn, each returning the next. The run ends by
// ProgramEnd (EndProgram, the break, a closed window) or by a failure, which gets the report.
#include "flow/run.h"

#include "console/power_on.h"
#include "console/screen.h"
#include "drills/drill.h"
#include "flow/failure_report.h"
#include "flow/startup.h"
#include "program/program_state.h"
#include "screens/instructions.h"
#include "screens/main_menu.h"
#include "screens/quit.h"
#include "screens/results_table.h"
#include "screens/sound_toggle.h"
#include "screens/title.h"

namespace {

// The place numbers of the failure report, one per screen.
constexpr int kStartUpPlace = 1000;
int PlaceOf(Screen screen) {
  return 1100 + 100 * static_cast<int>(screen);
}

}  // namespace

Screen Show(Screen screen) {
  SetFailurePlace(PlaceOf(screen));
  switch (screen) {
    case Screen::Title:
      return ShowTitle();
    case Screen::Instructions:
      return ShowInstructions();
    case Screen::MainMenu:
      return ShowMainMenu();
    case Screen::Drill:
      return RunDrill();
    case Screen::SoundToggle:
      return ShowSoundToggle();
    case Screen::Results:
      return ShowResults();
    case Screen::Quit:
      return ShowQuit();
    case Screen::Farewell:
      return ShowFarewell();
    case Screen::End:
      break;
  }
  return Screen::End;
}

RunResult RunProgram(Platform& platform) {
  AttachPlatform(platform);
  ResetProgramState();
  RunResult result;
  try {
    try {
      SetFailurePlace(kStartUpPlace);
      for (Screen next = StartUp(); next != Screen::End; next = Show(next)) {
      }
      EndProgram();
    } catch (const Failure& failure) {
      FailureReport(failure);
    }
  } catch (const ProgramEnd& end) {
    result.status = end.status;
    result.message = end.message;
  } catch (const Failure& failure) {
    // A failure while the report itself was written: nothing more can be shown.
    result.status = 1;
    result.message = "failure " + std::to_string(failure.code) + " during the failure report";
  }
  platform.Restore();
  return result;
}
