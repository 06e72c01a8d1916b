// The title screen: both styles as they look, the hold of 61 ticks, and the keys it leaves alone.
#include "screens/title.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/power_on.h"
#include "console/timing.h"
#include "console/toolbox.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"

namespace {

// Runs the title screen against a virtual console and compares what it leaves behind: glyphs,
// colours, open windows, the clock and waiting keys. The fixture holds the platform, while the
// display mode and window store are globals shared with the code under test. A case therefore
// first makes the console fresh, then puts the screen in its start-up state, then calls ShowTitle
// and reads the result.
class TitleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Program state is global and outlives a test, so without this reset one test's settings could
    // reach the next.
    ResetProgramState();
    FreshConsole();
  }

  // A console at power-on with an empty window store, for each case of a table.
  void FreshConsole() {
    // Assigning a new object drops the clock, the pending keys and the recorded frames of the case
    // before.
    platform = HeadlessPlatform();
    AttachPlatform(platform);
    // The window store is separate from the platform. The window style leaves its window open, so
    // a later case would otherwise start with an occupied store.
    ResetWindowStack();
  }

  // The screen as start-up leaves it for each display mode.
  void AsStartUpLeavesIt(int display_mode) {
    // Mode 1 sets no colours and keeps the power-on ones, 7 on 0.
    DisplayMode = display_mode;
    if (display_mode == 2) SetColours(3, 1);
    if (display_mode == 3) {
      SetScreenMode(ScreenMode::Graphics);
      SetColours(15, 1);
    }
    // The clear comes last because blank cells take the colours current at that moment. In mode 2
    // this gives all 25 rows background 1.
    ClearScreen();
  }
};

// The empty text before the first line break is row 1, so the box occupies rows 8-11. Trailing
// blanks are left out of each row.
const char kTextStyle[] = R"(






                     ╔════════════════════════════════════╗
                     ║    >>> P I L A  T R E V O K <<<    ║
                 v1.0║                                    ║
                     ╚════════════════════════════════════╝














)";

