// The window's frame made from known grids and surfaces: glyphs, cell colours, the palette, the
// graphics pixels and the cursor, checked without a display.
#include "platform/ega/ega_raster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Window colours are written 0xRRGGBB, in steps of a third: 0x55, 0xAA and 0xFF. They are what
// ColourValueRgb gives for the palette values 0, 1, 4, 7, 62 and 63.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kRed = 0xAA0000;
constexpr std::uint32_t kLightGrey = 0xAAAAAA;
constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The palette maps a colour number 0-15 to a colour value 0-63. Entry 6 holds 20, not 6, which
// makes it brown, and entries 8-15 hold 56-63. So colour 14 becomes value 62 and then 0xFFFF55.
// The cells and the mode are left for each test to set.
ScreenState DefaultScreen() {
  ScreenState screen;
  screen.palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  return screen;
}

// Rows and columns count from 1, as the cursor's do, while the cell array counts from 0. With 80
// columns, row 2, column 3 is index 80 + 2 = 82. Nothing checks the range, so callers must stay
// within the screen.
void Put(ScreenState& screen, int row, int column, std::uint8_t glyph, std::uint8_t attribute) {
  screen.cells[(row - 1) * kColumns + (column - 1)] = Cell{glyph, attribute};
}

// The pixels a rasteriser writes to, with readers that turn parts of them into text, so that a
// failed comparison prints as a picture. The span points into the vector, so the Frame has to
// outlive its use.
class Frame {
 public:
  // The fill matches none of the colours the tests look for, so a pixel that was not written shows
  // as '?' in a picture instead of passing for background.
  Frame() : pixels_(kFramePixels, 0xDEADBEEF) {}
  FrameSpan span() { return FrameSpan(pixels_.data(), kFramePixels); }
  std::uint32_t At(int x, int y) const { return pixels_[y * kWidthPx + x]; }

  // A block of pixels as text: '#' for `ink`, '.' for `paper`, '?' for anything else.
  std::string Picture(int x0, int y0, int width, int height, std::uint32_t ink,
                      std::uint32_t paper) const {
    std::string text;
    for (int y = y0; y < y0 + height; ++y) {
      for (int x = x0; x < x0 + width; ++x) {
        const std::uint32_t pixel = At(x, y);
        // Ink is compared before paper, so the two must differ for a picture to mean anything:
        // with equal colours every match would come out as '#'.
        text += pixel == ink ? '#' : pixel == paper ? '.' : '?';
      }
      text += '\n';
    }
    return text;
  }
  // Turns a cell counted from 1 into its 8 x 14 pixels: row 2, column 3 starts at x = 16, y = 14.
  std::string CellPicture(int row, int column, std::uint32_t ink, std::uint32_t paper) const {
    return Picture((column - 1) * 8, (row - 1) * 14, 8, 14, ink, paper);
  }

 private:
  std::vector<std::uint32_t> pixels_;
};

// A cell picture all of one kind of pixel.
std::string Solid(char pixel) {
  // Built in the form Picture returns, 14 lines of 8 characters each ended by a newline, so the
  // two strings can be compared directly.
  std::string picture;
  for (int y = 0; y < 14; ++y) picture += std::string(8, pixel) + "\n";
  return picture;
}

