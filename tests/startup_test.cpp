// Start-up: the display mode from the adapter, the configuration file, the failure report.
#include "flow/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "console/power_on.h"
#include "console/timing.h"
#include "flow/run.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each case runs in a directory of its own, the current directory while it runs.
class StartUpTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetProgramState();
    old_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("ptrevok-startup-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  fs::path Config() const { return dir_ / kConfigFileName; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path old_dir_;
  fs::path dir_;
};

TEST_F(StartUpTest, ConfigurationFileCases) {
  struct Case {
    const char* name;
    bool present;
    std::string before;
    std::string after;  // the file's bytes after start-up
    float entry_style;
    bool display_mode_applied;
  };
  const std::string kDefault = " 2 \r\n";
  const Case cases[] = {
      {"missing", false, "", kDefault, 2, true},
      {"default", true, kDefault, kDefault, 2, true},
      {"one", true, " 1 \r\n", " 1 \r\n", 1, true},
      {"two and a half", true, " 2.5 \r\n", " 2.5 \r\n", 2.5f, true},
      {"minus seven", true, "-7 \r\n", "-7 \r\n", -7, true},
      {"no line end", true, "2", "2", 2, true},
      {"blanks and line ends only", true, "  \r\n\r\n \t", kDefault, 2, true},
      {"line ends only", true, "\n\n", kDefault, 2, true},
      {"zero bytes", true, "", "", 0, false},
      {"not a number", true, "abc\r\n", "abc\r\n", 0, true},
      {"a number then text", true, "12abc\r\n", "12abc\r\n", 12, true},
      {"two numbers", true, " 3 , 4\r\n", " 3 , 4\r\n", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttachPlatform(platform);
    ResetProgramState();
    platform.adapter = VideoAdapter{false, 0, 3};  // colour text: display mode 2
    // Each case in a directory of its own.
    dir_ /= "case-" + std::to_string(&c - cases);
    fs::create_directory(dir_);
    fs::current_path(dir_);
    if (c.present) WriteBytes(Config(), c.before);
    EXPECT_EQ(StartUp(), Screen::Title);
    EXPECT_EQ(ReadBytes(Config()), c.after);
    EXPECT_EQ(EntryStyle, c.entry_style);
    EXPECT_EQ(DisplayMode, 2);
    // Display mode 2 sets 3 on 1 unless the file was empty.
    EXPECT_EQ(CurrentAttribute(), c.display_mode_applied ? 0x13 : 0x07);
    EXPECT_EQ(Files(), std::vector<std::string>{kConfigFileName}) << "no temporary file left";
    dir_ = dir_.parent_path();
    fs::current_path(dir_);
  }
}

TEST_F(StartUpTest, ASymbolicLinkIsReplacedNotWrittenThrough) {
  const fs::path target = dir_ / "target.txt";
  WriteBytes(target, "\r\n");
  fs::create_symlink(target, Config());
  StartUp();
  EXPECT_EQ(ReadBytes(target), "\r\n");
  EXPECT_FALSE(fs::is_symlink(Config()));
  EXPECT_EQ(ReadBytes(Config()), " 2 \r\n");
}

TEST_F(StartUpTest, ADanglingSymbolicLinkIsReplacedAndItsTargetNotCreated) {
  fs::create_symlink(dir_ / "nowhere", Config());
  StartUp();
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_EQ(ReadBytes(Config()), " 2 \r\n");
}

TEST_F(StartUpTest, ASymbolicLinkToAFileWithANumberIsReadAndLeftAlone) {
  const fs::path target = dir_ / "style.txt";
  WriteBytes(target, " 1 \r\n");
  fs::create_symlink(target, Config());
  StartUp();
  EXPECT_EQ(EntryStyle, 1);
  EXPECT_TRUE(fs::is_symlink(Config()));
}

TEST_F(StartUpTest, ADirectoryOfThatNameEndsStartUpWithAMessage) {
  fs::create_directory(Config());
  platform.Type("x");
  try {
    StartUp();
    FAIL() << "start-up went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "PTREVOK.CFG is a directory, not a file");
  }
  EXPECT_EQ(Rows(1, 2),
            "PTREVOK.CFG is a directory, not a file\nHit any key to return to system\n");
  EXPECT_TRUE(fs::is_directory(Config()));
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(StartUpTest, AFifoOfThatNameDoesNotHangStartUp) {
  ASSERT_EQ(mkfifo(Config().c_str(), 0600), 0);
  platform.Type("x");
  EXPECT_THROW(StartUp(), ProgramEnd);
  EXPECT_EQ(Rows(1, 1), "PTREVOK.CFG is not a regular file\n");
}

TEST_F(StartUpTest, AFileThatCannotBeWrittenEndsTheRunAfterAKey) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  platform.Type("x");
  try {
    StartUp();
    FAIL() << "start-up went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(Rows(1, 2),
            "Cannot create PTREVOK.CFG: Permission denied\nHit any key to return to system\n");
}

TEST_F(StartUpTest, AFailedWriteLeavesNoFileBehind) {
  // A file size limit of 0 makes the write fail, even for root.
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit zero = old_limit;
  zero.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &zero);
  platform.Type("x");
  std::string message;
  try {
    StartUp();
  } catch (const ProgramEnd& end) {
    message = end.message;
  }
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(message, "Cannot write PTREVOK.CFG: File too large");
  EXPECT_EQ(Rows(1, 2),
            "Cannot write PTREVOK.CFG: File too large\nHit any key to return to system\n");
  EXPECT_TRUE(Files().empty());
}

