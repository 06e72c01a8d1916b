// Placeholders for the flow screens not yet built: the run goes straight into an Addition drill.
#include "console/keyboard.h"
#include "console/screen.h"
#include "drills/drill.h"
#include "flow/main_menu.h"
#include "flow/program_state.h"
#include "flow/title.h"
#include "results/instructions.h"
#include "results/quit.h"
#include "results/results_table.h"
#include "results/sound_toggle.h"

Screen ShowTitle() {
  return Screen::Instructions;
}
Screen ShowMainMenu() {
  Operation = 1;
  return Screen::Drill;
}