// Bits 0-2 add 0xAA to blue, green and red, and bits 3-5 add 0x55 to the same three. So 20 = 16 +
// 4 gives red 0xAA and green 0x55, or 0xAA5500, and 9 = 8 + 1 gives a full blue of 0xAA + 0x55 =
// 0xFF.
TEST(WindowColours, ColourValuesAddThirdsOfIntensity) {
  struct Row {
    std::uint8_t value;
    std::uint32_t rgb;
  } rows[] = {
      {0, 0x000000},  {1, 0x0000AA},  {2, 0x00AA00},  {4, 0xAA0000},  {7, 0xAAAAAA},
      {8, 0x000055},  {16, 0x005500}, {32, 0x550000}, {20, 0xAA5500}, {56, 0x555555},
      {57, 0x5555FF}, {60, 0xFF5555}, {62, 0xFFFF55}, {63, 0xFFFFFF}, {9, 0x0000FF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("colour value " + std::to_string(row.value));
    EXPECT_EQ(ColourValueRgb(row.value), row.rgb);
  }
}

TEST(EgaRaster, TextCellsShowTheirGlyphsInTheirAttributeColours) {
  ScreenState screen = DefaultScreen();
  for (Cell& cell : screen.cells) cell = Cell{' ', 0x07};
  Put(screen, 1, 1, 'A', 0x1F);  // bright white on blue
  // The high digit of an attribute is the background and the low digit the foreground. 0x4E is
  // background 4, value 4, red, and foreground 14, value 62, yellow.
  Put(screen, 2, 3, 219, 0x4E);  // full block, yellow on red
  // 0xCE is 0x4E with bit 7 set. The background must still be read as 4 and not as 12, and because
  // the glyph is a blank the whole cell shows that red.
  Put(screen, 2, 4, ' ', 0xCE);  // the blink bit changes nothing
  Frame frame;
  RasteriseFrame(screen, false, frame.span());

  EXPECT_EQ(frame.CellPicture(1, 1, kWhite, kBlue),
            "........\n"
            "........\n"
            "...#....\n"
            "..###...\n"
            ".##.##..\n"
            "##...##.\n"
            "##...##.\n"
            "#######.\n"
            "##...##.\n"
            "##...##.\n"
            "##...##.\n"
            "##...##.\n"
            "........\n"
            "........\n");
  EXPECT_EQ(frame.CellPicture(2, 3, kYellow, kRed), Solid('#'));
  EXPECT_EQ(frame.CellPicture(2, 4, kYellow, kRed), Solid('.'));
  // The last pixel of the frame, which shows that the raster reaches the bottom right corner.
  EXPECT_EQ(frame.At(639, 349), kBlack);  // a blank in light grey on black
  EXPECT_EQ(frame.CellPicture(25, 80, kLightGrey, kBlack).find('#'), std::string::npos);
}

TEST(EgaRaster, DoubleFrameLinesJoinTheirNeighbours) {
  ScreenState screen = DefaultScreen();
  for (Cell& cell : screen.cells) cell = Cell{' ', 0x1F};
  Put(screen, 1, 1, 201, 0x1F);  // ╔
  Put(screen, 1, 2, 205, 0x1F);  // ═
  Put(screen, 2, 1, 186, 0x1F);  // ║
  Frame frame;
  RasteriseFrame(screen, false, frame.span());
  // The picture starts at y = 4 and so holds the last ten pixel rows of text row 1 and the first
  // four of row 2. The joins to check are between x = 7 and 8 and between y = 13 and 14, where a
  // gap would show as dots.
  EXPECT_EQ(frame.Picture(0, 4, 16, 14, kWhite, kBlue),
            "................\n"
            "................\n"
            "..##############\n"
            "..##............\n"
            "..##.###########\n"
            "..##.##.........\n"
            "..##.##.........\n"
            "..##.##.........\n"
            "..##.##.........\n"
            "..##.##.........\n"
            "..##.##.........\n"
            "..##.##.........\n"
            "..##.##.........\n"
            "..##.##.........\n");
}

TEST(EgaRaster, ChangingPaletteEntryZeroRecoloursEveryPixelOfColourZero) {
  ScreenState screen = DefaultScreen();
  screen.mode = ScreenMode::Graphics;
  screen.pixels.fill(0);
  // Graphics pixels hold colour numbers, not RGB. 15 goes through palette entry 15, value 63, to
  // white.
  screen.pixels[100 * kWidthPx + 200] = 15;
  Frame frame;
  RasteriseFrame(screen, false, frame.span());
  EXPECT_EQ(frame.At(0, 0), kBlack);
  EXPECT_EQ(frame.At(639, 349), kBlack);

  // Only the palette changes and the pixels stay as they were. The same frame is drawn again, so
  // each black pixel left from the first pass has to be overwritten.
  screen.palette[0] = 1;
  RasteriseFrame(screen, false, frame.span());
  int blue = 0;
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) blue += frame.At(x, y) == kBlue;
  }
  // All 640 x 350 = 224000 pixels but the one of colour 15 turn blue, which leaves 223999.
  EXPECT_EQ(blue, kFramePixels - 1);
  EXPECT_EQ(frame.At(200, 100), kWhite);
}

