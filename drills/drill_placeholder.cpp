// Placeholder drill until the problem loop lands.
#include "console/keyboard.h"
#include "console/screen.h"
#include "drills/drill.h"

Screen RunDrill() {
  ClearScreen();
  WriteLine();
  const TypedValue count =
      ReadTypedLine("HOW MANY PROBLEMS DO YOU WANT TO DO", true, InputKind::Number);
  WriteNumberLine(count.number);
  return Screen::Results;
}
