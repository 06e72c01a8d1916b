// The terminal presenter for real, in tmux: glyphs, colours, keys, resizes and signals through a
// small driver (this test binary, started again inside tmux), then the program itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_glyphs.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- The driver: a fixed screen that reports every key it is given. ----

constexpr int kKeyRow = 12;
// Kept apart from the key row, so that the time of a wait and the key that asked for it show
// together. Both rows count from 1.
constexpr int kWaitRow = 13;

// Rows and columns count from 1, the cells from 0: with 80 columns, row 10, column 21 is cell 9 *
// 80 + 20 = 740. The row is not checked, and `generation` is left to the caller.
void Put(ScreenState& screen, int row, int column, const std::string& text,
         std::uint8_t attribute = 0x07) {
  // Text that reaches past the last column is cut there; without this bound it would run on into
  // the next row's cells.
  for (std::size_t i = 0; i < text.size() && column + int(i) <= kColumns; ++i) {
    screen.cells[std::size_t((row - 1) * kColumns + column - 1 + int(i))] =
        Cell{std::uint8_t(text[i]), attribute};
  }
}

// Needed before a shorter text goes over a longer one, since Put changes only the cells its own
// text covers.
void ClearRow(ScreenState& screen, int row) {
  Put(screen, row, 1, std::string(kColumns, ' '));
}

