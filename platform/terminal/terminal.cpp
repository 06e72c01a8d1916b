// The terminal presenter: the console's grid in a terminal through ncursesw, its keys as PC keys,
// waits that block in poll(), and a terminal left as it was found whichever way the run ends.
#include "platform/terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <exception>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/clock/host_clocks.h"
#include "platform/signals/signals.h"
#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_info.h"
#include "platform/terminal/terminal_keys.h"

namespace {

constexpr int kLeastRows = 24;  // the program never writes row 25, so 24 rows will do
constexpr int kEscapeDelayMs = 25;
constexpr const char* kNotice = "Please enlarge the terminal to 80 x 24.";

// What the emergency restore gives back when the process ends without the presenter's say (see
// platform/signals). A signal handler may read it at any moment, so each part is filled in
// before it is marked ready and never changed while it is marked.
struct LeftAsFound {
  termios saved_mode{};
  std::atomic<bool> have_saved_mode{false};
  std::atomic<int> saved_stderr{-1};
  // Written straight to the terminal when there is no time for ncurses: attributes off, cursor
  // shown, keypad mode off, back from the alternate screen.
  char leave_sequence[512] = {};
  std::atomic<std::size_t> leave_length{0};
};
LeftAsFound left_as_found;

// The longest the emergency restore waits for a terminal to take its bytes: one that nobody
// reads any more (its buffer full) must not hold the end of the process.
constexpr int kEmergencyWaits = 4;
constexpr int kEmergencyWaitMs = 50;

// Writes what the terminal takes within that time. The descriptor is shared with whoever started
// the program, so it is non-blocking only meanwhile. Async-signal-safe.
void WriteWithinMoments(int fd, const char* data, std::size_t length) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  for (int waits = 0; length > 0;) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= std::size_t(written);
    } else if (written < 0 && errno == EAGAIN && waits++ < kEmergencyWaits) {
      pollfd output{fd, POLLOUT, 0};
      poll(&output, 1, kEmergencyWaitMs);
    } else if (written >= 0 || errno != EINTR) {
      break;
    }
  }
  fcntl(fd, F_SETFL, flags);
}

// Async-signal-safe: only write, poll, fcntl, tcsetattr and dup2, none of them waiting long.
void EmergencyRestore() {
  WriteWithinMoments(STDOUT_FILENO, left_as_found.leave_sequence, left_as_found.leave_length);
  if (left_as_found.have_saved_mode) {
    tcsetattr(STDIN_FILENO, TCSANOW, &left_as_found.saved_mode);
  }
  if (const int saved_stderr = left_as_found.saved_stderr; saved_stderr >= 0) {
    dup2(saved_stderr, STDERR_FILENO);
  }
}

bool LocaleIsUtf8() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

class TerminalPlatform;
TerminalPlatform* active_terminal = nullptr;
std::terminate_handler previous_terminate_handler = nullptr;

class TerminalPlatform final : public HostClockPlatform {
 public:
  TerminalPlatform(bool colour, std::unique_ptr<ToneOutput> tones)
      : colour_(colour), tones_(std::move(tones)) {}
  ~TerminalPlatform() override { Restore(); }

  bool Start();

  VideoAdapter Adapter() override {
    VideoAdapter adapter;
    adapter.ega_active = false;
    adapter.video_mode = colour_ ? 3 : 7;
    return adapter;
  }

  // The run's clock stands still while the terminal is too small (see WaitUntilLargeEnough).
  TimePoint Now() override { return HostClockPlatform::Now() - stood_still_; }

  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override;

  void QueueTone(int freq_hz, int fast_timer_periods) override {
    tones_.Queue(freq_hz, fast_timer_periods);
  }
  void Silence() override { tones_.Silence(); }
  // The PC's beep, or the terminal's bell without a sound device.
  void Beep() override {
    if (!tones_.Beep() && screen_ != nullptr) beep();
  }

  void Restore() override;

 private:
  void ChooseUtf8Locale();
  void SetModes();
  void LearnExtendedKeys();
  void BuildGlyphs();
  void PrepareLeaveSequence();
  void QuietStderr();