TEST_F(StartUpTest, AnUnreadableFileEndsStartUpWithAMessageAndIsLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads everything";
  WriteBytes(Config(), " 1 \r\n");
  fs::permissions(Config(), fs::perms::none);
  platform.Type("x");
  EXPECT_THROW(StartUp(), ProgramEnd);
  EXPECT_EQ(Rows(1, 1), "Cannot read PTREVOK.CFG: Permission denied\n");
  fs::permissions(Config(), fs::perms::owner_read);
  EXPECT_EQ(ReadBytes(Config()), " 1 \r\n");
}

TEST_F(StartUpTest, DisplayModeAndScreenFromTheAdapter) {
  struct Case {
    VideoAdapter adapter;
    int display_mode;
    ScreenMode mode;
    std::uint8_t palette0;
  };
  const Case cases[] = {
      {{false, 0, 7}, 1, ScreenMode::Text, 0},
      {{false, 0, 3}, 2, ScreenMode::Text, 0},
      {{true, 9, 3}, 3, ScreenMode::Graphics, 1},
  };
  WriteBytes(Config(), " 1 \r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display_mode);
    AttachPlatform(platform);
    platform.adapter = c.adapter;
    StartUp();
    EXPECT_EQ(DisplayMode, c.display_mode);
    EXPECT_EQ(CurrentScreen().mode, c.mode);
    EXPECT_EQ(CurrentScreen().palette[0], c.palette0);
  }
}

TEST_F(StartUpTest, StartUpSeedsTheRandomSourceAndFillsTheMenu) {
  platform.wall = {0, 0, 1, 50};
  StartUp();
  EXPECT_EQ(RandomState(), 4192256u);
  EXPECT_EQ(MenuLabels[1], "Addition");
  EXPECT_EQ(MenuLabels[6], "End Program");
  EXPECT_EQ(MenuSelection, 1);
}

TEST_F(ConsoleTest, FailureReportForCodeFiveAtPlace1100) {
  MoveCursor(3, 1);
  try {
    FailureReport(Failure{5, 1100});
    FAIL() << "the report returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    // The report's line, then what it means, for standard error.
    EXPECT_EQ(end.message, " 5" + std::string(12, ' ') + " 1100\n" +
                               "failure 5 (Illegal function call) at place 1100");
  }
  // " 5 ", blanks to column 14, then " 1100 " from column 15.
  EXPECT_EQ(DumpRow(CurrentScreen(), 3).substr(0, 21), " 5 " + std::string(11, ' ') + " 1100  ");
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(ConsoleTest, FailureReportStaysOnAWindowUntilAKeyOrTheWindowCloses) {
  struct Case {
    const char* what;
    bool sees_standard_error;
    bool window_closed;
    std::size_t keys_left;  // of the one key scripted
  };
  const Case cases[] = {
      {"a terminal: the report goes to standard error at once", true, false, 1},
      {"a window: the report waits for a key", false, false, 0},
      {"a window closed on the report", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessPlatform headless;
    headless.sees_standard_error = c.sees_standard_error;
    headless.Type("x");
    std::string shown;
    headless.on_present = [&](const ScreenState& screen) {
      shown = DumpRow(screen, 3).substr(0, 20);
      if (c.window_closed) Keys().end_requested = true;
    };
    AttachPlatform(headless);
    MoveCursor(3, 1);
    int status = -1;
    try {
      FailureReport(Failure{5, 1300});
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(headless.KeysLeft(), c.keys_left);
    EXPECT_EQ(shown, c.sees_standard_error ? "" : " 5" + std::string(12, ' ') + " 1300 ");
  }
}

}  // namespace
