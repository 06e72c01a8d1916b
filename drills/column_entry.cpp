// Column answer entry: units first, then tens, then hundreds, each written one column further
// left in the answer row, the way a sum is written on paper.
#include "drills/column_entry.h"

#include <string>

#include "console/keyboard.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "drills/drill_steps.h"

namespace {
constexpr int kAnswerRow = 13;
constexpr int kUnitsColumn = 44;
constexpr int kPastHundredsColumn = 41;
}  // namespace

void ColumnAnswerEntry() {
  // Puts the cursor where the messages begin, in case Enter comes first.
  MoveCursor(kAnswerRow, 39);
  WriteLine();
  Answer = 0;
  float place_value = 1;
  int column = kUnitsColumn;
  for (;;) {
    const std::string key = WaitForKey();
    if (key == CharacterKey(kEnterCode)) return;
    // Everything but a digit is ignored, extended keys (0 and a scan code) included.
    if (key.size() != 1 || key[0] < '0' || key[0] > '9') continue;
    Answer += static_cast<float>(key[0] - '0') * place_value;
    MoveCursor(kAnswerRow, column);
    WriteLine(key);
    --column;
    place_value *= 10;
    if (column == kPastHundredsColumn) return;
  }
}
