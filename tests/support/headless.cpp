// The headless platform and the screen dumps of golden-screen tests.
#include "tests/support/headless.h"

#include <sstream>

#include "console/cp437.h"
#include "console/timing.h"

// Queues one key per byte. A key not marked ahead is held back until Wait finds the program
// waiting for input.
void HeadlessPlatform::Type(const std::string& text) {
  for (char c : text) script_.push_back({std::string(1, c), false});
}

void HeadlessPlatform::Press(const std::string& key) {
  script_.push_back({key, false});
}

void HeadlessPlatform::TypeAhead(const std::string& text) {
  for (char c : text) script_.push_back({std::string(1, c), true});
}

// Shows a changed screen first, then delivers keys, and moves the clock only if no key was
// delivered, so a key arrives at the time the wait began.
void HeadlessPlatform::Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) {
  ++waits;
  if (screen.generation != last_generation_) {
    last_generation_ = screen.generation;
    ++presented;
    if (record_frames) frames.push_back(screen);
    if (on_present) on_present(screen);
  }
  bool delivered = false;
  // Stops at the first key not marked ahead, so script order holds even when later keys are
  // marked.
  while (!script_.empty() && script_.front().ahead) {
    keys.Push(script_.front().key);
    if (keys.TakeDropped()) Beep();  // the key buffer is full
    script_.pop_front();
    delivered = true;
  }
  if (delivered) return;
  // The pupil answers what the screen asks: a key is typed when the program waits for one (or
  // polls), not during its pauses, tones and animations.
  const bool waits_for_input = deadline == kForever || deadline <= now;
  // One key per wait, and only into an empty buffer, so each further typed key needs another wait.
  if (waits_for_input && keys.Empty() && !script_.empty()) {
    keys.Push(script_.front().key);
    script_.pop_front();
    return;
  }
  if (deadline <= now) return;
  // With the script used up, an endless wait could never finish; throwing ends the test instead of
  // hanging it.
  if (deadline == kForever) throw ScriptExhausted();
  now = deadline;
}

void HeadlessPlatform::QueueTone(int freq_hz, int fast_timer_periods) {
  ToneRecord tone;
  tone.freq_hz = freq_hz;
  tone.periods = fast_timer_periods;
  tone.queued_at = now;
  tone.start = now;
  // Tones play one after another: queued at 100 while the last one ends at 150, a tone starts at
  // 150.
  if (!tones.empty() && tones.back().end > now) tone.start = tones.back().end;
  tone.end = tone.start + FastTimerPeriods(fast_timer_periods);
  tones.push_back(tone);
}

void HeadlessPlatform::Silence() {
  ++silences;
  for (ToneRecord& tone : tones) {
    // At time 100 a tone from 80 to 120 is cut to end at 100, while one from 120 to 140 ends at
    // its own start, giving length zero, not a negative one.
    if (tone.end > now) tone.end = std::max(tone.start, now);
  }
}

std::string DumpRow(const ScreenState& screen, int row) {
  std::string codes;
  for (int column = 1; column <= kColumns; ++column) codes += char(screen.At(row, column).glyph);
  return Cp437ToUtf8(codes);
}

std::string DumpText(const ScreenState& screen) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) out += DumpRow(screen, row) + "\n";
  return out;
}

std::string DumpRows(const ScreenState& screen, int first, int last) {
  std::string out;
  for (int row = first; row <= last; ++row) {
    std::string line = DumpRow(screen, row);
    // On a blank row the search gives npos, and adding 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

namespace {
std::string DumpNibbles(const ScreenState& screen, int shift, int mask) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      out += kHex[(screen.At(row, column).attribute >> shift) & mask];
    }
    out += "\n";
  }
  return out;
}
}  // namespace

std::string DumpForeground(const ScreenState& screen) {
  return DumpNibbles(screen, 0, 0x0F);
}
// The mask drops the attribute's top bit: 0x1F and 0x9F both give 1.
std::string DumpBackground(const ScreenState& screen) {
  return DumpNibbles(screen, 4, 0x07);
}

std::string MapRows(const std::string& map, int first, int last) {
  std::istringstream lines(map);
  std::string line, out;
  for (int row = 1; std::getline(lines, line); ++row) {
    if (row >= first && row <= last) out += line + "\n";
  }
  return out;
}

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// 79 columns, not 80: column 80 stays unshaded, and DumpRows trims a trailing blank there.
std::string ShadedRows(int count) {
  return Repeat(Cp437ToUtf8(std::string(79, '\xB2')) + "\n", count);
}
