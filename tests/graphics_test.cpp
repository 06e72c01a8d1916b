// Lines on the graphics surface: which pixels they set, clipping, colours, refused calls, and
// how text written over a line repaints its cells.
#include "console/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "console/power_on.h"
#include "console/screen.h"
#include "console/toolbox.h"
#include "tests/support/headless.h"

namespace {

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

// Scans the whole surface, not just the place where a line is expected, so comparing the result
// with an expected set also catches stray pixels of that colour.
PixelSet PixelsOfColour(int colour) {
  PixelSet lit;
  const ScreenState& screen = CurrentScreen();
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) {
      if (screen.Pixel(x, y) == colour) lit.insert({x, y});
    }
  }
  return lit;
}

// Both ends are included, and the fixed coordinate comes first here and in Column: Row(42, 312,
// 366) is y = 42, x from 312 to 366. A start beyond the end gives an empty set.
PixelSet Row(int y, int x_from, int x_to) {
  PixelSet pixels;
  for (int x = x_from; x <= x_to; ++x) pixels.insert({x, y});
  return pixels;
}

PixelSet Column(int x, int y_from, int y_to) {
  PixelSet pixels;
  for (int y = y_from; y <= y_to; ++y) pixels.insert({x, y});
  return pixels;
}

// googletest builds a new fixture for each test, so each has its own platform and begins in
// graphics mode.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachPlatform(platform_);
    SetScreenMode(ScreenMode::Graphics);
  }
  HeadlessPlatform platform_;
};

TEST_F(GraphicsTest, HorizontalAndVerticalLinesSetTheirPixelsBothEndsIncludedClipped) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    PixelSet expected;
  };
  const std::vector<Case> cases = {
      {"table rule left to right", 312, 42, 366, 42, Row(42, 312, 366)},
      {"table rule right to left", 366, 42, 312, 42, Row(42, 312, 366)},
      {"column rule downwards", 50, 62, 50, 230, Column(50, 62, 230)},
      {"column rule upwards", 50, 230, 50, 62, Column(50, 62, 230)},
      {"one pixel", 7, 9, 7, 9, {{7, 9}}},
      {"clipped on the right", 600, 10, 700, 10, Row(10, 600, 639)},
      {"clipped on the left", -5, 349, 3, 349, Row(349, 0, 3)},
      {"clipped at the bottom", 100, 340, 100, 400, Column(100, 340, 349)},
      {"wholly above the surface", -10, -1, 20, -1, {}},
      {"wholly right of the surface", 640, 0, 640, 349, {}},
      {"wholly off at the far ends of the range", -32768, 32767, 32767, 32767, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetScreenMode(ScreenMode::Text);
    SetScreenMode(ScreenMode::Graphics);  // a fresh, all-black surface
    DrawLine(c.x1, c.y1, c.x2, c.y2, 14);
    EXPECT_EQ(PixelsOfColour(14), c.expected);
    // Counts the pixels of any colour but 0. Together with the check above, this shows that the
    // line set nothing in a colour other than 14.
    const auto& pixels = CurrentScreen().pixels;
    EXPECT_EQ(std::size_t(std::count_if(pixels.begin(), pixels.end(), [](auto p) { return p; })),
              c.expected.size());
  }
}

TEST_F(GraphicsTest, TwoLinesOnePixelApartMakeARuleTwoPixelsThick) {
  DrawLine(50, 62, 50, 230);
  DrawLine(51, 62, 51, 230);
  DrawLine(20, 118, 100, 118);
  DrawLine(20, 119, 100, 119);
  // The sets overlap where the rules cross, at x 50-51 and y 118-119. merge leaves such duplicates
  // behind, so those four pixels count once.
  PixelSet expected = Column(50, 62, 230);
  expected.merge(Column(51, 62, 230));
  expected.merge(Row(118, 20, 100));
  expected.merge(Row(119, 20, 100));
  EXPECT_EQ(PixelsOfColour(15), expected);
}