  void Present(const ScreenState& screen);
  void DrawCell(int row, int column, Cell cell);
  short PairFor(std::uint8_t attribute);
  void ShowNotice();
  void Resize();
  void Resume();
  bool TooSmall() const { return columns_ < kColumns || rows_ < kLeastRows; }
  void WaitUntilLargeEnough(const ScreenState& screen, KeyBuffer& keys);
  void TakeSignals(KeyBuffer& keys);
  bool TakeKeys(KeyBuffer& keys, short stdin_events);
  bool TerminalGone(short stdin_events);

  bool colour_;
  PresenterTones tones_;
  SCREEN* screen_ = nullptr;
  bool restored_ = false;
  std::string saved_locale_;

  bool use_colour_ = false;
  TerminalPalette palette_ = TerminalPalette::Ansi8;
  std::array<std::array<short, 8>, 16> pairs_{};  // 0: not allocated yet
  short next_pair_ = 1;
  std::array<wchar_t, 256> glyphs_{};
  ExtendedKeyCodes extended_;

  int rows_ = 0;
  int columns_ = 0;
  bool full_redraw_ = true;
  std::uint64_t shown_generation_ = 0;
  std::array<Cell, kRows * kColumns> shown_{};
  int cursor_mode_ = -1;        // curs_set value in force; -1 before the first
  TimePoint stood_still_{};     // how long the run waited for a larger terminal
  bool reading_blind_ = false;  // the keys that come are not the run's
  Utf8Decoder utf8_;
};

void AtExitRestore() {
  if (active_terminal != nullptr) active_terminal->Restore();
}

void OnTerminate() {
  if (active_terminal != nullptr) active_terminal->Restore();
  if (previous_terminate_handler != nullptr) previous_terminate_handler();
  std::abort();
}

bool TerminalPlatform::Start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (tcgetattr(STDIN_FILENO, &left_as_found.saved_mode) != 0) return false;
  left_as_found.have_saved_mode = true;
  // Before ncurses starts, so that it leaves these signals to us.
  if (!InstallSignalHandlers({.notices = true, .emergency_restore = EmergencyRestore})) {
    left_as_found.have_saved_mode = false;
    return false;
  }
  ChooseUtf8Locale();

  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    UninstallSignalHandlers();
    left_as_found.have_saved_mode = false;
    setlocale(LC_CTYPE, saved_locale_.c_str());
    return false;
  }
  set_term(screen_);
  SetModes();
  use_colour_ = colour_ && has_colors() && start_color() == OK;
  if (use_colour_) {
    palette_ = PaletteForColourCount(COLORS);
    // Every cell names its colours; leaving pair 0 to the terminal's own colours makes the reset
    // after each update and a cleared screen cheaper.
    use_default_colors();
  }
  LearnExtendedKeys();
  BuildGlyphs();
  PrepareLeaveSequence();
  QuietStderr();
  getmaxyx(stdscr, rows_, columns_);

  active_terminal = this;
  static bool fallbacks_installed = false;
  if (!fallbacks_installed) {
    fallbacks_installed = true;
    std::atexit(AtExitRestore);
    previous_terminate_handler = std::set_terminate(OnTerminate);
  }
  return true;
}

void TerminalPlatform::SetModes() {
  raw();  // Ctrl+C arrives as a key, not as SIGINT
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // every refresh completes, even while keys arrive
  set_escdelay(kEscapeDelayMs);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);
}

// The glyphs need a UTF-8 character set; only the character type category is touched, so
// number formatting and conversion stay in the C locale.
void TerminalPlatform::ChooseUtf8Locale() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  saved_locale_ = current != nullptr ? current : "C";
  setlocale(LC_CTYPE, "");
  if (!LocaleIsUtf8()) setlocale(LC_CTYPE, "C.UTF-8");
}

