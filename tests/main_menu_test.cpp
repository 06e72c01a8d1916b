// The main menu: the light bar of the EGA style, the digit menu of the text styles, the
// dispatch, the colours at hand-over and the window store over a long run.
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/power_on.h"
#include "console/toolbox.h"
#include "program/program_state.h"
#include "screens/title.h"
#include "tests/support/console_fixture.h"

namespace {

using KeyList = std::vector<std::string>;
const std::string kUp = HeadlessPlatform::Up();
const std::string kDown = HeadlessPlatform::Down();
const std::string kEnter = HeadlessPlatform::Enter();
const std::string kEsc = HeadlessPlatform::Esc();

class MainMenuTest : public ConsoleTest {
 protected:
  // ResetProgramState runs before the assignments, so the labels and Operation set here are what a
  // test sees. MenuSelection is not set: tests that press Enter at once rely on the reset leaving
  // it on entry 1.
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetProgramState();
    // Element 0 is an unused empty text, so an entry number from 1 to 6 is also its index, and the
    // same numbers serve for MenuSelection, Operation and the digit keys.
    MenuLabels = {"",         "Addition",     "Subtraction", "Multiplication",
                  "Division", "Toggle Sound", "End Program"};
    Operation = 0;
    FreshConsole();
  }

  // A console at power-on with an empty window store, for each case of a table.
  void FreshConsole() {
    // Assigning a new platform drops keys, frames and counts left by an earlier case. The
    // recording flag has to be set after this, since the assignment would overwrite it.
    platform = HeadlessPlatform();
    platform.record_frames = true;
    AttachPlatform(platform);
    // The window store lives outside the platform, so replacing the platform does not empty it.
    ResetWindowStack();
  }

  // The text screen as the title screen hands it on in the EGA style.
  void AsTheEgaStyleLeavesIt() {
    // Mode 3 selects the light bar; modes 1 and 2 give the digit menu.
    DisplayMode = 3;
    SetColours(15, 0);
    ClearScreen();
  }

  void Script(const KeyList& keys) {
    // The keys are all queued before the menu runs, so a list has to hold a key that ends the
    // menu, or ShowMainMenu would be left waiting.
    for (const std::string& key : keys) platform.Press(key);
  }

  // The menu as the pupil last saw it before the key that chose.
  const ScreenState& LastShown() const { return platform.frames.back(); }
};

// All 25 rows as text. The backdrop covers rows 1 to 23, and rows 24 and 25 are blank, which the
// dump gives as empty lines. The shadow has no glyph of its own: it shows as blanks to the left of
// and below each window.
const char kLightBarMenu[] =
    R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔════════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║   >>>>  Pila Trevok  <<<<  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ╚════════════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓                              ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔═══════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║    Addition           ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║    Subtraction        ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║    Multiplication     ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║    Division           ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║    Toggle Sound       ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║    End Program        ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ╚═══════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓                         ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓


)";

// Rows 3-16: the arrow heads 5 4 3 11 around the name in 13, the black shadows on the left and
// below, the bar (1 on 7) on Addition and the other labels in 7 on 1.
const char kLightBarForeground[] =
    R"(FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFF7F555543BBBDDDDDDDDDDDDDB345FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFF7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFF777777777777777777777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7FFFFF11111111FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7FFFFF77777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7FFFFF77777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7FFFFF77777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7FFFFF777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7FFFFF77777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFF7777777777777777777777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
)";
// One hexadecimal digit per cell, for the same rows as the foreground map. In row 9 the eight 7s
// are columns 32 to 39, the length of "Addition"; in the rows below, the 1s are as long as the
// label they lie under.
const char kLightBarBackground[] =
    R"(11111111111111111111111000000000000000000000000000000111111111111111111111111111
