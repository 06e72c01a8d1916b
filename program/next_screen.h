// The screens of a run. Each screen procedure returns the one that follows, and the run loops
// over them, so a long run never grows the stack.
#pragma once

enum class Screen {
  Title,
  Instructions,
  MainMenu,
  Drill,
  SoundToggle,
  Results,
  Quit,
  Farewell,
  End
};
