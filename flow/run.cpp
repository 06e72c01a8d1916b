// The run: start-up, then the steps in turn, each screen returning the next. The run ends in
// EndRun (EndProgram, the break, a closed window, a failure's report), wherever it stands.
#include "flow/run.h"

#include <utility>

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

void RunSteps(Platform& platform) {
  AttachPlatform(platform);
  SetFailureReport(FailureReport);
  ResetProgramState();
  SetFailurePlace(kStartUpPlace);
  for (Step next = StartUp(); next != Step::End; next = Show(next)) {
  }
  EndProgram();
}

ProgramEnd RunProgram(Platform& platform) {
  ProgramEnd end;
  try {
    RunSteps(platform);
  } catch (ProgramEnd& thrown) {
    end = std::move(thrown);
  }
  platform.Restore();
  return end;
}