TEST(EgaRaster, TextBackgroundsFollowThePaletteToo) {
  ScreenState screen = DefaultScreen();
  for (Cell& cell : screen.cells) cell = Cell{' ', 0x07};
  // Attribute 0x07 has background 0, which must be looked up in the palette like a foreground:
  // entry 0 now holds 4, so the blanks turn red.
  screen.palette[0] = 4;
  Frame frame;
  RasteriseFrame(screen, false, frame.span());
  EXPECT_EQ(frame.At(0, 0), kRed);
  EXPECT_EQ(frame.At(639, 349), kRed);
}

TEST(EgaRaster, GraphicsPixelsShowAsTheyAreThroughThePalette) {
  // The results table's doubled rule: two lines one pixel apart in colour 15 on the blue of
  // palette entry 0.
  ScreenState screen = DefaultScreen();
  screen.mode = ScreenMode::Graphics;
  screen.palette[0] = 1;
  // Both ends are included, so the rule is 540 pixels long, on pixel rows 118 and 119.
  for (int x = 50; x <= 589; ++x) {
    screen.pixels[118 * kWidthPx + x] = 15;
    screen.pixels[119 * kWidthPx + x] = 15;
  }
  screen.pixels[200 * kWidthPx + 300] = 6;
  Frame frame;
  RasteriseFrame(screen, false, frame.span());
  // Starting at x = 46, y = 116 leaves four columns and two rows of background before the rule's
  // left end at x = 50, so a shift by one pixel in either direction would show.
  EXPECT_EQ(frame.Picture(46, 116, 8, 6, kWhite, kBlue),
            "........\n"
            "........\n"
            "....####\n"
            "....####\n"
            "........\n"
            "........\n");
  // The right end: x = 586 to 589 are the last four pixels of the rule, and 590 and 591 are
  // background again.
  EXPECT_EQ(frame.Picture(586, 117, 6, 4, kWhite, kBlue),
            "......\n"
            "####..\n"
            "####..\n"
            "......\n");
  // Colour 6 is palette value 20, hence 0xAA5500.
  EXPECT_EQ(frame.At(300, 200), 0xAA5500u);  // brown
}

// One cursor state and the cell it should give. `visible` and `insert` are set on the screen,
// while `lit` is the blink phase handed to RasteriseFrame, so a cursor can be visible and still
// not drawn.
struct CursorCase {
  const char* name;
  bool visible;
  bool insert;
  bool lit;
  int column;
  const char* picture;  // the cell under the cursor, row 3
};

class WindowCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(WindowCursor, DrawsTheCursorOnlyWhenVisibleAndLit) {
  const CursorCase& c = GetParam();
  ScreenState screen = DefaultScreen();
  for (Cell& cell : screen.cells) cell = Cell{' ', 0x1E};  // yellow on blue
  screen.cursor_visible = c.visible;
  screen.cursor_insert = c.insert;
  screen.cursor_row = 3;
  screen.cursor_column = c.column;
  Frame frame;
  RasteriseFrame(screen, c.lit, frame.span());
  // Column 81 is the cursor waiting to wrap after column 80 was written. It has no cell of its
  // own, so the cell to look at is the one in column 80.
  const int shown_column = c.column > 80 ? 80 : c.column;
  EXPECT_EQ(frame.CellPicture(3, shown_column, kYellow, kBlue), c.picture);
}

// The three cells a blank can show, 14 pixel rows each: no cursor, the bottom two rows (12 and 13
// from 0), and the lower seven (7 to 13) for insert mode.
constexpr const char* kBlankCell =
    "........\n........\n........\n........\n........\n........\n........\n"
    "........\n........\n........\n........\n........\n........\n........\n";
constexpr const char* kUnderline =
    "........\n........\n........\n........\n........\n........\n........\n"
    "........\n........\n........\n........\n........\n########\n########\n";
constexpr const char* kHalfBlock =
    "........\n........\n........\n........\n........\n........\n........\n"
    "########\n########\n########\n########\n########\n########\n########\n";