// The form in which keys are compared on the screen and in the keys file: the two bytes 0 and 0x48
// give "00 48", an empty key gives an empty string.
std::string HexBytes(const std::string& key) {
  std::string text;
  // Two digits, a blank and the closing null.
  char byte[4];
  // Unsigned, because a negative char would be widened to an int such as FFFFFFE9 and the buffer
  // would keep only its first three digits.
  for (unsigned char c : key) {
    std::snprintf(byte, sizeof byte, "%02X ", c);
    text += byte;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// Each part of this screen is what some test looks for: rows 1-8 the glyphs, row 10 the colours,
// row 12 the sign that the driver is ready, rows 24 and 25 how much of the screen a terminal
// shows.
ScreenState DriverScreen() {
  ScreenState screen;
  for (int code = 0; code < 256; ++code) {
    // 32 codes to a row: code 65 goes to row 65 / 32 = 2 and column 65 % 32 = 1 counted from 0,
    // which is row 3, column 2 for Put and for the tests.
    screen.cells[std::size_t((code / 32) * kColumns + code % 32)] = Cell{std::uint8_t(code), 0x07};
  }
  // The attribute's low four bits are the foreground, so these are the 16 foregrounds on black, in
  // columns 1-16.
  for (int colour = 0; colour < 16; ++colour)
    Put(screen, 10, 1 + colour, "X", std::uint8_t(colour));
  for (int colour = 0; colour < 8; ++colour) {
    // The background sits above the low four bits: colour 3 gives 0x37. A blank shows nothing but
    // its background.
    Put(screen, 10, 21 + colour, " ", std::uint8_t(colour << 4 | 7));
  }
  // Dark on light, which a monochrome terminal has to show as reverse; the next one is a bright
  // foreground, which it shows as bold.
  Put(screen, 10, 31, "REV", 0x70);
  Put(screen, 10, 35, "BRT", 0x0F);
  // The tests wait for this text before they send anything: once it shows, the presenter is open
  // and the process number has been written.
  Put(screen, kKeyRow, 1, "keys 0");
  Put(screen, 24, 1, "row 24");
  Put(screen, 25, 1, "row 25");
  return screen;
}

// Calls itself until the stack runs out; each frame holds a page the optimiser cannot drop, and the
// flag (never cleared) keeps the compiler from calling the recursion endless.
volatile bool overflow_deeper = true;
// The addition after the call needs this frame again, so the call cannot be turned into a jump
// that reuses the stack.
[[gnu::noinline]] int Overflow() {
  volatile char frame[4096];
  frame[0] = 1;
  return overflow_deeper ? Overflow() + frame[0] : frame[0];
}

// Waits 150 ms ("d"), until a deadline already past ("p") or a second ("l") by the run's clock,
// and shows how long that took by the run's clock and by the machine's.
void TimedWait(Platform& terminal, const std::string& key, ScreenState& screen, KeyBuffer& keys) {
  const auto offset = std::chrono::milliseconds(key == "d" ? 150 : key == "p" ? -150 : 1000);
  ++screen.generation;  // the key shows while the wait is under way
  const TimePoint start = terminal.Now();
  const auto real_start = std::chrono::steady_clock::now();
  terminal.Wait(screen, start + offset, keys);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(terminal.Now() - start);
  const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - real_start);
  ClearRow(screen, kWaitRow);
  Put(screen, kWaitRow, 1,
      "waited " + std::to_string(waited.count()) + " ms, " + std::to_string(real.count()) +
          " ms on the machine's clock");
}

// Run inside tmux by the tests below (and on a bare pty by the pty tests): keys are listed as "key
// N: hex", "q" ends, "c" shows the cursor, "d" and "p" time a wait until a later or an earlier
// deadline, "l" a wait of a second; "e", "t", "s" and "o" leave without a word to the presenter:
// exit(3), std::terminate, a crash and a stack overflow.
TEST(TerminalDriver, DISABLED_RunsInTmux) {
  const char* mode = std::getenv("PTREVOK_TERMINAL_DRIVER");
  if (mode == nullptr) GTEST_SKIP() << "started by the tmux tests only";
  if (const char* pid_file = std::getenv("PTREVOK_DRIVER_PID_FILE")) {
    std::ofstream(pid_file) << getpid() << "\n";
  }
  std::unique_ptr<Platform> terminal = OpenTerminal(std::string(mode) == "colour", nullptr);
  ASSERT_NE(terminal, nullptr);
  ScreenState screen = DriverScreen();
  KeyBuffer keys;
  int count = 0;
  const char* keys_file = std::getenv("PTREVOK_DRIVER_KEYS_FILE");  // one line per key, in hex
  for (;;) {
    terminal->Wait(screen, kForever, keys);
    if (keys.end_requested) {
      terminal->Restore();
      std::exit(keys.end_status);
    }
    while (!keys.Empty()) {
      std::string key = keys.Pop();
      ++count;
      if (keys_file != nullptr) std::ofstream(keys_file, std::ios::app) << HexBytes(key) << "\n";
      ClearRow(screen, kKeyRow);
      Put(screen, kKeyRow, 1, "key " + std::to_string(count) + ": " + HexBytes(key));
      if (key == "q") {
        terminal->Restore();
        return;
      }
      if (key == "e") std::exit(3);
      if (key == "t") std::terminate();
      if (key == "s") raise(SIGSEGV);
      if (key == "o") Overflow();
      if (key == "c") {
        screen.cursor_visible = true;
        screen.cursor_row = kKeyRow;
        screen.cursor_column = 40;
      }
      if (key == "d" || key == "p" || key == "l") TimedWait(*terminal, key, screen, keys);
      ++screen.generation;
    }
  }
}

// ---- tmux from the tests ----

std::string Quote(const std::string& text) {
  // Within single quotes the shell takes everything as it stands but the quote itself, which has
  // to close them, add an escaped quote and open them again: it's becomes 'it'\''s'. An empty text
  // becomes '' and so is still an argument.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Gives back standard output only. Error messages and the exit status are dropped, so a command
// that fails without output looks like one that had nothing to say; callers check the effect
// instead.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  // Waits for the shell to end, so the command has finished by the time Run returns.
  pclose(pipe);
  return output;
}

// A file that does not exist reads as empty, which lets the tests poll for files not yet written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) {
  // The word struct is needed because the function stat hides the type of the same name.
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// A newline at the end adds no empty line, but empty lines in between count: "a\n\nb\n" gives
// three. The test of the 24-row terminal relies on this for its count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One tmux server of its own, one pane running `program` from a shell script that notes the
// terminal mode before and after and the exit status.
class TmuxPane {
 public:
  // Writes the settings and the script, then starts them in a detached session; returns without
  // waiting for the program, so a test first has to wait for its screen.
  TmuxPane(const std::string& program, int width = 80, int height = 25) {
    if (!temp_.Made()) return;
    // With a socket of its own, the server is apart from any other, and the destructor's
    // kill-server ends this one alone.
    socket_ = directory_ + "/tmux.socket";  // goes with the directory
    // With tmux's status line off, the program gets all the rows asked for: 25 means 25.
    std::ofstream(directory_ + "/tmux.conf")
        << "set -g status off\nset -g default-terminal tmux-256color\n"
        << "set -g escape-time 0\n";
    // The order matters. `$?` is saved before stty replaces it, and `status` comes last, so that
    // once it exists the other files are complete. The rename makes it appear with its content,
    // never empty. The cd puts relative names such as driver.pid in this directory, and the limit
    // keeps the crash tests from leaving core files.
    std::ofstream(directory_ + "/run.sh") << "cd " << Quote(directory_) << "\n"
                                          << "ulimit -c 0\n"
                                          << "stty -g > stty.before\n"
                                          << program << "\n"
                                          << "status=$?\n"
                                          << "stty -g > stty.after\n"
                                          << "tmux display -p '#{alternate_on}' > alternate.after\n"
                                          << "echo $status > status.tmp && mv status.tmp status\n";
    // Quoted twice because two shells read it: the outer quotes are for the one that runs tmux,
    // the inner for the one that tmux starts.
    Tmux("-f " + Quote(directory_ + "/tmux.conf") + " new-session -d -s pane -x " +
         std::to_string(width) + " -y " + std::to_string(height) + " " +
         Quote("sh " + Quote(directory_ + "/run.sh")));
  }
  // Runs before the members are destroyed, while the directory still holds the socket that reaches
  // the server.
  ~TmuxPane() { Tmux("kill-server"); }

  // The arguments are read by a shell, so callers quote what must stay in one piece.
  std::string Tmux(const std::string& arguments) const {
    return Run("tmux -S " + Quote(socket_) + " " + arguments);
  }
  std::string Screen() const { return Tmux("capture-pane -p -t pane"); }
  std::string ScreenWithColours() const { return Tmux("capture-pane -p -e -t pane"); }
  // Rows count from 1. A row below the captured ones reads as empty, and blanks at the end are
  // dropped, so expected texts must have none.
  std::string Row(int row) const {
    std::vector<std::string> lines = Lines(Screen());
    return row <= int(lines.size()) ? TrimRight(lines[std::size_t(row - 1)]) : "";
  }
  // Takes tmux's key names, split at blanks by the shell: "1 2" sends 1 and then 2 with no space
  // between. A leading -l sends the text literally.
  void Keys(const std::string& keys) const { Tmux("send-keys -t pane " + keys); }
  void Resize(int width, int height) const {
    Tmux("resize-window -t pane -x " + std::to_string(width) + " -y " + std::to_string(height));
  }

  // Polls until `done` holds, for at most a few seconds.
  bool Until(const std::function<bool()>& done,
             std::chrono::seconds limit = std::chrono::seconds(10)) const {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, for a condition that came true during the last pause or a slow check.
    return done();
  }
  bool UntilScreenHas(const std::string& text) const {
    return Until([&] { return Screen().find(text) != std::string::npos; });
  }
  bool UntilRow(int row, const std::string& text) const {
    return Until([&] { return Row(row) == text; });
  }

  std::string File(const std::string& name) const { return ReadFile(directory_ + "/" + name); }
  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  bool Finished() const { return Exists(directory_ + "/status"); }
  // Means something only once Finished holds: a missing file also reads as 0, just like success.
  int Status() const { return std::atoi(File("status").c_str()); }
  bool ModeRestored() const {
    // The first check keeps two missing files, which are equal too, from passing for a restored
    // mode.
    return !File("stty.before").empty() && File("stty.before") == File("stty.after");
  }
  // Whether the program left the alternate screen for the shell's own.
  bool AlternateScreenLeft() const { return File("alternate.after") == "0\n"; }
  std::string PaneTty() const {
    // tmux ends its answer with a newline, which would otherwise become part of the path.
    std::string tty = Tmux("display -p -t pane '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return tty;
  }
  std::string PaneMode() const {
    std::string tty = Tmux("display -p -t pane '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    // Asks the terminal from outside, while the program in the pane is still running.
    return Run("stty -g -F " + Quote(tty));
  }

 private:
  // Must stay above `directory_`, which is initialised from it.
  TempDir temp_{"tmux"};
  std::string directory_ = temp_.Path();
  std::string socket_;
};

bool HaveTmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

std::string SelfPath() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no closing null, so the length it returns sets the end of the path. A failure
  // gives an empty path.
  return length > 0 ? std::string(path, std::size_t(length)) : "";
}

// `term` names another terminal description than tmux's own.
std::string DriverCommand(const std::string& mode, const std::string& term = "") {
  // The process number goes to a relative name, in the directory the script changed to. The leak
  // check is off so that its report cannot change the exit status the tests compare.
  return "env " + (term.empty() ? "" : "TERM=" + term + " ") + "PTREVOK_TERMINAL_DRIVER=" + mode +
         " PTREVOK_DRIVER_PID_FILE=driver.pid" + " ASAN_OPTIONS=detect_leaks=0 " +
         Quote(SelfPath()) +
         " --gtest_filter=TerminalDriver.DISABLED_RunsInTmux --gtest_also_run_disabled_tests";
}

class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test's body from running at all.
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalInTmux, ShowsEveryCodeAsItsGlyph) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  for (int row = 1; row <= 8; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    std::string expected;
    for (int code = (row - 1) * 32; code < row * 32; ++code) {
      expected += TerminalGlyphUtf8(std::uint8_t(code));
    }
    // Row drops the blanks at the end, so the expected text must lose them as well, or a row whose
    // last glyph is a blank would never match.
    EXPECT_EQ(pane.Row(row), TrimRight(expected));
  }
  EXPECT_EQ(pane.Row(24), "row 24");
  EXPECT_EQ(pane.Row(25), "row 25");
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
  EXPECT_EQ(pane.Status(), 0);
  EXPECT_TRUE(pane.ModeRestored());
}

