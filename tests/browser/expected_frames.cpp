// Writes the frames the page must show for the title, the main menu, the results table and the
// screen the run ends on, made by the window's rasteriser from a headless run of the browser
// test's pupil: 640 x 350 pixels of R, G, B, A bytes, with the cursor unlit (NAME.rgba) and lit
// (NAME-lit.rgba).
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/host.h"
#include "flow/run.h"
#include "platform/ega/ega_raster.h"
#include "tests/support/headless.h"

namespace {

// A settled screen: the program waits long enough on it for a pupil to read it.
constexpr TimePoint kSettledWait = std::chrono::milliseconds(500);

class Pupil final : public HeadlessPlatform {
 public:
  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override {
    if (deadline == kForever || deadline - now >= kSettledWait) Settled(screen);
    HeadlessPlatform::Wait(screen, deadline, keys);
  }

  std::map<std::string, ScreenState> screens;

 private:
  void Keep(const std::string& name, const ScreenState& screen) {
    if (!screens.contains(name)) screens.emplace(name, screen);
  }

  void Settled(const ScreenState& screen) {
    const std::string text = DumpText(screen);
    const auto has = [&](const char* part) { return text.find(part) != std::string::npos; };
    if (has("Dovrin-Sute")) Keep("title", screen);
    if (has("Toggle Sound")) Keep("menu", screen);
    if (has("RESULTS")) Keep("results", screen);
    if (KeysLeft() > 0) return;
    // The browser test's pupil: instructions, Addition, one problem answered wrong, then right,
    // the results and the end.
    if (has("RESULTS")) {
      Press(Enter());
    } else if (has("want to quit")) {
      Type("y");
    } else if (has("INSTRUCTIONS [Y/N]")) {
      TypeLine("");
    } else if (has("PRESS THE ENTER KEY")) {
      Press(Enter());
    } else if (has("Toggle Sound")) {
      Press(Enter());
    } else if (has("HOW MANY PROBLEMS")) {
      TypeLine("1");
    } else if (has("PRACTICE AGAIN")) {
      TypeLine("n");
    } else if (has("What is") && !answered_wrong_) {
      TypeLine("0");
      answered_wrong_ = true;
    } else if (has("What is")) {
      const int sum = Operand(screen, 10) + Operand(screen, 11);
      std::string digits = std::to_string(sum);
      Type(std::string(digits.rbegin(), digits.rend()));
      if (digits.size() < 3) Press(Enter());
    }
  }

  // The number ending at column 44 of a row of the problem.
  static int Operand(const ScreenState& screen, int row) {
    int value = 0, scale = 1;
    for (int column = 44; column > 30; --column) {
      const int glyph = screen.At(row, column).glyph;
      if (glyph < '0' || glyph > '9') break;
      value += (glyph - '0') * scale;
      scale *= 10;
    }
    return value;
  }

  bool answered_wrong_ = false;
};

bool WriteFrame(const std::string& path, const ScreenState& screen, bool lit) {
  std::vector<std::uint32_t> frame(kFramePixels);
  RasteriseFrame(screen, lit, FrameSpan(frame.data(), kFramePixels));
  std::string bytes;
  bytes.reserve(frame.size() * 4);
  for (std::uint32_t rgb : frame) {
    bytes += char((rgb >> 16) & 0xFF);
    bytes += char((rgb >> 8) & 0xFF);
    bytes += char(rgb & 0xFF);
    bytes += char(0xFF);
  }
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  Pupil pupil;
  pupil.adapter = {.ega_active = true, .ega_switch_setting = 9};
  RunProgram(pupil);
  pupil.screens.emplace("end", CurrentScreen());
  for (const char* name : {"title", "menu", "results", "end"}) {
    const auto found = pupil.screens.find(name);
    if (found == pupil.screens.end()) {
      std::fprintf(stderr, "the run never showed the %s\n", name);
      return 1;
    }
    if (!WriteFrame(dir + "/" + name + ".rgba", found->second, false) ||
        !WriteFrame(dir + "/" + name + "-lit.rgba", found->second, true)) {
      std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
