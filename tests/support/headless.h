// A platform for tests: a virtual clock that jumps to each deadline, a wall clock the test sets,
// keys scripted by the test, tones recorded with their times.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "console/platform.h"

// Thrown when the program waits for a key that the script does not have: a test that would
// otherwise hang fails instead.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waits for a key the script does not have") {}
};

struct ToneRecord {
  int freq_hz = 0;
  int periods = 0;
  TimePoint queued_at{};
  TimePoint start{};  // back to back: the later of queued_at and the previous tone's end
  TimePoint end{};
};

class HeadlessPlatform : public Platform {
 public:
  // Named keys for scripts.
  static std::string Enter() { return CharacterKey(kEnterCode); }
  static std::string Esc() { return CharacterKey(kEscCode); }
  static std::string Backspace() { return CharacterKey(kBackspaceCode); }
  static std::string Tab() { return CharacterKey(kTabCode); }
  static std::string Extended(std::uint8_t scan) { return ExtendedKey(scan); }
  static std::string Up() { return Extended(kUpScan); }
  static std::string Down() { return Extended(kDownScan); }
  static std::string Left() { return Extended(kLeftScan); }
  static std::string Right() { return Extended(kRightScan); }
  static std::string Home() { return Extended(kHomeScan); }
  static std::string End() { return Extended(kEndScan); }
  static std::string Ins() { return Extended(kInsScan); }
  static std::string Del() { return Extended(kDelScan); }
  static std::string CtrlLeft() { return Extended(kCtrlLeftScan); }
  static std::string CtrlRight() { return Extended(kCtrlRightScan); }
  static std::string CtrlEnd() { return Extended(kCtrlEndScan); }
  static std::string F1() { return Extended(kF1Scan); }
  static std::string CtrlC() { return CharacterKey(kCtrlCCode); }

  // Keys the pupil types, one after another: each is delivered when the program waits for a key
  // (or polls) with an empty key buffer, so the pupil answers what the screen asks.
  void Type(const std::string& text);  // every character is one key
  void Press(const std::string& key);  // one key (named keys above)
  void TypeLine(const std::string& text) {
    Type(text);
    Press(Enter());
  }
  // Keys typed ahead: all offered at the next wait, whatever the buffer holds; what the buffer
  // cannot take is dropped with a beep.
  void TypeAhead(const std::string& text);
  std::size_t KeysLeft() const { return script_.size(); }

  VideoAdapter adapter{};
  WallTime wall{};
  TimePoint now{TimePoint(std::chrono::seconds(1000))};
  std::vector<ToneRecord> tones;
  int beeps = 0;
  int silences = 0;
  int restores = 0;
  int waits = 0;
  int presented = 0;  // waits that found the screen changed
  // Screens as they were presented, kept only while recording is on.
  bool record_frames = false;
  std::vector<ScreenState> frames;
  // Called with each screen as it is presented.
  std::function<void(const ScreenState&)> on_present;

  VideoAdapter Adapter() override { return adapter; }
  TimePoint Now() override { return now; }
  WallTime LocalTime() override { return wall; }
  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override;
  void QueueTone(int freq_hz, int fast_timer_periods) override;
  void Silence() override;
  void Beep() override { ++beeps; }
  void Restore() override { ++restores; }
  bool PupilSeesStandardError() override { return sees_standard_error; }
  bool sees_standard_error = true;  // false: behave as a window does

 private:
  struct Scripted {
    std::string key;
    bool ahead = false;
  };
  std::deque<Scripted> script_;
  std::uint64_t last_generation_ = ~0ull;
};

// Golden-screen dumps: 25 rows of UTF-8 text through the code page 437 table, and maps of one
// hex digit a cell for the foreground and the background colours.
std::string DumpText(const ScreenState& screen);
std::string DumpRow(const ScreenState& screen, int row);
std::string DumpForeground(const ScreenState& screen);
std::string DumpBackground(const ScreenState& screen);
// Rows first..last of the text dump, each with trailing blanks removed.
std::string DumpRows(const ScreenState& screen, int first, int last);
// Rows first..last of a dump or colour map, as they stand.
std::string MapRows(const std::string& map, int first, int last);
// The text repeated count times, for rows of a golden screen that are alike.
std::string Repeat(const std::string& text, int count);
// Rows of the shaded backdrop as the text dump shows them: 79 dark shades and a blank column.
std::string ShadedRows(int count);