TEST_F(TerminalInTmux, ColoursComeFromThe256ColourPalette) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  std::string screen = pane.ScreenWithColours();
  // The 16 foregrounds in PC order. Palette entries from 16 to 231 are 16 + 36 * red + 6 * green +
  // blue, each 0-5: 130 is red 3, green 1, blue 0, the PC's brown rather than a dark yellow.
  for (int index : {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231}) {
    EXPECT_NE(screen.find("38;5;" + std::to_string(index)), std::string::npos) << index;
  }
  // The backgrounds but for black, which is not checked.
  for (int index : {19, 34, 37, 124, 127, 130, 248}) {
    EXPECT_NE(screen.find("48;5;" + std::to_string(index)), std::string::npos) << index;
  }
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

TEST_F(TerminalInTmux, EightColourTerminalsShowBrightColoursBold) {
  TmuxPane pane(DriverCommand("colour", "xterm"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  // Index 9 is row 10, where DriverScreen puts the colours.
  std::string row = Lines(pane.ScreenWithColours())[9];
  EXPECT_EQ(row.find("38;5;"), std::string::npos) << row;
  // Light blue (PC 9) is blue (ANSI 4) made bold; brown (PC 6) is ANSI 3.
  EXPECT_NE(row.find("\033[1m\033[30mX\033[34mX"), std::string::npos) << row;
  // The PC has blue in the lowest bit and red in the third, ANSI the other way round: 6 is binary
  // 110 and turns into 011, which is 3.
  EXPECT_NE(row.find("\033[33mX"), std::string::npos) << row;
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

TEST_F(TerminalInTmux, MonochromeUsesNoColourButReverseAndBold) {
  TmuxPane pane(DriverCommand("mono"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  std::string screen = pane.ScreenWithColours();
  EXPECT_EQ(screen.find("38;5;"), std::string::npos);
  EXPECT_EQ(screen.find("48;5;"), std::string::npos);
  std::string row = Lines(screen)[9];
  // Only the end of the escape sequence is matched, so other attributes may come before the 7 for
  // reverse or, below, the 1 for bold.
  EXPECT_NE(row.find("7mREV"), std::string::npos) << row;
  EXPECT_NE(row.find("1mBRT"), std::string::npos) << row;
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

TEST_F(TerminalInTmux, KeysArriveAsPcCodes) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  struct Case {
    const char* tmux_keys;
    const char* pc_key;
  };
  // Keys without a character are two bytes, 00 and a scan code; characters come in the PC's code
  // page 437, where é is 82.
  const Case cases[] = {
      {"a", "61"},         {"Z", "5A"},          {"Enter", "0D"},    {"BSpace", "08"},
      {"C-h", "08"},       {"Tab", "09"},        {"Escape", "1B"},   {"C-c", "03"},
      {"Up", "00 48"},     {"Down", "00 50"},    {"Left", "00 4B"},  {"Right", "00 4D"},
      {"Home", "00 47"},   {"End", "00 4F"},     {"IC", "00 52"},    {"DC", "00 53"},
      {"C-Left", "00 73"}, {"C-Right", "00 74"}, {"C-End", "00 75"}, {"F1", "00 3B"},
      {"F10", "00 44"},    {"PageUp", "00 49"},  {"-l é", "82"},     {"-l ÷", "F6"},
      {"-l ▓", "B2"},      {"7", "37"},
  };
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmux_keys);
    pane.Keys(c.tmux_keys);
    ++count;
    // The next key is sent only after this one shows. The count keeps neighbours with the same
    // code apart, such as BSpace and C-h, which both give 08.
    EXPECT_TRUE(pane.UntilRow(kKeyRow, "key " + std::to_string(count) + ": " + c.pc_key))
        << pane.Row(kKeyRow);
  }
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
  EXPECT_EQ(pane.Status(), 0);
}

TEST_F(TerminalInTmux, CtrlArrowsWorkWhereTheTerminalDescriptionLacksThem) {
  TmuxPane pane(DriverCommand("colour", "screen-256color"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  pane.Keys("C-Left");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 1: 00 73")) << pane.Row(kKeyRow);
  pane.Keys("C-Right");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 2: 00 74")) << pane.Row(kKeyRow);
  pane.Keys("C-End");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 3: 00 75")) << pane.Row(kKeyRow);
  // The plain arrow must still come out as itself, not as its Ctrl form.
  pane.Keys("Left");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 4: 00 4B")) << pane.Row(kKeyRow);
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

TEST_F(TerminalInTmux, WaitsUntilTheDeadlineAndNotBeyond) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  pane.Keys("d");
  ASSERT_TRUE(pane.UntilScreenHas("waited ")) << pane.Screen();
  // Skips the seven characters of "waited "; atoi then stops at the blank before "ms".
  int waited_ms = std::atoi(pane.Row(kWaitRow).substr(7).c_str());
  EXPECT_GE(waited_ms, 150);
  // A wait that misses its deadline lasts until the next key (none comes) or for ever: any
  // figure short of seconds is a deadline kept, whatever the machine's load.
  EXPECT_LT(waited_ms, 1000);
  pane.Keys("p");
  // 70 is "p" in hex. The line that "d" left is still on the screen, so "waited " alone would not
  // show that "p" has been handled.
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "key 2: 70")) << pane.Screen();
  ASSERT_TRUE(pane.UntilScreenHas("waited ")) << pane.Screen();
  // A deadline already past returns at once; one taken for 150 ms ahead would last 150 ms.
  EXPECT_LT(std::atoi(pane.Row(kWaitRow).substr(7).c_str()), 150);
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

TEST_F(TerminalInTmux, ShowsCursorWhereTheScreenHasIt) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  // The answer is the visible flag, then column and row from 0, then a newline.
  auto cursor = [&] {
    return pane.Tmux("display -p -t pane '#{cursor_flag} #{cursor_x} #{cursor_y}'");
  };
  EXPECT_EQ(cursor().substr(0, 1), "0");
  pane.Keys("c");
  EXPECT_TRUE(pane.Until([&] { return cursor() == "1 39 11\n"; })) << cursor();
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

TEST_F(TerminalInTmux, SmallTerminalShowsANoticeAndKeepsTheState) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  pane.Keys("a");
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "key 1: 61"));

  pane.Resize(60, 20);
  EXPECT_TRUE(pane.UntilScreenHas("enlarge the terminal")) << pane.Screen();
  pane.Keys("x");  // typed blind while the notice shows: not taken
  pane.Resize(80, 24);
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 1: 61")) << pane.Screen();
  pane.Keys("b");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 2: 62")) << pane.Screen();
  EXPECT_EQ(pane.Row(24), "row 24");  // an 80 x 24 terminal shows rows 1-24
  EXPECT_EQ(Lines(pane.Screen()).size(), 24u);
  EXPECT_EQ(pane.Screen().find("enlarge"), std::string::npos);

  pane.Resize(90, 30);
  EXPECT_TRUE(pane.UntilRow(25, "row 25")) << pane.Screen();
  EXPECT_EQ(pane.Row(26), "");
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

// While the notice shows the run waits: a wait under way stands still, the run's clock with it (a
// title's three seconds go on where they were once the terminal is large enough), and the keys
// typed meanwhile answer nothing.
TEST_F(TerminalInTmux, WhileTheNoticeShowsTheRunWaits) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  pane.Keys("l");  // a wait of a second by the run's clock
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "key 1: 6C")) << pane.Screen();
  pane.Resize(60, 20);
  ASSERT_TRUE(pane.UntilScreenHas("enlarge the terminal")) << pane.Screen();
  pane.Keys("q");  // would end the driver, were it taken
  // The notice is kept up for two seconds on the machine's clock, twice the whole wait: this test
  // is about time, so it must let time pass. A wait whose clock ran on is over meanwhile.
  const auto shown = Clock::now();
  pane.Until([&] { return Clock::now() - shown >= std::chrono::seconds(2); });
  pane.Resize(80, 24);
  ASSERT_TRUE(pane.UntilScreenHas("waited ")) << pane.Screen();
  const std::string row = pane.Row(kWaitRow);
  const int waited_ms = std::atoi(row.substr(7).c_str());
  const int real_ms = std::atoi(row.substr(row.find(", ") + 2).c_str());
  EXPECT_GE(waited_ms, 1000) << row;
  // The two clocks part by the time the notice showed: two seconds, where a wait that ran on
  // under the notice leaves them a few milliseconds apart.
  EXPECT_GE(real_ms - waited_ms, 1000) << row;
  EXPECT_FALSE(pane.Finished()) << "a key typed under the notice was taken";
  pane.Keys("x");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 2: 78")) << pane.Screen();
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
}

