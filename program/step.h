// The steps of a run: the screens in the order a run may meet them, and its end. Each screen
// procedure returns the step that follows, and the run loops over them, so a long run never grows
// the stack.
#pragma once

// The values are fixed: a step's place number in the failure report comes from its value
// (FailurePlace below), so no step's value changes and a new step takes a value of its own.
enum class Step {
  Title = 0,
  Instructions = 1,
  MainMenu = 2,
  Drill = 3,
  SoundToggle = 4,
  Results = 5,
  Quit = 6,
  Farewell = 7,
  End = 8,
};

// The place numbers of the failure report: start-up's, then one per step, 100 apart from 1100.
inline constexpr int kStartUpPlace = 1000;
constexpr int FailurePlace(Step step) {
  return 1100 + 100 * static_cast<int>(step);
}