// Ctrl+arrows come under names of the terminal description; where it lacks them, the sequences
// xterm-like terminals send are taught to ncurses under codes of our own.
void TerminalPlatform::LearnExtendedKeys() {
  struct Learned {
    const char* name;
    const char* sequence;
    int* code;
  };
  const Learned learned[] = {
      {"kLFT5", "\033[1;5D", &extended_.ctrl_left},
      {"kRIT5", "\033[1;5C", &extended_.ctrl_right},
      {"kEND5", "\033[1;5F", &extended_.ctrl_end},
      {"kHOM5", "\033[1;5H", &extended_.ctrl_home},
  };
  constexpr int kOwnCodes = 0x6000;
  int own_code = kOwnCodes;
  for (const Learned& key : learned) {
    std::string sequence = TerminfoString(key.name);
    if (sequence.empty()) sequence = key.sequence;
    int code = key_defined(sequence.c_str());
    if (code == 0 && define_key(sequence.c_str(), own_code) == OK) code = own_code++;
    *key.code = code > 0 ? code : -1;
  }
}

void TerminalPlatform::BuildGlyphs() {
  // On a Linux console a glyph its font lacks would show as the font's replacement (a diamond):
  // a near stand-in reads better.
  const std::optional<std::unordered_set<char32_t>> font = LinuxConsoleCharacters(STDOUT_FILENO);
  auto font_has = [&font](char32_t character) { return font->count(character) > 0; };
  for (int code = 0; code < 256; ++code) {
    char32_t character = TerminalGlyph(std::uint8_t(code));
    if (font) character = GlyphFontCanShow(character, font_has);
    wchar_t glyph = wchar_t(character);
    // A glyph the terminal would draw two cells wide (or not at all) would shift the row.
    glyphs_[code] = wcwidth(glyph) == 1 ? glyph : L'?';
  }
}

void TerminalPlatform::PrepareLeaveSequence() {
  std::string sequence;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) sequence += TerminfoString(name);
  std::size_t length = std::min(sequence.size(), sizeof left_as_found.leave_sequence);
  std::memcpy(left_as_found.leave_sequence, sequence.data(), length);
  left_as_found.leave_length = length;
}

// Anything a library writes to standard error while the screen is up (a sound system's
// complaints) would scribble over it; while standard error is this terminal it goes nowhere.
void TerminalPlatform::QuietStderr() {
  struct stat error_stat {};
  struct stat output_stat {};
  if (!isatty(STDERR_FILENO) || fstat(STDERR_FILENO, &error_stat) != 0 ||
      fstat(STDOUT_FILENO, &output_stat) != 0 || error_stat.st_rdev != output_stat.st_rdev) {
    return;
  }
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return;
  const int saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  if (saved_stderr >= 0) {
    left_as_found.saved_stderr = saved_stderr;
    dup2(null_fd, STDERR_FILENO);
  }
  close(null_fd);
}

void TerminalPlatform::Restore() {
  if (restored_ || screen_ == nullptr) return;
  restored_ = true;
  curs_set(1);
  endwin();
  left_as_found.leave_length = 0;  // endwin has left the screen as that sequence would
  delscreen(screen_);
  screen_ = nullptr;
  // Each part is given back before it is unmarked, so a handler meanwhile gives back the same.
  if (left_as_found.have_saved_mode) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &left_as_found.saved_mode);
    left_as_found.have_saved_mode = false;
  }
  if (const int saved_stderr = left_as_found.saved_stderr; saved_stderr >= 0) {
    dup2(saved_stderr, STDERR_FILENO);
    left_as_found.saved_stderr = -1;
    close(saved_stderr);
  }
  UninstallSignalHandlers();
  setlocale(LC_CTYPE, saved_locale_.c_str());
  if (active_terminal == this) active_terminal = nullptr;
}

