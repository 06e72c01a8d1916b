// The shaded backdrop: 23 lines of 79 dark-shade characters.
#include "screens/backdrop.h"

#include <string>

#include "console/glyphs.h"
#include "console/screen.h"

namespace {
constexpr int kShadedRows = 23;
constexpr int kShadedColumns = 79;
}  // namespace

void ShadeBackdrop() {
  // 79 characters, not 80: a full row would leave the cursor pending and the 23rd line would
  // scroll the screen.
  const std::string row(kShadedColumns, kDarkShade);
  for (int i = 0; i < kShadedRows; ++i) WriteLine(row);
}