TEST_F(TerminalInTmux, SignalsEndTheRunAndRestoreTheTerminal) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    TmuxPane pane(DriverCommand("colour"));
    ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
    EXPECT_NE(pane.PaneMode(), pane.File("stty.before"));  // the presenter's raw mode is on
    pid_t pid = std::atoi(pane.File("driver.pid").c_str());
    // Also guards the kill below: a missing file reads as 0, and kill with 0 would signal the
    // test's own process group.
    ASSERT_GT(pid, 0);
    kill(pid, signal_number);
    ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
    // The shell's form for an end by signal: SIGTERM, 15, gives 143. The driver gets there by
    // exiting with `end_status`.
    EXPECT_EQ(pane.Status(), 128 + signal_number);
    EXPECT_TRUE(pane.ModeRestored()) << pane.File("stty.before") << pane.File("stty.after");
  }
}

TEST_F(TerminalInTmux, SignalsThatEndTheProcessRestoreTheTerminalFirst) {
  // By default each of these ends the process. SIGRTMIN + 1 stands for the real-time signals.
  for (int signal_number : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,
                            SIGVTALRM, SIGPROF, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(signal_number));
    TmuxPane pane(DriverCommand("colour"));
    ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
    pid_t pid = std::atoi(pane.File("driver.pid").c_str());
    ASSERT_GT(pid, 0);
    kill(pid, signal_number);
    ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
    EXPECT_EQ(pane.Status(), 128 + signal_number);  // ended by that signal, as without us
    EXPECT_TRUE(pane.ModeRestored()) << pane.File("stty.before") << pane.File("stty.after");
    EXPECT_TRUE(pane.AlternateScreenLeft());
  }
}