void TerminalPlatform::Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) {
  if (restored_) return;
  for (;;) {
    Present(screen);
    if (TooSmall()) {
      WaitUntilLargeEnough(screen, keys);
      if (keys.end_requested) return;
      continue;
    }
    timespec timeout{};
    timespec* timeout_ptr = nullptr;
    if (deadline != kForever) {
      long long left_ns = std::max<long long>(0, (deadline - Now()).count());
      timeout.tv_sec = time_t(left_ns / 1'000'000'000);
      timeout.tv_nsec = long(left_ns % 1'000'000'000);
      timeout_ptr = &timeout;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
    bool got_key = false;
    if (ppoll(fds, 2, timeout_ptr, nullptr) > 0) {
      if (fds[1].revents & POLLIN) TakeSignals(keys);
      if (fds[0].revents != 0) got_key = TakeKeys(keys, fds[0].revents);
    }
    if (got_key || keys.end_requested) return;
    if (deadline != kForever && Now() >= deadline) return;
  }
}

// While the notice shows, the run waits: nobody can see the screen the keys would answer, so
// they are read and dropped, and the run's clock stands still, so that a pause (the title's three
// seconds) goes on where it was once the terminal is large enough. Signals still end the run.
void TerminalPlatform::WaitUntilLargeEnough(const ScreenState& screen, KeyBuffer& keys) {
  const TimePoint start = HostClockPlatform::Now();
  reading_blind_ = true;
  while (TooSmall() && !keys.end_requested) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
    if (ppoll(fds, 2, nullptr, nullptr) <= 0) continue;
    if (fds[1].revents & POLLIN) TakeSignals(keys);
    if (fds[0].revents != 0) TakeKeys(keys, fds[0].revents);
    if (TooSmall()) Present(screen);  // the notice again, after a resize to another small size
  }
  reading_blind_ = false;
  stood_still_ += HostClockPlatform::Now() - start;
}

void TerminalPlatform::TakeSignals(KeyBuffer& keys) {
  for (int signal_number : PendingSignals()) {
    if (signal_number == SIGWINCH) {
      Resize();
    } else if (signal_number == SIGCONT) {
      Resume();
    } else if (IsEndSignal(signal_number) && !keys.end_requested) {
      keys.end_requested = true;
      keys.end_status = EndStatus(signal_number);
    }
  }
}

// Keys come byte by byte so that a byte that is not UTF-8 costs that byte only; ncurses still
// turns the escape sequences of the function keys into key codes.
bool TerminalPlatform::TakeKeys(KeyBuffer& keys, short stdin_events) {
  if (TerminalGone(stdin_events)) {
    if (!keys.end_requested) {
      keys.end_requested = true;
      keys.end_status = EndStatus(SIGHUP);
    }
    return false;
  }
  bool got_key = false;
  for (int input; (input = wgetch(stdscr)) != ERR;) {
    std::string key;
    if (input > 0xFF) {
      utf8_.Reset();
      if (input == KEY_RESIZE) {
        Resize();
        continue;
      }
      key = PcKeyFromKeyCode(input, extended_);
    } else if (std::optional<char32_t> character = utf8_.Feed(std::uint8_t(input))) {
      key = PcKeyFromCharacter(*character);
    }
    if (key.empty() || reading_blind_) continue;
    got_key |= keys.Push(std::move(key));
  }
  if (keys.TakeDropped()) Beep();  // one beep for the keys that came at once
  return got_key;
}

// Only the terminal says it has gone: a hang-up, or readable with nothing to read (read returns
// 0 or fails with EIO). A wake-up that brings no key (an unreadable byte) is not a sign of it.
bool TerminalPlatform::TerminalGone(short stdin_events) {
  if ((stdin_events & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  int pending = 0;
  if ((stdin_events & POLLIN) == 0 || ioctl(STDIN_FILENO, FIONREAD, &pending) != 0 || pending > 0) {
    return false;
  }
  const int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags < 0) return false;
  fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);  // a byte that just arrived must not block
  unsigned char byte = 0;
  const ssize_t got = read(STDIN_FILENO, &byte, 1);
  const int error = errno;
  fcntl(STDIN_FILENO, F_SETFL, flags);
  if (got == 1) ungetch(byte);  // it came after all: ncurses reads it next
  return got == 0 || (got < 0 && error == EIO);
}

// Stopped from outside and continued: whoever had the terminal meanwhile (the shell) left it in
// its own mode and wrote over the screen. Leaving curses mode and coming back sets the
// program's mode, keypad and alternate screen again and repaints every cell.
void TerminalPlatform::Resume() {
  endwin();
  Resize();
}

void TerminalPlatform::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  getmaxyx(stdscr, rows_, columns_);
  clearok(curscr, TRUE);  // what the terminal shows after a resize is anyone's guess
  full_redraw_ = true;
}

void TerminalPlatform::Present(const ScreenState& screen) {
  if (!full_redraw_ && screen.generation == shown_generation_) return;
  shown_generation_ = screen.generation;
  if (TooSmall()) {
    if (full_redraw_) ShowNotice();
    full_redraw_ = false;
    return;
  }
  bool full = full_redraw_;
  full_redraw_ = false;
  int shown_rows = std::min(kRows, rows_);
  if (full) werase(stdscr);  // a larger terminal shows blanks beyond the grid
  for (int row = 0; row < shown_rows; ++row) {
    // A row whose changes nobody could see stays as drawn. A changed row is drawn as it stands:
    // blanks kept in their old colours among new ones would break the runs ncurses sends at once.
    const std::size_t start = std::size_t(row * kColumns);
    if (!full && RowLooksAlike(&shown_[start], &screen.cells[start], use_colour_, palette_)) {
      continue;
    }
    for (int column = 0; column < kColumns; ++column) {
      std::size_t index = std::size_t(row * kColumns + column);
      const Cell& cell = screen.cells[index];
      if (!full && cell == shown_[index]) continue;
      DrawCell(row, column, cell);
      shown_[index] = cell;
    }
  }

  int mode = 0;
  if (screen.cursor_visible && screen.cursor_row <= shown_rows) mode = screen.cursor_insert ? 2 : 1;
  if (mode == 0) {
    if (cursor_mode_ != 0) curs_set(0);  // hidden before anything moves
    cursor_mode_ = 0;
    leaveok(stdscr, TRUE);
  } else {
    leaveok(stdscr, FALSE);
    wmove(stdscr, screen.cursor_row - 1, std::clamp(screen.cursor_column, 1, kColumns) - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (mode != 0 && mode != cursor_mode_) {
    if (curs_set(mode) == ERR && mode == 2) curs_set(1);
    cursor_mode_ = mode;
  }
}

void TerminalPlatform::ShowNotice() {
  werase(stdscr);
  mvwaddstr(stdscr, 0, 0, kNotice);
  if (cursor_mode_ != 0) curs_set(0);
  cursor_mode_ = 0;
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPlatform::DrawCell(int row, int column, Cell cell) {
  CellLook look = use_colour_ ? ColourLook(palette_, cell.attribute) : MonoLook(cell.attribute);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.reverse) attributes |= A_REVERSE;
  short pair = use_colour_ ? PairFor(cell.attribute) : 0;
  wchar_t text[2] = {look.hidden ? L' ' : glyphs_[cell.glyph], L'\0'};
  cchar_t character;
  setcchar(&character, text, attributes, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &character);
}

// Colour pairs are made as attributes first appear: a screen uses few of the 128 combinations,
// and some terminals offer no more than 64 pairs.
short TerminalPlatform::PairFor(std::uint8_t attribute) {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  short& pair = pairs_[std::size_t(foreground)][std::size_t(background)];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    CellLook look = ColourLook(palette_, attribute);
    if (init_pair(next_pair_, short(look.foreground), short(look.background)) == OK) {
      pair = next_pair_++;
    }
  }
  return pair;
}

}  // namespace

std::unique_ptr<Platform> OpenTerminal(bool colour, std::unique_ptr<ToneOutput> tones) {
  if (active_terminal != nullptr) return nullptr;
  auto terminal = std::make_unique<TerminalPlatform>(colour, std::move(tones));
  if (!terminal->Start()) return nullptr;
  return terminal;
}

std::string TerminalRefusal() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal cannot be used";
  const std::string named = std::string("TERM=\"") + term + "\"";
  switch (TerminfoCursorAddressing()) {
    case CursorAddressing::Unknown:
      return "cannot use the terminal " + named + ": no description of it is installed";
    case CursorAddressing::Missing:
      return "cannot use the terminal " + named + ": it cannot move its cursor";
    case CursorAddressing::Present:
      break;
  }
  return {};
}

bool TerminalHasColour() {
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') return false;
  return TerminfoColourCount() >= 8;
}