TEST_F(GraphicsTest, SlopedLinesTakeOnePixelPerStepOfTheLongerAxisWhateverTheOrder) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  };
  // The last case has ties: from (0, 100) to (4, 102) the ideal y at x = 1 is 100.5, so 100 and
  // 101 are equally near. Either is accepted, but drawing the line backwards must choose the same
  // one.
  const std::vector<Case> cases = {
      {"exact diagonal", 0, 0, 9, 9},          {"shallow rising", 10, 25, 30, 20},
      {"shallow falling", 10, 20, 30, 25},     {"steep", 5, 5, 8, 20},
      {"steep leftwards", 300, 100, 290, 140}, {"a half on every other step", 0, 100, 4, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetScreenMode(ScreenMode::Text);
    SetScreenMode(ScreenMode::Graphics);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 9);
    const PixelSet forwards = PixelsOfColour(9);

    const int dx = std::abs(c.x2 - c.x1);
    const int dy = std::abs(c.y2 - c.y1);
    const bool steep = dy > dx;
    // Both ends count, so (10, 25) to (30, 20) takes max(20, 5) + 1 = 21 pixels.
    EXPECT_EQ(forwards.size(), std::size_t(std::max(dx, dy) + 1));
    EXPECT_TRUE(forwards.contains({c.x1, c.y1}));
    EXPECT_TRUE(forwards.contains({c.x2, c.y2}));
    // One pixel per step of the longer axis, never further than half a pixel from the ideal line.
    std::set<int> majors;
    for (auto [x, y] : forwards) {
      majors.insert(steep ? y : x);
      // `t` is the fraction of the longer axis covered so far, and it gives the exact position on
      // the shorter one. The divisor is not zero, as no case is a single point.
      const double t = steep ? double(y - c.y1) / (c.y2 - c.y1) : double(x - c.x1) / (c.x2 - c.x1);
      const double ideal_minor = steep ? c.x1 + t * (c.x2 - c.x1) : c.y1 + t * (c.y2 - c.y1);
      EXPECT_LE(std::abs((steep ? x : y) - ideal_minor), 0.5) << "at " << x << "," << y;
    }
    // As many different steps as pixels means that no step of the longer axis has two.
    EXPECT_EQ(majors.size(), forwards.size());

    SetScreenMode(ScreenMode::Text);
    SetScreenMode(ScreenMode::Graphics);
    DrawLine(c.x2, c.y2, c.x1, c.y1, 9);
    EXPECT_EQ(PixelsOfColour(9), forwards);
  }
}

TEST_F(GraphicsTest, SlopedLineClippedToTheSurfaceKeepsItsVisiblePart) {
  DrawLine(-100, -100, 700, 700, 4);  // the diagonal y = x
  PixelSet expected;
  // The surface is 350 pixels high and 640 wide, so the diagonal leaves it at the bottom, after
  // (349, 349). Clipping must not bend the line on the way.
  for (int x = 0; x < kHeightPx; ++x) expected.insert({x, x});
  EXPECT_EQ(PixelsOfColour(4), expected);
}

TEST_F(GraphicsTest, WithoutAColourTheCurrentForegroundIsUsed) {
  // Drawn before SetColours, this line takes the starting foreground, 15. The next takes 12, and
  // the third shows that a colour given in the call wins over the current one.
  DrawLine(0, 0, 3, 0);
  SetColours(12, 1);
  DrawLine(0, 1, 3, 1);
  DrawLine(0, 2, 3, 2, 5);
  EXPECT_EQ(PixelsOfColour(15), Row(0, 0, 3));
  EXPECT_EQ(PixelsOfColour(12), Row(1, 0, 3));
  EXPECT_EQ(PixelsOfColour(5), Row(2, 0, 3));
}

TEST_F(GraphicsTest, ALaterLineReplacesThePixelsUnderIt) {
  DrawLine(10, 10, 20, 10, 3);
  DrawLine(15, 5, 15, 15, 6);
  PixelSet expected = Row(10, 10, 20);
  // The crossing point belongs to the later line, so it is missing from colour 3 and present in
  // colour 6.
  expected.erase({15, 10});
  EXPECT_EQ(PixelsOfColour(3), expected);
  EXPECT_EQ(PixelsOfColour(6), Column(15, 5, 15));
}