// The name of each case becomes part of the test's name, so names have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCursor,
    ::testing::Values(CursorCase{"Underline", true, false, true, 5, kUnderline},
                      CursorCase{"DarkPhase", true, false, false, 5, kBlankCell},
                      CursorCase{"Hidden", false, false, true, 5, kBlankCell},
                      CursorCase{"InsertBlock", true, true, true, 5, kHalfBlock},
                      CursorCase{"PendingWrapShownInColumn80", true, false, true, 81, kUnderline}),
    [](const auto& info) { return std::string(info.param.name); });

// Repainting the one cell has to give the same pixels as drawing the whole frame in that phase.
// Whole frames in both phases serve as the reference, and the cells hold 'x' so that a glyph lost
// under the cursor would be noticed.
TEST(EgaRaster, ABlinkRepaintsOnlyTheCursorCell) {
  ScreenState screen = DefaultScreen();
  for (Cell& cell : screen.cells) cell = Cell{'x', 0x1E};
  screen.cursor_visible = true;
  screen.cursor_row = 25;
  screen.cursor_column = 80;
  Frame lit;
  RasteriseFrame(screen, true, lit.span());

  Frame frame;
  RasteriseFrame(screen, false, frame.span());
  const PixelRect rect = RasteriseCursorCell(screen, true, frame.span());
  // The last cell starts at (80 - 1) * 8 = 632 and (25 - 1) * 14 = 336.
  EXPECT_EQ(rect.x_px, 632);
  EXPECT_EQ(rect.y_px, 336);
  EXPECT_EQ(rect.width_px, 8);
  EXPECT_EQ(rect.height_px, 14);
  // The block takes in the cells at rows 24-25 and columns 79-80, so damage to the cursor cell's
  // neighbours would show as well.
  EXPECT_EQ(frame.Picture(624, 322, 16, 28, kYellow, kBlue),
            lit.Picture(624, 322, 16, 28, kYellow, kBlue));

  // The way back to dark: the cursor's rows must be painted over with what lies under them.
  RasteriseCursorCell(screen, false, frame.span());
  Frame dark;
  RasteriseFrame(screen, false, dark.span());
  EXPECT_EQ(frame.CellPicture(25, 80, kYellow, kBlue), dark.CellPicture(25, 80, kYellow, kBlue));
}

TEST(EgaRaster, TheCursorOnTheGraphicsSurfaceRepaintsItsCellFromThePixels) {
  ScreenState screen = DefaultScreen();
  screen.mode = ScreenMode::Graphics;
  screen.palette[0] = 1;
  for (Cell& cell : screen.cells) cell = Cell{' ', 0x0F};
  // The text cell here holds a blank, so the '#' expected in the corner can only come from the
  // graphics pixels.
  screen.pixels[14 * kWidthPx + 8] = 15;  // top left pixel of the cell at row 2, column 2
  screen.cursor_visible = true;
  screen.cursor_row = 2;
  screen.cursor_column = 2;
  Frame frame;
  // The frame was not drawn before, so what the picture shows was written by this call alone.
  RasteriseCursorCell(screen, true, frame.span());
  EXPECT_EQ(frame.CellPicture(2, 2, kWhite, kBlue),
            "#.......\n........\n........\n........\n........\n........\n........\n"
            "........\n........\n........\n........\n........\n########\n########\n");
}

TEST(WindowBlink, PhasesAlternateFromTheOriginLitFirst) {
  using std::chrono::milliseconds;
  const TimePoint origin = std::chrono::seconds(50);
  // A phase lasts 266 ms, and a boundary belongs to the phase it starts: at 265 the cursor is lit,
  // at 266 it is dark and the next change is at 532. NextBlink is therefore later than `now` in
  // each row. A time before the origin, -10, counts as the first lit phase.
  struct Row {
    int after_ms;
    bool lit;
    int next_ms;
  } rows[] = {{0, true, 266},    {265, true, 266}, {266, false, 532},
              {531, false, 532}, {532, true, 798}, {-10, true, 266}};
  for (const Row& row : rows) {
    SCOPED_TRACE("after " + std::to_string(row.after_ms) + " ms");
    const TimePoint now = origin + milliseconds(row.after_ms);
    EXPECT_EQ(CursorLit(origin, now), row.lit);
    EXPECT_EQ(NextBlink(origin, now), origin + milliseconds(row.next_ms));
  }
}

}  // namespace