11111111111111111111110011111111111111111111111111000111111111111111111111111111
11111111111111111111110000000000000000000000000000000111111111111111111111111111
11111111111111111111110000000000000000000000000000001111111111111111111111111111
11111111111111111111111111111111111111111111111111111111111111111111111111111111
11111111111111111111111111000000000000000000000000011111111111111111111111111111
11111111111111111111111110000007777777700000000000011111111111111111111111111111
11111111111111111111111110000001111111111100000000011111111111111111111111111111
11111111111111111111111110000001111111111111100000011111111111111111111111111111
11111111111111111111111110000001111111100000000000011111111111111111111111111111
11111111111111111111111110000001111111111110000000011111111111111111111111111111
11111111111111111111111110000001111111111100000000011111111111111111111111111111
11111111111111111111111110000000000000000000000000011111111111111111111111111111
11111111111111111111111110000000000000000000000000111111111111111111111111111111
)";

TEST_F(MainMenuTest, LightBarMenuDrawsTwoWindowsOnTheShadedBackdrop) {
  AsTheEgaStyleLeavesIt();
  Script({kEnter});

  // Enter without a move takes entry 1, which is a drill. The menu erases its windows on return,
  // so the checks below look at the last recorded frame and not at the current screen.
  EXPECT_EQ(ShowMainMenu(), Step::Drill);

  ASSERT_FALSE(platform.frames.empty());
  EXPECT_EQ(DumpRows(LastShown(), 1, 25), kLightBarMenu);
  EXPECT_EQ(MapRows(DumpForeground(LastShown()), 3, 16), kLightBarForeground);
  EXPECT_EQ(MapRows(DumpBackground(LastShown()), 3, 16), kLightBarBackground);
  // The rows above and below the range of the two maps must be plain 15 on 1 over the full width.
  // Rows 24 and 25 are among them, although they hold no backdrop glyphs.
  for (int row : {1, 2, 17, 18, 19, 20, 21, 22, 23, 24, 25}) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(MapRows(DumpForeground(LastShown()), row, row), std::string(80, 'F') + "\n");
    EXPECT_EQ(MapRows(DumpBackground(LastShown()), row, row), std::string(80, '1') + "\n");
  }
}

TEST_F(MainMenuTest, LightBarMovesWrapsAndDispatchesWhatEnterChooses) {
  // The bar starts on entry start and the keys are pressed in order. The entry where it must end
  // and the step returned for it are given separately, because several entries lead to the same
  // step.
  struct Case {
    const char* name;
    float start;
    KeyList keys;
    int chosen;
    Step next;
  };
  // The list is a ring: Up from 1 gives 6 and Down from 6 gives 1. The plain letters "H" and "P"
  // are in the last case because the arrow keys are the same letters after a zero byte. Digits do
  // not choose anything in this style.
  const Case kCases[] = {
      {"Enter on Addition", 1, {kEnter}, 1, Step::Drill},
      {"Down to Subtraction", 1, {kDown, kEnter}, 2, Step::Drill},
      {"Down twice to Multiplication", 1, {kDown, kDown, kEnter}, 3, Step::Drill},
      {"Down three times to Division", 1, {kDown, kDown, kDown, kEnter}, 4, Step::Drill},
      {"Down four times to Toggle Sound",
       1,
       {kDown, kDown, kDown, kDown, kEnter},
       5,
       Step::SoundToggle},
      {"Down five times to End Program",
       1,
       {kDown, kDown, kDown, kDown, kDown, kEnter},
       6,
       Step::Results},
      {"Up from Addition wraps to End Program", 1, {kUp, kEnter}, 6, Step::Results},
      {"Down from End Program wraps to Addition", 6, {kDown, kEnter}, 1, Step::Drill},
      {"Up from Toggle Sound to Division", 5, {kUp, kEnter}, 4, Step::Drill},
      {"Down then Up comes back", 2, {kDown, kUp, kEnter}, 2, Step::Drill},
      {"other keys only redraw",
       3,
       {"a", "H", "P", "h", "p", "5", "0", kEsc, " ", HeadlessPlatform::Left(), kEnter},
       3,
       Step::Drill},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FreshConsole();
    AsTheEgaStyleLeavesIt();
    MenuSelection = c.start;
    // Cleared for each case, so that a drill number left by the case before cannot pass for the
    // result of this one.
    Operation = 0;
    Script(c.keys);

    EXPECT_EQ(ShowMainMenu(), c.next);

    EXPECT_EQ(MenuSelection, c.chosen);
    // Only entries 1 to 4 are drills and set Operation. Toggle Sound and End Program leave it at
    // the 0 set above.
    EXPECT_EQ(Operation, c.chosen <= 4 ? c.chosen : 0);
    // Nothing is left over, so the menu read the whole list and returned on the final Enter and
    // not earlier.
    EXPECT_EQ(platform.KeysLeft(), 0u);
    // The last entry drawn is End Program, in the bar's colours only when it was chosen.
    EXPECT_EQ(CurrentAttribute(), c.chosen == 6 ? 0x71 : 0x17);
    // The bar covers the chosen label's own characters and nothing more.
    for (int entry = 1; entry <= 6; ++entry) {
      SCOPED_TRACE(MenuLabels[entry]);
      // Entry 1 is on row 9 and entry 6 on row 14, with the labels starting in column 32.
      const int row = 8 + entry;
      const int length = static_cast<int>(MenuLabels[entry].size());
      // 0x71 is colour 1 on 7, the bar, and 0x17 is the reverse, 7 on 1. The cells on both sides
      // of a label keep the window's own 0x0F, so a bar drawn one cell too wide would be caught.
      const std::uint8_t colours = entry == c.chosen ? 0x71 : 0x17;
      EXPECT_EQ(LastShown().At(row, 31).attribute, 0x0F);
      for (int column = 32; column < 32 + length; ++column) {
        EXPECT_EQ(LastShown().At(row, column).attribute, colours) << "column " << column;
      }
      EXPECT_EQ(LastShown().At(row, 32 + length).attribute, 0x0F);
    }
  }
}

