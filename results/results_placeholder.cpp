// Placeholders for the way out until its screens land.
#include "results/instructions.h"
#include "results/quit.h"
#include "results/results_table.h"
#include "results/sound_toggle.h"

Screen ShowInstructions() {
  return Screen::MainMenu;
}
Screen ShowSoundToggle() {
  return Screen::MainMenu;
}
Screen ShowResults() {
  return Screen::Quit;
}
Screen ShowQuit() {
  return Screen::End;
}
Screen ShowFarewell() {
  return Screen::End;
}
