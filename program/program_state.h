// The program's global state, shared by the screens. Start-up sets each value for a new run;
// after that each has one screen that changes it, named beside it.
#pragma once

#include <array>
#include <string>

// Set once by start-up: 1 monochrome text, 2 colour text, 3 EGA.
extern int DisplayMode;
// Set once by start-up from the configuration file; 2 selects column answer entry.
extern float EntryStyle;
// Set by the sound toggle: 1 sound on, 2 sound off, 0 at start-up, anything else as typed.
extern float SoundSetting;
// Set by the main menu: 1 Addition, 2 Subtraction, 3 Multiplication, 4 Division.
extern int Operation;
// Counts per operation (1-4) and outcome (1-3: right at that try, 4: not solved); index 0 unused.
// Cleared by start-up, counted up by the drills.
extern std::array<std::array<float, 5>, 5> AnswerTally;
// The light bar's entry in the display-mode-3 menu, kept between visits: 1 from start-up, then
// moved by the main menu.
extern float MenuSelection;
// The main menu's labels, filled by start-up.
extern std::array<std::string, 7> MenuLabels;

// Everything back to the values a new run starts with.
void ResetProgramState();