// The process's state letter: R, S, T (stopped), Z (a zombie)...; empty when it is gone.
std::string ProcessState(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The line reads "42 (name) S ..." and the name may itself hold blanks and brackets, so the last
  // bracket is the one that closes it. The state letter comes two characters later.
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "";
}

// Alive and not a zombie.
bool Running(pid_t pid) {
  // A zombie has ended but keeps its /proc entry until its parent collects it, so an entry alone
  // does not mean the process is alive.
  std::string state = ProcessState(pid);
  return !state.empty() && state != "Z";
}

TEST_F(TerminalInTmux, ContinuedAfterAStopFromOutsideTakesTheTerminalBack) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  const std::string program_mode = pane.PaneMode();
  const std::string screen = pane.Screen();
  pid_t pid = std::atoi(pane.File("driver.pid").c_str());
  ASSERT_GT(pid, 0);

  // SIGSTOP cannot be caught, so the driver has no chance to put the terminal back before it
  // stops.
  kill(pid, SIGSTOP);
  // The signal is delivered in its own time; the terminal must not be changed while the driver
  // might still draw.
  ASSERT_TRUE(pane.Until([&] { return ProcessState(pid) == "T"; }));
  // What a shell does meanwhile: its own terminal mode, its own text over the screen.
  const std::string tty = Quote(pane.PaneTty());
  ::Run("stty sane -F " + tty + " && printf '\\033[H\\033[2J$ fg\\n' > " + tty);
  ASSERT_TRUE(pane.UntilScreenHas("$ fg")) << pane.Screen();
  // Without a real change of mode here, finding the old mode after SIGCONT would prove nothing.
  ASSERT_NE(pane.PaneMode(), program_mode);

  kill(pid, SIGCONT);
  EXPECT_TRUE(pane.Until([&] { return pane.Screen() == screen; })) << pane.Screen();
  // Checked once, without polling: the mode has to be back by the time the screen is.
  EXPECT_EQ(pane.PaneMode(), program_mode);
  // Keys come one by one again, and Ctrl+C is a key, not a signal.
  pane.Keys("a");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 1: 61")) << pane.Screen();
  pane.Keys("C-c");
  EXPECT_TRUE(pane.UntilRow(kKeyRow, "key 2: 03")) << pane.Screen();
  pane.Keys("q");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
  EXPECT_EQ(pane.Status(), 0);
  EXPECT_TRUE(pane.ModeRestored());
}