TEST_F(MainMenuTest, TheBarComesBackOnTheEntryChosenLast) {
  AsTheEgaStyleLeavesIt();
  // From Addition three Downs lead to Division, entry 4. The second visit below presses Enter
  // alone, so it can only find Division again through the selection that was kept.
  Script({kDown, kDown, kDown, kEnter});
  ASSERT_EQ(ShowMainMenu(), Step::Drill);
  ASSERT_EQ(Operation, 4);

  // After the Division drill the pupil practises again.
  ClearScreen();
  // Set back to 0 so that the 4 expected below has to come from the second visit.
  Operation = 0;
  // Without this the frames of the first visit would be counted too. A visit that chooses at once
  // draws the menu a single time.
  platform.frames.clear();
  Script({kEnter});
  EXPECT_EQ(ShowMainMenu(), Step::Drill);

  EXPECT_EQ(Operation, 4);
  ASSERT_EQ(platform.frames.size(), 1u);
  // Division is on row 8 + 4 = 12, and its 8 characters take columns 32 to 39, so column 40 is the
  // first cell past the bar.
  EXPECT_EQ(LastShown().At(12, 32).attribute, 0x71);  // Division, 8 characters
  EXPECT_EQ(LastShown().At(12, 39).attribute, 0x71);
  EXPECT_EQ(LastShown().At(12, 40).attribute, 0x0F);
  EXPECT_EQ(LastShown().At(9, 32).attribute, 0x17);
}

// Glyph codes at a cell, so that frame checks need no Unicode.
std::uint8_t GlyphAt(const ScreenState& screen, int row, int column) {
  return screen.At(row, column).glyph;
}

