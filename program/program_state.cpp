// Definitions of the program's global state.
#include "program/program_state.h"

// Gives the shared globals their starting values; ResetProgramState repeats them, so a changed
// default must be changed in both places.
int DisplayMode = 1;
float EntryStyle = 0;
float SoundSetting = 0;
int Operation = 1;
std::array<std::array<float, 5>, 5> AnswerTally{};
float MenuSelection = 1;
std::array<std::string, 7> MenuLabels{};

void ResetProgramState() {
  DisplayMode = 1;
  EntryStyle = 0;
  SoundSetting = 0;
  Operation = 1;
  AnswerTally = {};
  MenuSelection = 1;
  MenuLabels = {};
}