TEST_F(TitleTest, TextStylesDrawTheBoxTitleAndNoticeInTheirColours) {
  struct Case {
    const char* name;
    int display_mode;
    bool screen_settings;  // false: an empty configuration file made start-up skip them
    // The first three are digits as the colour dumps print them; final_fg is the colour number
    // itself, 3 and not '3'.
    char box_fg, text_fg, background, final_fg;
  };
  // The last case tells inherited colours from those the title sets: the box stays 7 on 0, yet the
  // foreground ends at 3, which start-up did not choose there.
  const Case kCases[] = {
      {"monochrome", 1, true, '7', '7', '0', 7},
      {"colour", 2, true, '3', '7', '1', 3},
      {"colour without screen settings", 2, false, '7', '7', '0', 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FreshConsole();
    if (c.screen_settings) {
      AsStartUpLeavesIt(c.display_mode);
    } else {
      ClearScreen();
      DisplayMode = c.display_mode;
    }

    EXPECT_EQ(ShowTitle(), Step::Instructions);

    EXPECT_EQ(Rows(1, 25), kTextStyle);
    const std::string box(80, c.box_fg);
    std::string title_row = box, notice_row = box;
    // String offsets count from 0, so offset 26 with length 28 is columns 27-54. The blanks
    // between the letters are written with the title and take its colour too.
    title_row.replace(26, 28, 28, c.text_fg);  // columns 27-54
    notice_row.replace(17, 4, 4, c.text_fg);   // columns 18-21, the border beside them whole
    EXPECT_EQ(MapRows(DumpForeground(screen()), 8, 11),
              box + "\n" + title_row + "\n" + notice_row + "\n" + box + "\n");
    EXPECT_EQ(DumpBackground(screen()), Repeat(std::string(80, c.background) + "\n", 25));
    EXPECT_EQ(ForegroundColour(), c.final_fg);
    // The background sits above the low four bits of the attribute; subtracting '0' turns the
    // expected digit '1' into 1.
    EXPECT_EQ(CurrentAttribute() >> 4, c.background - '0');
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

// The dots fill rows 1-23 only. The window covers columns 20-59 of rows 6-12, and its shadow is
// blank cells one column right and one row down: column 60, and row 13 from column 21 to 60.
const char kWindowStyle[] =
    R"(░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░╔══════════════════════════════════════╗░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░║     >>> Dovrin-Sute Presents <<<     ║ ░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░║                                      ║ ░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░║         P I L A  T R E V O K         ║ ░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░║                                      ║ ░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░║ v1.0                                 ║ ░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░╚══════════════════════════════════════╝ ░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░                                        ░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░


)";

// The window and its shadow over the grey dots; the arrow heads 10 14 4, the presents line 13,
// the title 15 and the notice 11.
const char kWindowStyleForeground[] =
    R"(7777777777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF777777777777777777777
7777777777777777777FFFFFFAE4DDDDDDDDDDDDDDDDDDDDDD4EAFFFFFF777777777777777777777
7777777777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF777777777777777777777
7777777777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF777777777777777777777
7777777777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF777777777777777777777
7777777777777777777FFBBBBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF777777777777777777777
7777777777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF777777777777777777777
77777777777777777777777777777777777777777777777777777777777777777777777777777777
)";

TEST_F(TitleTest, WindowStyleZoomsAWindowOpenOverADottedBackdrop) {
  // This start is a graphics screen with 15 on 1, so the text mode, palette and black background
  // found afterwards are the title's own doing.
  AsStartUpLeavesIt(3);

  EXPECT_EQ(ShowTitle(), Step::Instructions);

  EXPECT_EQ(CurrentMode(), ScreenMode::Text);
  EXPECT_EQ(screen().palette[0], 0);  // the blue of the graphics screen is gone
  EXPECT_EQ(Rows(1, 25), kWindowStyle);
  // Rows 6-13 here and the two plain ranges below, 5 and 12 rows, together cover all 25.
  EXPECT_EQ(MapRows(DumpForeground(screen()), 6, 13), kWindowStyleForeground);
  EXPECT_EQ(MapRows(DumpForeground(screen()), 1, 5), Repeat(std::string(80, '7') + "\n", 5));
  EXPECT_EQ(MapRows(DumpForeground(screen()), 14, 25), Repeat(std::string(80, '7') + "\n", 12));
  EXPECT_EQ(DumpBackground(screen()), Repeat(std::string(80, '0') + "\n", 25));
  // The colours the instructions question takes over, and the window left in the store.
  EXPECT_EQ(ForegroundColour(), 15);
  EXPECT_EQ(CurrentAttribute() >> 4, 0);
  EXPECT_EQ(OpenWindowCount(), 1);
  EXPECT_EQ(WindowStackBytesUsed(), 662);
}

TEST_F(TitleTest, HoldsSixtyOneTicksAndLeavesTypedKeysWaiting) {
  for (int display_mode = 1; display_mode <= 3; ++display_mode) {
    SCOPED_TRACE("display mode " + std::to_string(display_mode));
    FreshConsole();
    AsStartUpLeavesIt(display_mode);
    constexpr std::int64_t kStart = 20000;
    // Starting exactly on a tick leaves the drawing almost a whole tick before the hold is
    // counted. Started late in a tick, the zoom could cross into the next one and the hold would
    // end at 20062.
    platform.now = TickStart(kStart);
    platform.TypeAhead("n\r");

    EXPECT_EQ(ShowTitle(), Step::Instructions);

    // The window's zoom takes well under a tick, so the hold ends on the same tick in every mode.
    EXPECT_EQ(TickCount(), kStart + 61);
    // This counts keys still with the platform, not those in the key buffer. Zero means both were
    // handed over during the hold; the polls then find them in typing order, and the final empty
    // string shows that nothing else was added.
    EXPECT_EQ(platform.KeysLeft(), 0u);
    EXPECT_EQ(PollKey(), "n");
    EXPECT_EQ(PollKey(), HeadlessPlatform::Enter());
    EXPECT_EQ(PollKey(), "");
  }
}

TEST_F(TitleTest, AKeyPressedDuringTheHoldNeitherShortensItNorIsTaken) {
  AsStartUpLeavesIt(2);
  platform.now = TickStart(100);
  // Recording must be on before the call, so that the front frame is the first one the title
  // presents.
  platform.record_frames = true;
  platform.Press(HeadlessPlatform::Esc());

  ShowTitle();

  // 100 + 61 = 161, the same hold as without a key.
  EXPECT_EQ(TickCount(), 161);
  ASSERT_FALSE(platform.frames.empty());
  // The first frame already shows the complete picture, so the title does not appear piece by
  // piece.
  EXPECT_EQ(DumpRows(platform.frames.front(), 1, 25), kTextStyle);
  EXPECT_EQ(PollKey(), HeadlessPlatform::Esc());
}

}  // namespace
