// Start-up: the display mode from the adapter, the configuration file, the failure report.
#include "flow/startup.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "console/power_on.h"
#include "console/timing.h"
#include "flow/config_file.h"
#include "flow/config_store.h"
#include "flow/config_text.h"
#include "flow/failure_report.h"
#include "flow/run.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"
#include "tests/support/program_start.h"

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

  // Why no user without privileges can be had here, or empty when one can. As root the case's
  // directory is given to nobody, and a child becomes nobody and reaches it: neither holds in a
  // user namespace that maps root alone, nor on a file system that refuses other users whatever
  // the mode bits say (FUSE's, as reprotest builds on).
  std::string NoSecondUser() {
    constexpr uid_t kNobody = 65534;
    if (geteuid() != 0) return {};
    if (chown(dir_.c_str(), kNobody, kNobody) != 0) {
      return std::string("root cannot give a directory to nobody here: ") + std::strerror(errno);
    }
    const pid_t child = fork();
    if (child == 0) {
      const bool reached = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 &&
                           setuid(kNobody) == 0 && access(dir_.c_str(), R_OK | W_OK | X_OK) == 0;
      _exit(reached ? 0 : 1);
    }
    int status = 0;
    const bool ended = child > 0 && program_start::Reap(child, status);
    const bool given_back = chown(dir_.c_str(), 0, 0) == 0;
    if (!ended || !given_back || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return "no user but root can reach the test's directory here";
    }
    return {};
  }

  // Runs `body` in a child process as a user without privileges (nobody, when the tests run as
  // root, as they do on CI, for whom every permission check passes) and returns what it
  // reported. The case's directory is that user's.
  std::string RunUnprivileged(const std::function<std::string()>& body) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0) {
      EXPECT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    }
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      std::string text;
      if (geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        text = "could not drop privileges";
      } else {
        text = body();
      }
      const bool written = write(report[1], text.data(), text.size()) == ssize_t(text.size());
      _exit(written ? 0 : 1);
    }
    close(report[1]);
    std::string text;
    program_start::ReadUntil(report[0], text, [](const std::string&) { return false; });
    close(report[0]);
    int status = 0;
    EXPECT_TRUE(program_start::Reap(child, status)) << "the child never ended, and was killed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return text;
  }
  // Start-up in a child without privileges, after `prepare`, with one key for the message: the
  // message, its status and the two rows that show it.
  std::string StartUpUnprivileged(const std::function<void()>& prepare = [] {}) {
    return RunUnprivileged([this, &prepare] {
      prepare();
      platform.Type("x");
      std::string message = "start-up went on";
      try {
        StartUp();
      } catch (const ProgramEnd& end) {
        message = end.message + " (status " + std::to_string(end.status) + ")";
      }
      return message + "\n" + Rows(1, 2);
    });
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
      // However far the first item stands, and wherever the reads happen to split it.
      {"5000 blanks then 1", true, std::string(5000, ' ') + "1", std::string(5000, ' ') + "1", 1,
       true},
      {"21 across byte 4096", true, std::string(4095, ' ') + "21", std::string(4095, ' ') + "21",
       21, true},
      {"21 across byte 65536", true, std::string(65535, '\n') + "21\r\n",
       std::string(65535, '\n') + "21\r\n", 21, true},
      {"blanks beyond the first read", true, std::string(200000, ' '), kDefault, 2, true},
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
    EXPECT_EQ(StartUp(), Step::Title);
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
  if (const std::string why = NoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  const std::string shown = StartUpUnprivileged(
      [this] { fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec); });
  EXPECT_EQ(shown,
            "Cannot create PTREVOK.CFG: Permission denied (status 1)\n"
            "Cannot create PTREVOK.CFG: Permission denied\nHit any key to return to system\n");
  EXPECT_TRUE(Files().empty());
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
  if (const std::string why = NoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  WriteBytes(Config(), " 1 \r\n");
  fs::permissions(Config(), fs::perms::none);
  EXPECT_EQ(StartUpUnprivileged(),
            "Cannot read PTREVOK.CFG: Permission denied (status 1)\n"
            "Cannot read PTREVOK.CFG: Permission denied\nHit any key to return to system\n");
  fs::permissions(Config(), fs::perms::owner_read);
  EXPECT_EQ(ReadBytes(Config()), " 1 \r\n");
}

// In a directory the user may write, a blank file that only its owner may write: renaming over
// it would be allowed, but it is not the user's to replace.
TEST_F(StartUpTest, ABlankFileTheUserMayNotWriteIsLeftAsItWas) {
  if (const std::string why = NoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  WriteBytes(Config(), "  \r\n");
  fs::permissions(Config(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct stat before {};
  ASSERT_EQ(stat(Config().c_str(), &before), 0);
  EXPECT_EQ(StartUpUnprivileged(),
            "Cannot write PTREVOK.CFG: Permission denied (status 1)\n"
            "Cannot write PTREVOK.CFG: Permission denied\nHit any key to return to system\n");
  struct stat after {};
  ASSERT_EQ(stat(Config().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(ReadBytes(Config()), "  \r\n");
  EXPECT_EQ(Files(), std::vector<std::string>{kConfigFileName});
}

// The same file, writable by its owner's group, which the user belongs to: replaced, keeping
// the mode it had.
TEST_F(StartUpTest, ABlankFileTheUserMayWriteIsReplacedInItsOwnMode) {
  if (const std::string why = NoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  WriteBytes(Config(), "\t\r\n");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Config().c_str(), 0, 65534), 0);
  }
  fs::permissions(Config(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write);
  const std::string shown = RunUnprivileged([] {
    try {
      StartUp();
    } catch (const ProgramEnd& end) {
      return end.message;
    }
    return std::to_string(EntryStyle);
  });
  EXPECT_EQ(shown, "2.000000");
  EXPECT_EQ(ReadBytes(Config()), " 2 \r\n");
  EXPECT_EQ(fs::status(Config()).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::group_write);
}

// Reading the holes of a sparse file costs as much as reading real zero bytes; the item ends at
// the first of them, so start-up reads no further, however large the file.
TEST_F(StartUpTest, AHugeSparseFileIsReadOnlyToTheEndOfItsFirstItem) {
  WriteBytes(Config(), std::string(5000, ' '));
  // A terabyte where the filesystem allows it: read through, that would take many minutes.
  if (truncate(Config().c_str(), off_t{1} << 40) != 0) {
    ASSERT_EQ(truncate(Config().c_str(), off_t{1} << 30), 0);
  }
  const auto size = fs::file_size(Config());
  EXPECT_EQ(StartUp(), Step::Title);
  EXPECT_EQ(EntryStyle, 0);  // a zero byte is no number
  EXPECT_EQ(CurrentAttribute(), 0x13) << "read as a file with an item, so the colours are set";
  EXPECT_EQ(fs::file_size(Config()), size);
}

// Only what is provably a leftover of the program's own goes: a name of its own making (the
// marker), a regular file of this user's, unlocked (a running writer holds the lock), holding no
// more than the default line. A teacher's files beside it are never touched.
TEST_F(StartUpTest, TemporaryFilesLeftByAKilledRunAreRemovedAndOthersKept) {
  enum class Kind { File, Locked, OtherUsers, Link, Directory };
  struct Case {
    const char* name;
    Kind kind;
    std::string bytes;
    bool removed;
  };
  const Case cases[] = {
      {"PTREVOK.CFG.ptrevok-new-a1B2c3", Kind::File, " 2 \r\n", true},
      {"PTREVOK.CFG.ptrevok-new-Zz9Yy8", Kind::File, "", true},            // killed before it wrote
      {"PTREVOK.CFG.ptrevok-new-000000", Kind::File, " 2 ", true},         // killed as it wrote
      {"PTREVOK.CFG.ptrevok-new-Locked", Kind::Locked, " 2 \r\n", false},  // still being written
      {"PTREVOK.CFG.ptrevok-new-notes1", Kind::File, "my notes\n", false},
      {"PTREVOK.CFG.ptrevok-new-second", Kind::File, " 2 \r\n 2 \r\n", false},
      {"PTREVOK.CFG.ptrevok-new-others", Kind::OtherUsers, " 2 \r\n", false},
      {"PTREVOK.CFG.ptrevok-new-link00", Kind::Link, "", false},
      {"PTREVOK.CFG.ptrevok-new-dir000", Kind::Directory, "", false},
      {"PTREVOK.CFG.ptrevok-new-abc12", Kind::File, "", false},  // not the program's name
      {"PTREVOK.CFG.ptrevok-new-a1B2c3d", Kind::File, "", false},
      {"PTREVOK.CFG.ptrevok-new-a1-2.3", Kind::File, "", false},
      {"PTREVOK.CFG.ptrevok-new-a1B2c3.bak", Kind::File, "", false},
      // Short files that are not a part of the default line are somebody's.
      {"PTREVOK.CFG.ptrevok-new-short1", Kind::File, " 1 \r\n", false},
      {"PTREVOK.CFG.ptrevok-new-short2", Kind::File, "12345", false},
      {"PTREVOK.CFG.ptrevok-new-short3", Kind::File, " 2\r\n", false},
      {"PTREVOK.CFG.ptrevok-new-short4", Kind::File, "x", false},
      // The teacher's own files, whatever they hold.
      {"PTREVOK.CFG.backup", Kind::File, " 1 \r\n", false},
      {"PTREVOK.CFG.school", Kind::File, " 2 \r\n", false},
      {"PTREVOK.CFG.bak", Kind::File, " 1 ", false},
      {"PTREVOK.CFG.a1B2c3", Kind::File, "", false},
      {"PTREVOK.CFG.Notes1", Kind::OtherUsers, "", false},
  };
  // As root in a directory everybody may write (a shared /tmp, say); other users' files
  // only where root can give a file away.
  const bool root = geteuid() == 0;
  const bool others = root && NoSecondUser().empty();
  if (root) fs::permissions(dir_, fs::perms::all | fs::perms::sticky_bit);
  WriteBytes(Config(), " 1 \r\n");
  WriteBytes(dir_ / "elsewhere", " 2 \r\n");
  std::vector<int> locks;
  std::vector<std::string> kept = {"PTREVOK.CFG", "elsewhere"};
  for (const Case& c : cases) {
    const fs::path path = dir_ / c.name;
    if (c.kind == Kind::OtherUsers && !others) continue;
    if (c.kind == Kind::Link) {
      fs::create_symlink(dir_ / "elsewhere", path);
    } else if (c.kind == Kind::Directory) {
      fs::create_directory(path);
    } else {
      WriteBytes(path, c.bytes);
    }
    if (c.kind == Kind::OtherUsers) {
      EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    if (c.kind == Kind::Locked) {
      locks.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
      EXPECT_EQ(flock(locks.back(), LOCK_EX), 0);
    }
    if (!c.removed) kept.push_back(c.name);
  }
  StartUp();
  for (int fd : locks) close(fd);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Files(), kept);
  EXPECT_EQ(ReadBytes(dir_ / "elsewhere"), " 2 \r\n");
  EXPECT_EQ(EntryStyle, 1);
}

// The writer holds the lock on its temporary file for as long as the file lives, so that a start-up
// beside it never takes the file for a killed run's leftover while it is being written.
TEST_F(StartUpTest, TheWriterHoldsTheLockOnItsTemporaryFile) {
  for (const char* before : {"", "  \r\n"}) {  // a new file, and one put in a blank one's place
    SCOPED_TRACE(testing::Message() << "before: \"" << before << "\"");
    fs::remove(Config());
    if (*before != '\0') WriteBytes(Config(), before);
    static int lock_error;
    lock_error = 0;
    before_placing_config = [](const char* name) {
      const int fd = open(name, O_RDONLY | O_CLOEXEC);
      lock_error = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
      close(fd);
    };
    StartUp();
    before_placing_config = nullptr;
    EXPECT_EQ(lock_error, EWOULDBLOCK);
    EXPECT_EQ(ReadBytes(Config()), " 2 \r\n");
  }
}

TEST_F(StartUpTest, ANewFileNeverReplacesWhatStandsUnderTheName) {
  struct Case {
    const char* name;
    std::function<void()> make_target;
    int error;
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"a file that appeared", [this] { WriteBytes(Config(), " 1 \r\n"); }, EEXIST},
      {"a dangling link", [this] { fs::create_symlink(dir_ / "nowhere", Config()); }, EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Config());
    WriteBytes(dir_ / "new", " 2 \r\n");
    c.make_target();
    const auto before = fs::symlink_status(Config()).type();
    const std::string old_bytes = c.error == 0 ? "" : ReadBytes(Config());
    errno = 0;
    EXPECT_EQ(PlaceNewFile("new", kConfigFileName), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
    if (c.error == 0) {
      EXPECT_EQ(ReadBytes(Config()), " 2 \r\n");
      EXPECT_FALSE(fs::exists(dir_ / "new"));
    } else {
      EXPECT_EQ(fs::symlink_status(Config()).type(), before);
      EXPECT_EQ(ReadBytes(Config()), old_bytes);
      EXPECT_EQ(ReadBytes(dir_ / "new"), " 2 \r\n");
      fs::remove(dir_ / "new");
    }
  }
}

// The new file's mode is the user's usual one: what the umask leaves of 0666.
TEST_F(StartUpTest, ANewFileTakesItsModeFromTheUmask) {
  for (const mode_t mask : {mode_t{077}, mode_t{027}, mode_t{002}}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
    fs::remove(Config());
    const mode_t old_mask = umask(mask);
    StartUp();
    umask(old_mask);
    struct stat info {};
    ASSERT_EQ(stat(Config().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(ReadBytes(Config()), " 2 \r\n");
  }
}

// Someone else writes a number into the blank file while start-up makes the default to put in
// its place: their file stands, and its number is read.
TEST_F(StartUpTest, ABlankFileFilledMeanwhileIsNotReplaced) {
  struct Case {
    const char* name;
    void (*write)(const char* temporary_name);
    std::string after;
  };
  const Case cases[] = {
      {"filled where it stands",
       [](const char*) {
         std::ofstream(kConfigFileName, std::ios::binary | std::ios::app) << "1\r\n";
       },
       "  \r\n1\r\n"},
      {"replaced by a file of theirs",
       [](const char*) {
         WriteBytes("theirs", " 1 \r\n");
         fs::rename("theirs", kConfigFileName);
       },
       " 1 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttachPlatform(platform);
    ResetProgramState();
    WriteBytes(Config(), "  \r\n");
    before_placing_config = c.write;
    StartUp();
    before_placing_config = nullptr;
    EXPECT_EQ(ReadBytes(Config()), c.after);
    EXPECT_EQ(EntryStyle, 1);
    EXPECT_EQ(Files(), std::vector<std::string>{kConfigFileName}) << "no temporary file left";
  }
}

// A configuration file held in memory; `meanwhile` writes as another writer would, just before
// each put.
struct MemoryStore final : ConfigStore {
  std::optional<std::string> file, taken;
  void (*meanwhile)(std::optional<std::string>& file) = nullptr;
  int reads = 0;
  ConfigContents Read(std::string& item) override {
    ++reads;
    taken = file;
    return file ? ScanConfiguration(*file, item) : ConfigContents::Missing;
  }
  bool PutDefault() override {
    if (meanwhile != nullptr) meanwhile(file);
    if (file != taken) return false;
    file = kDefaultConfig;
    return true;
  }
};

// The rules over a store of any kind, the page's among them: the default is put in only where
// the store still holds what was read, and the file is read again after every attempt to put it.
TEST_F(ConsoleTest, TheRulesPutTheDefaultOnlyOverWhatWasRead) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    void (*meanwhile)(std::optional<std::string>& file);
    std::string outcome;  // EntryStyle, or the message that ended the run
    std::optional<std::string> after;
    int reads;
  };
  const Case cases[] = {
      {"missing", std::nullopt, nullptr, "2", " 2 \r\n", 2},
      {"empty", "", nullptr, "0", "", 1},
      {"a number written meanwhile", "\r\n", [](auto& file) { file = " 1 \r\n"; }, "1", " 1 \r\n",
       2},
      {"blanks added at every attempt", " ", [](auto& file) { *file += ' '; },
       "PTREVOK.CFG keeps changing", std::string(9, ' '), 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    MemoryStore store;
    store.file = c.before;
    store.meanwhile = c.meanwhile;
    platform.Type("x");
    std::string outcome;
    try {
      ReadConfigurationFrom(store);
      outcome = std::to_string(int(EntryStyle));
    } catch (const ProgramEnd& end) {
      outcome = end.message;
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(store.file, c.after);
    EXPECT_EQ(store.reads, c.reads);
  }
}

// Colour text: the screen the title begins on is cleared in the display mode's colours, blue
// from edge to edge, not only set to write in them.
TEST_F(StartUpTest, DisplayModeTwoLeavesTheWholeScreenBlue) {
  WriteBytes(Config(), " 1 \r\n");
  platform.adapter = VideoAdapter{false, 0, 3};
  StartUp();
  EXPECT_EQ(DumpBackground(CurrentScreen()), Repeat(std::string(80, '1') + "\n", 25));
  EXPECT_EQ(DumpForeground(CurrentScreen()), Repeat(std::string(80, '3') + "\n", 25));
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
