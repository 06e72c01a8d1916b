// The sound toggle: its box in both styles on the shaded backdrop, where the answer is read,
// and the typed number stored in SoundSetting as it stands.
#include "screens/sound_toggle.h"

#include <gtest/gtest.h>

#include <string>

#include "console/power_on.h"
#include "console/screen.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"
#include "tests/support/headless.h"

namespace {

// Rows top..bottom, columns left..right of a colour map.
std::string Region(const std::string& map, int top, int bottom, int left, int right) {
  std::string out;
  for (int row = top; row <= bottom; ++row)
    out += map.substr((row - 1) * (kColumns + 1) + (left - 1), right - left + 1) + "\n";
  return out;
}

class SoundToggleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetProgramState();
  }

  // The console as the main menu leaves it: 7 on 0 in display mode 1, 3 on blue otherwise.
  void ComeFromMenu(int mode) {
    AttachPlatform(platform);
    ResetProgramState();
    DisplayMode = mode;
    if (mode != 1) SetColours(3, 1);
  }
};

// Display modes 2 and 3, after typing 1: a double-line frame without a shadow.
const std::string kColourStyle =
    ShadedRows(7) +
    R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔══════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║      SOUND TOGGLE        ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <1>    Sound ON         ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <2>    Sound OFF        ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ Choose One: 1            ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚══════════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)" + ShadedRows(8) +
    "\n\n";

// Rows 7-17, columns 26-57: the frame and its blanked inside in 3 on 0, the texts in their
// colours on blue.
const char kColourForeground[] = R"(FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FF3333333333333333333333333333FF
FF33DDDDDDDDDDDDDDDDDDDDDDD333FF
FF3333333333333333333333333333FF
FF3355F55FFFFFFFFFFFFFFFFFF333FF
FF3355F55FFFFFFFFFFFFFFFFFF333FF
FF3333333333333333333333333333FF
FF33FFFFFFFFFFFFFFFFFFFFFF3333FF
FF3333333333333333333333333333FF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
)";
const char kColourBackground[] = R"(11111111111111111111111111111111
11000000000000000000000000000011
11001111111111111111111111100011
11000000000000000000000000000011
11001111111111111111111111100011
11001111111111111111111111100011
11000000000000000000000000000011
11001111111111111111111111000011
11000000000000000000000000000011
11111111111111111111111111111111
11111111111111111111111111111111
)";

// Display mode 1, after typing 1: the written box with its light-shade shadow.
const std::string kMonochromeStyle =
    ShadedRows(7) +
    R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔═══════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║     SOUND TOGGLE      ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╟───────────────────────╢░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ <1>    Sound ON       ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ <2>    Sound OFF      ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╟───────────────────────╢░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ Choose One: 1         ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚═══════════════════════╝░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓░░░░░░░░░░░░░░░░░░░░░░░░░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)" + ShadedRows(7) +
    "\n\n";

std::string MapRow(const std::string& map, int row) {
  return map.substr((row - 1) * (kColumns + 1), kColumns);
}

TEST_F(SoundToggleTest, ColourStyleIsAFrameOfColouredTextsOnTheShadedBackdrop) {
  for (int mode : {2, 3}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ComeFromMenu(mode);
    platform.TypeLine("1");
    EXPECT_EQ(ShowSoundToggle(), Step::MainMenu);
    EXPECT_EQ(CurrentMode(), ScreenMode::Text);
    EXPECT_EQ(Rows(1, 25), kColourStyle);
    const std::string foreground = DumpForeground(screen());
    const std::string background = DumpBackground(screen());
    EXPECT_EQ(Region(foreground, 7, 17, 26, 57), kColourForeground);
    EXPECT_EQ(Region(background, 7, 17, 26, 57), kColourBackground);
    // The shading is 15 on 1; column 80 and rows 24-25 keep the colours of the clear before.
    EXPECT_EQ(MapRow(foreground, 1), std::string(79, 'F') + "3");
    EXPECT_EQ(MapRow(foreground, 24), std::string(80, '3'));
    EXPECT_EQ(MapRow(background, 25), std::string(80, '1'));
  }
}

TEST_F(SoundToggleTest, MonochromeStyleWritesItsBoxWithALightShadeShadow) {
  ComeFromMenu(1);
  platform.TypeLine("1");
  EXPECT_EQ(ShowSoundToggle(), Step::MainMenu);
  EXPECT_EQ(Rows(1, 25), kMonochromeStyle);
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(MapRow(DumpForeground(screen()), row), std::string(80, '7')) << "row " << row;
    EXPECT_EQ(MapRow(DumpBackground(screen()), row), std::string(80, '0')) << "row " << row;
  }
}

TEST_F(SoundToggleTest, TheAnswerIsTypedAfterChooseOne) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ComeFromMenu(mode);
    platform.TypeLine("2");
    ShowSoundToggle();
    // The prompt's blank stands in column 41, the typed number from column 42 on.
    EXPECT_EQ(screen().At(14, 41).glyph, ' ');
    EXPECT_EQ(screen().At(14, 42).glyph, '2');
    if (mode == 2) {
      EXPECT_EQ(screen().At(14, 41).attribute, 0x1F);
      EXPECT_EQ(screen().At(14, 42).attribute, 0x1F);
    }
  }
}

TEST_F(SoundToggleTest, AnyNumberIsStoredAsTyped) {
  struct Case {
    std::string typed;
    float stored;
  };
  const Case cases[] = {{"1", 1},   {"2", 2},      {"3", 3}, {"0", 0},
                        {"-1", -1}, {"1.5", 1.5f}, {"", 0},  {" 2 ", 2}};
  for (int mode : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("display mode " + std::to_string(mode) + ", typed \"" + c.typed + "\"");
      ComeFromMenu(mode);
      SoundSetting = 7;  // whatever was there before
      platform.TypeLine(c.typed);
      EXPECT_EQ(ShowSoundToggle(), Step::MainMenu);
      EXPECT_EQ(SoundSetting, c.stored);
      EXPECT_EQ(platform.KeysLeft(), 0u);
    }
  }
}

TEST_F(SoundToggleTest, ALineThatIsNoNumberIsAskedForAgain) {
  ComeFromMenu(2);
  platform.TypeLine("on");
  platform.TypeLine("2");
  EXPECT_EQ(ShowSoundToggle(), Step::MainMenu);
  EXPECT_EQ(SoundSetting, 2);
  EXPECT_EQ(Rows(16, 16).substr(0, 15), "Redo from start");
}

}  // namespace