TEST_F(GraphicsTest, IllegalCallsAreRefusedWithErrorFive) {
  struct Case {
    const char* name;
    bool text_screen;
    int x1, y1, x2, y2, colour;
  };
  // Each row breaks one rule. 32768 and -32769 lie one step outside the range whose ends, -32768
  // and 32767, the clipping test draws with.
  const std::vector<Case> cases = {
      {"on the text screen", true, 0, 0, 10, 0, -1},
      {"colour 16", false, 0, 0, 10, 0, 16},
      {"colour -2", false, 0, 0, 10, 0, -2},
      {"a point beyond the coordinate range", false, 0, 0, 32768, 0, -1},
      {"a point below the coordinate range", false, 0, -32769, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetScreenMode(c.text_screen ? ScreenMode::Text : ScreenMode::Graphics);
    // A copy, so that the state from before the call is still there to compare with after it.
    const ScreenState before = CurrentScreen();
    try {
      DrawLine(c.x1, c.y1, c.x2, c.y2, c.colour);
      // Reached only when DrawLine returns without throwing.
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, kIllegalFunctionCall);
    }
    EXPECT_EQ(CurrentScreen().pixels, before.pixels);
    EXPECT_EQ(CurrentScreen().cells, before.cells);
  }
}

// The pixels of one text cell, row by row.
std::vector<std::uint8_t> CellPixels(int row, int column) {
  // Colour numbers from left to right and top to bottom, 14 * 8 = 112 of them. Row 4, column 40
  // covers x 312-319 and y 42-55.
  std::vector<std::uint8_t> pixels;
  for (int y = (row - 1) * kCellHeightPx; y < row * kCellHeightPx; ++y) {
    for (int x = (column - 1) * kCellWidthPx; x < column * kCellWidthPx; ++x) {
      pixels.push_back(CurrentScreen().Pixel(x, y));
    }
  }
  return pixels;
}

TEST_F(GraphicsTest, TextWrittenOverALineRepaintsItsWholeCells) {
  // The cells as the text alone paints them.
  MoveCursor(4, 40);
  WriteText("AB");
  // The reference has to be taken before any line is drawn. The switch to text mode and back then
  // clears the surface for the real run.
  const auto a_alone = CellPixels(4, 40);
  const auto b_alone = CellPixels(4, 41);

  SetScreenMode(ScreenMode::Text);
  SetScreenMode(ScreenMode::Graphics);
  DrawLine(312, 42, 366, 42, 9);  // top pixel row of text row 4, columns 40-46
  DrawLine(320, 30, 320, 60, 9);  // through column 41 on rows 3-5
  MoveCursor(4, 40);
  // The two letters go through different calls, WriteText at the cursor and WriteAt at a given
  // place, and both must repaint the background of the cell as well as the glyph.
  WriteText("A");
  WriteAt(4, 41, "B", 15);

  EXPECT_EQ(CellPixels(4, 40), a_alone);
  EXPECT_EQ(CellPixels(4, 41), b_alone);
  // What is left of the lines: columns 40 and 41 end at x = 327, so the rule goes on from 328, and
  // the upright loses y 42-55, the height of text row 4.
  PixelSet expected = Row(42, 328, 366);
  expected.merge(Column(320, 30, 41));
  expected.merge(Column(320, 56, 60));
  EXPECT_EQ(PixelsOfColour(9), expected);
}

TEST_F(GraphicsTest, ALineDrawnOverTextCoversIt) {
  MoveCursor(4, 40);
  WriteText("A");
  DrawLine(312, 42, 366, 42, 9);
  // The whole width of the cell is checked, so glyph and background pixels alike must have given
  // way to the line.
  for (int x = 312; x <= 319; ++x) EXPECT_EQ(CurrentScreen().Pixel(x, 42), 9) << x;
}

}  // namespace