TEST_F(MainMenuTest, FiftyVisitsInARowAllShowTheMenusFrames) {
  DisplayMode = 3;
  SetScreenMode(ScreenMode::Graphics);
  SetColours(15, 1);
  ShowTitle();  // its window stays in the store for the whole run
  // Taken while the title's window is open. This is the level the store has to return to after
  // each visit.
  const int title_bytes = WindowStackBytesUsed();

  for (int visit = 1; visit <= 50; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    // Emptied for each visit, so that the last frame cannot be one from the visit before.
    platform.frames.clear();
    ClearScreen();
    // The selection carries over, so one Down per visit walks through the entries in turn, 2, 3,
    // 4, 5, 6, 1 and so on, and visits that end in a drill, the sound switch and the end are all
    // among the fifty.
    Script({kDown, kEnter});

    ShowMainMenu();

    ASSERT_FALSE(platform.frames.empty());
    const ScreenState& shown = LastShown();
    // Glyphs 201 and 188 are the top left and bottom right corners of the double frame in code
    // page 437. Seeing both shows that the window was really opened and not left out for lack of
    // room.
    EXPECT_EQ(GlyphAt(shown, 3, 24), 201);  // title window: top left, and its shadow
    EXPECT_EQ(GlyphAt(shown, 5, 53), 188);
    EXPECT_EQ(shown.At(6, 23).attribute, 0x07);
    EXPECT_EQ(GlyphAt(shown, 8, 27), 201);  // entry window
    EXPECT_EQ(GlyphAt(shown, 15, 51), 188);
    EXPECT_EQ(shown.At(16, 26).attribute, 0x07);
    // If a visit left even a few bytes behind, they would add up over the run until the windows no
    // longer fitted and their frames disappeared.
    EXPECT_EQ(WindowStackBytesUsed(), title_bytes);
    // The one window still open is the title's; the menu has closed its own two.
    EXPECT_EQ(OpenWindowCount(), 1);
  }
}

// Fills the window store with small unshadowed windows until it holds at least `bytes`.
void FillWindowStore(int bytes) {
  while (WindowStackBytesUsed() < bytes) {
    // When the store has no room, OpenWindow leaves the count as it was. Without this check the
    // loop would never end for a target that whole windows cannot reach exactly.
    const int before = OpenWindowCount();
    // Small windows keep the overshoot small, so the room left over stays close to what the caller
    // asked for.
    OpenWindow({.top = 1, .left = 2, .height = 3, .width = 3},
               {.attribute = 7, .style = 0, .shadow = kNoShadow, .explode = kDrawAtOnce});
    if (OpenWindowCount() == before) break;
  }
}

TEST_F(MainMenuTest, AFullStoreDrawsNoFrameAndTheMenuClosesOnlyWhatItOpened) {
  // The two flags say which of the menu's windows still gets its frame with the store filled up to
  // fill_to.
  struct Case {
    const char* name;
    int fill_to;
    bool title_window, entry_window;
  };
  // In the second case at most 600 bytes are free. The title window takes 254 of them, which
  // leaves at most 346, too little for 474.
  const Case kCases[] = {
      {"room for neither window", kWindowStackBytes, false, false},
      // 254 bytes for the title window fit, the 474 of the entry window then do not.
      {"room for the title window only", kWindowStackBytes - 600, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FreshConsole();
    FillWindowStore(c.fill_to);
    // Levels with the filler windows open. A menu that closed two windows regardless of how many
    // it had opened would take some of these with it and end below both numbers.
    const int bytes = WindowStackBytesUsed();
    const int windows = OpenWindowCount();
    // Done after filling, because the filler windows were drawn on the screen too and clearing
    // removes them from the picture that is checked.
    AsTheEgaStyleLeavesIt();
    Script({kEnter});

    EXPECT_EQ(ShowMainMenu(), Step::Drill);

    ASSERT_FALSE(platform.frames.empty());
    // Glyph 178 is the dark shade of the backdrop, which shows through where the corner of the
    // frame would have been.
    EXPECT_EQ(GlyphAt(LastShown(), 3, 24), c.title_window ? 201 : 178);
    EXPECT_EQ(GlyphAt(LastShown(), 8, 27), c.entry_window ? 201 : 178);
    EXPECT_EQ(LastShown().At(9, 32).attribute, 0x71);  // the entries are drawn all the same
    EXPECT_EQ(WindowStackBytesUsed(), bytes);
    EXPECT_EQ(OpenWindowCount(), windows);
  }
}

// Unlike in the light bar menu, the shadow falls to the right and below, and it is made of light
// shade glyphs. It can therefore be seen without a colour of its own, which a menu in a single
// attribute needs.
const char kDigitMenu[] =
    R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔══════════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║    >>>> Pila Trevok <<<<     ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚══════════════════════════════╝░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔═══════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <1> Addition         ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <2> Subtraction      ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <3> Multiplication   ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <4> Division         ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <5> Toggle Sound     ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  <6> End Program      ║░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚═══════════════════════╝░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓░░░░░░░░░░░░░░░░░░░░░░░░░░▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓


)";