namespace {

TEST(WindowLayout, ThePictureIsFourByThreeCentredAndAsLargeAsFits) {
  // The largest 4:3 area, with the spare pixels halved between the sides. For 1920 x 1080 the
  // width is 1080 * 4 / 3 = 1440, leaving 480, or 240 on the left. For 641 x 481 the height 480.75
  // is cut to 480, and half of the one spare row rounds down to 0.
  struct Row {
    int width, height;
    PixelRect picture;
  } rows[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {800, 800, {0, 100, 800, 600}},      // bars above and below
      {641, 481, {0, 0, 641, 480}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    const PictureLayout layout = LayOutPicture(row.width, row.height);
    EXPECT_EQ(layout.picture.x_px, row.picture.x_px);
    EXPECT_EQ(layout.picture.y_px, row.picture.y_px);
    EXPECT_EQ(layout.picture.width_px, row.picture.width_px);
    EXPECT_EQ(layout.picture.height_px, row.picture.height_px);
    // Every frame column and row shows, the first and the last included.
    EXPECT_EQ(layout.source_x.front(), 0);
    EXPECT_EQ(layout.source_x.back(), kWidthPx - 1);
    EXPECT_EQ(layout.source_y.front(), 0);
    EXPECT_EQ(layout.source_y.back(), kHeightPx - 1);
  }
}

TEST(WindowLayout, EgaRowsAreStretchedToFourThirdsAndPixelsStaySharp) {
  const PictureLayout layout = LayOutPicture(1280, 960);
  // Twice as wide: each frame column covers exactly two window columns.
  for (int x = 0; x < 1280; ++x) ASSERT_EQ(layout.source_x[x], x / 2) << x;
  // 350 rows on 960: each frame row covers two or three window rows.
  std::vector<int> rows_per_source(kHeightPx);
  // Counts how many window rows take each frame row. 960 / 350 is about 2.74, so 260 frame rows
  // get three window rows and 90 get two.
  for (int source : layout.source_y) ++rows_per_source[source];
  for (int y = 0; y < kHeightPx; ++y) {
    ASSERT_TRUE(rows_per_source[y] == 2 || rows_per_source[y] == 3) << y;
  }
}

TEST(WindowLayout, ScalingAnAreaWritesOnlyTheWindowPixelsShowingIt) {
  // Three colours tell the outcomes apart: 0xABCDEF is the cell, 0x111111 would be frame pixels
  // from outside the area, and 0 is a window pixel left alone.
  std::vector<std::uint32_t> frame(kFramePixels, 0x111111);
  // The cell at row 2, column 3 in a colour of its own.
  for (int y = 14; y < 28; ++y) {
    for (int x = 16; x < 24; ++x) frame[y * kWidthPx + x] = 0xABCDEF;
  }
  const PictureLayout layout = LayOutPicture(1920, 1080);  // 1440 x 1080 at x 240
  std::vector<std::uint32_t> window(1920 * 1080, 0);
  const PixelRect drawn =
      ScaleArea(std::span<const std::uint32_t, kFramePixels>(frame.data(), kFramePixels),
                {16, 14, 8, 14}, layout, window.data(), 1920);
  // 1440 / 640 = 2.25 window columns and 1080 / 350 = 3.09 window rows a frame pixel, taken
  // where the window pixel centres fall.
  EXPECT_EQ(drawn.x_px, 240 + 36);
  EXPECT_EQ(drawn.width_px, 18);
  EXPECT_EQ(drawn.y_px, 43);
  EXPECT_EQ(drawn.height_px, 43);
  int written = 0;
  for (int y = 0; y < 1080; ++y) {
    for (int x = 0; x < 1920; ++x) {
      const std::uint32_t pixel = window[y * 1920 + x];
      const bool inside = x >= drawn.x_px && x < drawn.x_px + drawn.width_px && y >= drawn.y_px &&
                          y < drawn.y_px + drawn.height_px;
      ASSERT_EQ(pixel, inside ? 0xABCDEFu : 0u) << x << "," << y;
      written += inside;
    }
  }
  // The loop counts only pixels inside the window, so the total of 774 also shows that the
  // returned rectangle does not reach past its edges.
  EXPECT_EQ(written, 18 * 43);
}

}  // namespace