TEST_F(TerminalInTmux, EveryWayOutRestoresTheTerminal) {
  struct Case {
    const char* key;
    const char* way;
    int status;  // -1: any but 0 (a sanitizer reports a crash its own way)
  };
  for (const Case& c : {Case{"e", "exit without Restore", 3}, Case{"t", "std::terminate", -1},
                        Case{"s", "a crash", -1}, Case{"o", "a stack overflow", -1}}) {
    SCOPED_TRACE(c.way);
    TmuxPane pane(DriverCommand("colour"));
    ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
    pane.Keys(c.key);
    ASSERT_TRUE(pane.Until([&] { return pane.Finished(); }));
    // Holds for all four ways; the exact status is compared only where the case gives one.
    EXPECT_NE(pane.Status(), 0);
    if (c.status >= 0) {
      EXPECT_EQ(pane.Status(), c.status);
    }
    EXPECT_TRUE(pane.ModeRestored()) << pane.File("stty.before") << pane.File("stty.after");
  }
}

TEST_F(TerminalInTmux, RunEndsWhenTheTerminalGoesAway) {
  TmuxPane pane(DriverCommand("colour"));
  ASSERT_TRUE(pane.UntilRow(kKeyRow, "keys 0")) << pane.Screen();
  pid_t pid = std::atoi(pane.File("driver.pid").c_str());
  ASSERT_GT(pid, 0);
  // This takes the shell script away with the pane, so there may be no status file to wait for;
  // the process itself is watched instead.
  pane.Tmux("kill-pane -t pane");
  EXPECT_TRUE(pane.Until([&] { return !Running(pid); }));
}

