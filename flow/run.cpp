// The run: start-up, then the steps in turn, each screen returning the next. The run ends by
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

// Each step's screen procedure; End has none.
struct StepScreen {
  Step step;
  Step (*show)();
};
constexpr StepScreen kStepScreens[] = {
    {Step::Title, ShowTitle},
    {Step::Instructions, ShowInstructions},
    {Step::MainMenu, ShowMainMenu},
    {Step::Drill, RunDrill},
    {Step::SoundToggle, ShowSoundToggle},
    {Step::Results, ShowResults},
    {Step::Quit, ShowQuit},
    {Step::Farewell, ShowFarewell},
};

}  // namespace

Step Show(Step step) {
  SetFailurePlace(FailurePlace(step));
  for (const StepScreen& screen : kStepScreens) {
    if (screen.step == step) return screen.show();
  }
  return Step::End;
}

RunResult RunProgram(Platform& platform) {
  AttachPlatform(platform);
  ResetProgramState();
  RunResult result;
  try {
    try {
      SetFailurePlace(kStartUpPlace);
      for (Step next = StartUp(); next != Step::End; next = Show(next)) {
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
