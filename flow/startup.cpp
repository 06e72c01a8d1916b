// Start-up in its fixed order, the configuration file and the failure report.
//
// The configuration file is replaced only when it is missing or holds nothing but blanks, tabs
// and line ends. The default is written to a temporary file in the same directory and renamed
// over the old name, so a symbolic link is replaced rather than written through and no reader
// ever sees half a file. Anything else in the file is read, never replaced: its first item
// (up to a blank, comma or line end) is taken as a number the way NumberValue reads one, so text
// that is not a number counts as 0.
#include "flow/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/keyboard.h"
#include "console/number_format.h"
#include "console/timing.h"
#include "console/toolbox.h"
#include "program/program_state.h"

namespace {

constexpr char kDefaultConfig[] = " 2 \r\n";
constexpr std::size_t kConfigReadLimit = 4096;  // the first item is all that is read

bool IsBlankOrLineEnd(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Shows why the run cannot go on, waits for a key and ends the run.
[[noreturn]] void StopWithMessage(const std::string& message) {
  WriteLine(message);
  WriteText("Hit any key to return to system");
  WaitForKey();
  NewLine();
  RestoreConsole();
  throw ProgramEnd{1, message};
}

std::string Reason(int error) {
  return std::strerror(error);
}

void WriteDefaultConfiguration() {
  char temp_name[] = "PTREVOK.CFG.XXXXXX";
  const int fd = mkstemp(temp_name);
  if (fd < 0)
    StopWithMessage(std::string("Cannot create ") + kConfigFileName + ": " + Reason(errno));
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  const std::size_t size = sizeof kDefaultConfig - 1;
  const bool written = write(fd, kDefaultConfig, size) == static_cast<ssize_t>(size);
  const int write_error = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(temp_name, kConfigFileName) != 0) {
    const int error = !written ? write_error : errno;
    unlink(temp_name);
    StopWithMessage(std::string("Cannot write ") + kConfigFileName + ": " + Reason(error));
  }
}

enum class Contents { Missing, Empty, NoNumber, Number };

// Reads the start of the file; `item` gets its first item.
Contents ReadConfigFile(std::string& item) {
  // Non-blocking, so that a FIFO of that name cannot hang start-up.
  const int fd = open(kConfigFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Contents::Missing;
    StopWithMessage(std::string("Cannot read ") + kConfigFileName + ": " + Reason(errno));
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    StopWithMessage(std::string(kConfigFileName) + (S_ISDIR(info.st_mode)
                                                        ? " is a directory, not a file"
                                                        : " is not a regular file"));
  }
  std::string data(kConfigReadLimit, '\0');
  const ssize_t got = read(fd, data.data(), data.size());
  const int read_error = errno;
  close(fd);
  if (got < 0)
    StopWithMessage(std::string("Cannot read ") + kConfigFileName + ": " + Reason(read_error));
  data.resize(static_cast<std::size_t>(got));
  if (data.empty()) return Contents::Empty;

  std::size_t at = 0;
  while (at < data.size() && IsBlankOrLineEnd(data[at])) ++at;
  if (at == data.size()) return Contents::NoNumber;
  std::size_t end = at;
  while (end < data.size() && !IsBlankOrLineEnd(data[end]) && data[end] != ',') ++end;
  item = data.substr(at, end - at);
  return Contents::Number;
}

void ApplyDisplayMode() {
  switch (DisplayMode) {
    case 1:
      SetScreenMode(ScreenMode::Text);
      break;
    case 2:
      SetScreenMode(ScreenMode::Text);
      SetColours(3, 1);
      break;
    default:
      SetScreenMode(ScreenMode::Graphics);
      SetColours(15, 1);
      break;
  }
}

}  // namespace

ConfigOutcome ReadConfiguration() {
  for (;;) {
    std::string item;
    switch (ReadConfigFile(item)) {
      case Contents::Missing:
      case Contents::NoNumber:
        WriteDefaultConfiguration();
        continue;
      case Contents::Empty:
        return ConfigOutcome::Empty;
      case Contents::Number:
        EntryStyle = static_cast<float>(NumberValue(item));
        return ConfigOutcome::Read;
    }
  }
}

Screen StartUp() {
  ClearScreen();
  DisplayMode = DisplayModeForClass(ProbeAdapterClass(CurrentPlatform().Adapter()));
  MenuLabels = {"",         "Addition",     "Subtraction", "Multiplication",
                "Division", "Toggle Sound", "End Program"};
  MenuSelection = 1;
  SeedRandomFromClock();
  if (ReadConfiguration() == ConfigOutcome::Read) {
    ApplyDisplayMode();
    AnswerTally = {};
    ClearScreen();
  }
  return Screen::Title;
}

void FailureReport(const Failure& failure) {
  WriteInteger(failure.code);
  // Blanks up to the start of the next 14-column print zone.
  const int zone = ((CursorColumn() - 1) / 14 + 1) * 14 + 1;
  while (CursorColumn() < zone && CursorColumn() <= kColumns) PutChar(' ');
  WriteInteger(failure.place);
  NewLine();
  if (!CurrentPlatform().PupilSeesStandardError()) {
    try {
      WaitForKey();
    } catch (const ProgramEnd&) {
      // The window was closed on the report: it was seen, and the run ends as a failure.
    }
  }
  RestoreConsole();
  // The report once more, as it reads from the start of a line, for standard error: the screen it
  // was written on goes when the terminal is restored.
  std::string report = FormatInteger(failure.code) + " ";
  report.resize(14, ' ');
  report += FormatInteger(failure.place);
  throw ProgramEnd{1, report + "\nfailure " + std::to_string(failure.code) +
                          (failure.code == kIllegalFunctionCall ? " (Illegal function call)" : "") +
                          " at place " + std::to_string(failure.place)};
}