// ---- The program itself ----

std::string ProgramCommand() {
  // The inner shell notes the program's process number, then becomes the program.
  return "sh -c 'echo $$ > program.pid; exec env PTREVOK_ADAPTER=color " +
         std::string(PTREVOK_BINARY) + "'";
}

// On the program's own screen (not the shell's before it), the cursor shows.
bool CursorShown(const TmuxPane& pane) {
  // Both flags are asked for in one command, so they describe the same moment.
  return pane.Tmux("display -p -t pane '#{alternate_on} #{cursor_flag}'") == "1 1\n";
}

TEST_F(TerminalInTmux, ProgramBreakAtTypedLineLeavesTheTerminalAsFound) {
  TmuxPane pane(ProgramCommand());
  // The program shows the cursor only while it reads a typed line.
  ASSERT_TRUE(pane.Until([&] { return CursorShown(pane); })) << pane.Screen();
  pane.Keys("1 2");
  pane.Keys("C-c");
  ASSERT_TRUE(pane.UntilScreenHas("Hit any key")) << pane.Screen();
  // The break alone does not end the program: it stays on its message until the next key.
  EXPECT_FALSE(pane.Finished());
  pane.Keys("x");
  ASSERT_TRUE(pane.Until([&] { return pane.Finished(); })) << pane.Screen();
  EXPECT_TRUE(pane.ModeRestored()) << pane.File("stty.before") << pane.File("stty.after");
}

TEST_F(TerminalInTmux, ProgramEndsOnSignalsAndLeavesTheTerminalAsFound) {
  // SIGTERM ends the run in order with its status; SIGQUIT ends the process at once, as by default.
  for (int signal_number : {SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal_number));
    TmuxPane pane(ProgramCommand());
    ASSERT_TRUE(pane.Until([&] { return CursorShown(pane); })) << pane.Screen();
    // Each exec keeps the process number, so the one the inner shell noted is now the program's.
    pid_t pid = std::atoi(pane.File("program.pid").c_str());
    ASSERT_GT(pid, 0);
    kill(pid, signal_number);
    ASSERT_TRUE(pane.Until([&] { return pane.Finished(); })) << pane.Screen();
    // 143 for SIGTERM and 131 for SIGQUIT, whether the program exits with that status or the
    // signal ends it.
    EXPECT_EQ(pane.Status(), 128 + signal_number);
    EXPECT_TRUE(pane.ModeRestored()) << pane.File("stty.before") << pane.File("stty.after");
    EXPECT_TRUE(pane.AlternateScreenLeft());
  }
}

}  // namespace
