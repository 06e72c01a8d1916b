// The seam between the emulated console and its host (a terminal, a window or the page): the
// little the console needs to show its screen, wait, read keys and sound tones. No platform
// library type appears here.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Monotonic time since an arbitrary fixed origin.
using TimePoint = std::chrono::nanoseconds;
// A deadline that never comes: wait for input only.
inline constexpr TimePoint kForever = TimePoint::max();

struct WallTime {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

// What a PC video BIOS would report to the adapter probe.
struct VideoAdapter {
  bool ega_active = false;     // an EGA answers the information service
  int ega_switch_setting = 0;  // its configuration switches
  int video_mode = 3;          // current video mode when no EGA is active (7 = monochrome)
};

enum class ScreenMode { Text, Graphics };

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kWidthPx = 640;
inline constexpr int kHeightPx = 350;
inline constexpr int kCellWidthPx = 8;
inline constexpr int kCellHeightPx = 14;

struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 7;  // bits 0-3 foreground, 4-6 background, 7 blink
  bool operator==(const Cell&) const = default;
};

// Everything a presenter needs to draw the console. The cell grid is kept in both modes; on the
// graphics screen the pixels are what is shown.
struct ScreenState {
  ScreenMode mode = ScreenMode::Text;
  std::array<Cell, kRows * kColumns> cells{};
  std::array<std::uint8_t, kWidthPx * kHeightPx> pixels{};  // colour numbers 0-15
  std::array<std::uint8_t, 16> palette{};                   // colour values 0-63
  bool cursor_visible = false;
  bool cursor_insert = false;    // half-height block instead of an underline
  int cursor_row = 1;            // 1-25
  int cursor_column = 1;         // 1-81 (81: pending wrap)
  std::uint64_t generation = 0;  // changes whenever anything above changes

  const Cell& At(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
  std::uint8_t Pixel(int x, int y) const { return pixels[y * kWidthPx + x]; }
};

// Keys in arrival order, each a PC key text: one character code, or 0 and a scan code. It holds
// 15 keys, as the PC's keyboard buffer does, so a key held down while the program is busy leaves
// no more than 15 keys to be read once it is let go.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Returns false, and drops the key, when the buffer is full; the presenter then beeps once for
  // the keys that came together (`TakeDropped`), as the PC did.
  bool Push(std::string key) {
    if (keys_.size() >= kCapacity) {
      dropped_ = true;
      return false;
    }
    keys_.push_back(std::move(key));
    return true;
  }
  // Whether a key was dropped since the last call.
  bool TakeDropped() { return std::exchange(dropped_, false); }
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  std::string Pop() {
    std::string key = std::move(keys_.front());
    keys_.erase(keys_.begin());
    return key;
  }
  void Clear() { keys_.clear(); }

  // Set by a presenter when the pupil closes the window or a signal asks the program to stop;
  // the console then ends the run with this exit status.
  bool end_requested = false;
  int end_status = 0;
  // What standard error says once the run has ended, when a fault of the presenter's ended it
  // (a display gone); empty for none.
  std::string end_message;

 private:
  // A vector rather than a deque: it can be built at compile time, so the console's state needs
  // no work before main. Fifteen keys at most, so taking from the front stays cheap.
  std::vector<std::string> keys_;
  bool dropped_ = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual VideoAdapter Adapter() = 0;
  virtual TimePoint Now() = 0;
  virtual WallTime LocalTime() = 0;

  // Show the screen if it changed since it was last shown, then block until `deadline` or until
  // input arrives, appending arriving keys to `keys`. A deadline already past only collects the
  // input that is pending.
  virtual void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) = 0;

  // Tones sound back to back in call order without gaps; a length is in fast-timer periods
  // (kFastTimerDivisor / kPitClockHz s, console/timing.h). Frequency 0 is silence of that length.
  virtual void QueueTone(int freq_hz, int fast_timer_periods) = 0;
  virtual void Silence() = 0;  // stop the sounding tone and drop the queued ones
  virtual void Beep() = 0;     // a refused key in the line editor: the PC's beep (console/timing.h)
  virtual void Restore() = 0;  // leave the terminal or desktop as it was found

  // Whether what is written to standard error after the run reaches the pupil (under a terminal
  // it does). A window started from a desktop has nobody reading it, so there the failure report
  // stays on the screen until a key.
  virtual bool PupilSeesStandardError() { return true; }
};