TEST_F(MainMenuTest, DigitMenuIsDrawnInTheColoursInForce) {
  struct Case {
    const char* name;
    int display_mode, foreground, background;
  };
  // The pairs differ in foreground and background, so a menu that set fixed colours of its own
  // would fail at least one of them.
  const Case kCases[] = {
      {"monochrome", 1, 7, 0},
      {"colour after the instructions", 2, 13, 1},
      {"colour after a drill", 2, 3, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FreshConsole();
    DisplayMode = c.display_mode;
    SetColours(c.foreground, c.background);
    Script({"1"});

    ShowMainMenu();

    ASSERT_FALSE(platform.frames.empty());
    EXPECT_EQ(DumpRows(LastShown(), 1, 25), kDigitMenu);
    // Indexing the literal turns a colour number into the digit used by the dumps, for example 13
    // into "D".
    const char fg = "0123456789ABCDEF"[c.foreground];
    const char bg = "0123456789ABCDEF"[c.background];
    // All 25 rows have one foreground and one background, window frames and shadows included.
    EXPECT_EQ(DumpForeground(LastShown()), Repeat(std::string(80, fg) + "\n", 25));
    EXPECT_EQ(DumpBackground(LastShown()), Repeat(std::string(80, bg) + "\n", 25));
    EXPECT_EQ(ForegroundColour(), c.foreground);
    // The upper four bits of the attribute are the background. Together with the line above this
    // shows that the menu hands the colours on as it found them.
    EXPECT_EQ(CurrentAttribute() >> 4, c.background);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

TEST_F(MainMenuTest, DigitMenuDispatchesADigitAtOnce) {
  struct Case {
    const char* key;
    Step next;
    int operation;
  };
  const Case kCases[] = {
      {"1", Step::Drill, 1}, {"2", Step::Drill, 2},       {"3", Step::Drill, 3},
      {"4", Step::Drill, 4}, {"5", Step::SoundToggle, 0}, {"6", Step::Results, 0},
  };
  // Both text modes share one menu, so each digit has to give the same result in either of them.
  for (int display_mode : {1, 2}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE("display mode " + std::to_string(display_mode) + ", key " + c.key);
      FreshConsole();
      DisplayMode = display_mode;
      // A value that most of the digits would change if they were stored as a selection; the check
      // at the end expects it untouched.
      MenuSelection = 3;
      Operation = 0;
      // The key after the digit is left for the next screen: no Enter is needed.
      Script({c.key, kEnter});

      EXPECT_EQ(ShowMainMenu(), c.next);

      EXPECT_EQ(Operation, c.operation);
      // The one key left is the Enter queued after the digit, so the menu returned as soon as it
      // had read the digit.
      EXPECT_EQ(platform.KeysLeft(), 1u);
      EXPECT_EQ(MenuSelection, 3);  // only the light bar keeps a selection
    }
  }
}

TEST_F(MainMenuTest, DigitMenuPassesOverOtherKeysWithoutRedrawing) {
  DisplayMode = 2;
  // "0", "7" and "9" are digits outside 1 to 6, and Enter and the arrows have no meaning here
  // although they drive the light bar. The final "4" is the first key that counts.
  Script({"a", "0", "7", "9", kEnter, kEsc, " ", kUp, kDown, "-", "4"});
  // Read just before the call, so the difference below counts what the menu itself presents.
  const int presented_before = platform.presented;

  EXPECT_EQ(ShowMainMenu(), Step::Drill);

  EXPECT_EQ(Operation, 4);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  // The menu is presented once, and the ten keys passed over add nothing. The light bar menu, in
  // contrast, redraws after a key it does not know.
  EXPECT_EQ(platform.presented - presented_before, 1);
  EXPECT_EQ(DumpRows(LastShown(), 1, 25), kDigitMenu);
}

}  // namespace
