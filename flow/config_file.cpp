// The configuration file on the native platforms, PTREVOK.CFG in the current directory: read at
// start-up, and written only to create it or to replace one that holds no number.
//
// The file is replaced only when it is missing or holds nothing but blanks, tabs and line ends.
// The default is written to a temporary file in the same directory and then given the name, so a
// symbolic link is replaced rather than written through and no reader ever sees half a file.
// Anything else in the file is read, never replaced: its first item (up to a blank, comma or line
// end) is taken as a number the way NumberValue reads one, so text that is not a number counts
// as 0.
//
// Others (another instance, another user) may change the directory meanwhile: a file that
// appears where none stood is never replaced, a blank file is replaced only while it is still
// the one that was read and only for a user who may write it, and a temporary file stays locked
// for as long as it lives, so that a later start-up can tell one left by a killed run from one
// still being written. A leftover is removed only when nothing else could be meant: a name of the
// program's own making, a file of this user's, unlocked, holding no more than the default line.
// Every other file beside PTREVOK.CFG is the user's and never touched.
#include "flow/config_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "flow/config_store.h"
#include "flow/config_text.h"

namespace {

// The marker after the configuration file's name is the program's own, a name nobody gives a
// file of theirs; six letters or digits take the place of the X's (NewTemporaryName).
constexpr char kTemporaryTemplate[] = "PTREVOK.CFG.ptrevok-new-XXXXXX";
constexpr std::size_t kReadChunk = 64 * 1024;
// A directory that changes under every attempt is given up on rather than raced for ever.
constexpr int kAttempts = 8;

[[noreturn]] void StopWithError(const char* what, int error) {
  StopWithMessage(std::string(what) + " " + kConfigFileName + ": " + std::strerror(error));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name made from the template: the marker, then six letters or digits.
bool IsTemporaryName(std::string_view name) {
  constexpr std::size_t kPrefix = sizeof kTemporaryTemplate - 7;
  if (name.size() != sizeof kTemporaryTemplate - 1 ||
      name.substr(0, kPrefix) != std::string_view(kTemporaryTemplate, kPrefix))
    return false;
  for (char c : name.substr(kPrefix)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Six letters or digits in place of the template's X's, others at each call.
void NewTemporaryName(char (&name)[sizeof kTemporaryTemplate]) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t calls = 0;
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 30) ^
           (std::uint64_t(getpid()) << 40) ^ (++calls << 52);
  }
  std::memcpy(name, kTemporaryTemplate, sizeof name);
  for (char* c = name + sizeof name - 7; *c != '\0'; ++c, bits /= sizeof kAlphabet - 1)
    *c = kAlphabet[bits % (sizeof kAlphabet - 1)];
}

// What a temporary file can hold: nothing yet, or some or all of the default line.
bool HoldsAtMostTheDefault(int fd) {
  char bytes[sizeof kDefaultConfig] = {};
  ssize_t got;
  do {
    got = pread(fd, bytes, sizeof bytes, 0);
  } while (got < 0 && errno == EINTR);
  return got >= 0 && std::size_t(got) < sizeof kDefaultConfig &&
         std::memcmp(bytes, kDefaultConfig, std::size_t(got)) == 0;
}

// Temporary files whose writer is gone: a running writer holds the lock. The lock is taken
// before the bytes are looked at, so no writer can add to them meanwhile.
void RemoveLeftoverTemporaryFiles() {
  DIR* dir = opendir(".");
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const int fd = open(entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat file_info {};
    struct stat name_info {};
    if (fstat(fd, &file_info) == 0 && S_ISREG(file_info.st_mode) && file_info.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && HoldsAtMostTheDefault(fd) &&
        lstat(entry->d_name, &name_info) == 0 && SameFile(file_info, name_info))
      unlink(entry->d_name);
    close(fd);
  }
  closedir(dir);
}

// A temporary file beside the configuration file, removed again unless it was given the name.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (linked_) unlink(name_);
    if (fd_ >= 0) close(fd_);
  }

  // False with errno set when no file could be made. The file is made as any new file here is
  // (the umask, or the directory's default ACL, applied by the kernel to 0666): reading the
  // umask would mean changing it, for a moment, under the program's other threads.
  bool Create() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      NewTemporaryName(name_);
      fd_ = open(name_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno == EEXIST) continue;
      if (fd_ < 0) return false;
      // Where locks are not to be had, no other start-up can take one either, and so none
      // removes this file.
      flock(fd_, LOCK_EX);
      struct stat info {};
      if (fstat(fd_, &info) == 0 && info.st_nlink > 0) {
        linked_ = true;
        return true;
      }
      // Another start-up took it for a leftover in the moment before it was locked.
      close(fd_);
      fd_ = -1;
    }
    errno = EAGAIN;
    return false;
  }

  void SetMode(mode_t mode) { fchmod(fd_, mode); }
  bool Write(std::string_view bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  const char* Name() const { return name_; }
  void Placed() { linked_ = false; }

 private:
  char name_[sizeof kTemporaryTemplate] = {};
  int fd_ = -1;
  bool linked_ = false;
};

// What reading found under the name.
struct Found {
  ConfigContents contents = ConfigContents::Missing;
  std::string item;
  bool dangling_link = false;  // when Missing: the name is a symbolic link to nothing
  struct stat name_info {};    // the name itself, a link not followed
  struct stat file_info {};    // the file that was read
};

Found ReadConfigFile() {
  Found found;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // Non-blocking, so that a FIFO of that name cannot hang start-up.
    fd = open(kConfigFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    if (errno != ENOENT) StopWithError("Cannot read", errno);
    if (lstat(kConfigFileName, &found.name_info) != 0) return found;
    if (S_ISLNK(found.name_info.st_mode)) {
      found.dangling_link = true;
      return found;
    }
    // A file appeared between the two looks: read it.
    if (attempt == kAttempts) StopWithError("Cannot read", ENOENT);
  }
  if (fstat(fd, &found.file_info) != 0 || !S_ISREG(found.file_info.st_mode)) {
    close(fd);
    StopWithMessage(std::string(kConfigFileName) + (S_ISDIR(found.file_info.st_mode)
                                                        ? " is a directory, not a file"
                                                        : " is not a regular file"));
  }
  if (lstat(kConfigFileName, &found.name_info) != 0) found.name_info = found.file_info;
  // Only as far as the first item: blanks before it are read however many there are, and a
  // sparse file of a thousand million zero bytes ends its item at the first.
  ConfigScanner scanner;
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      StopWithError("Cannot read", error);
    }
    if (got == 0 || scanner.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got))))
      break;
  }
  close(fd);
  found.item = scanner.Item();
  found.contents = scanner.Contents();
  return found;
}

// Whether the name still stands for what was read: the same link or file, of the same size.
bool Unchanged(const Found& found) {
  struct stat name_info {};
  if (lstat(kConfigFileName, &name_info) != 0 || !SameFile(name_info, found.name_info))
    return false;
  if (found.contents == ConfigContents::Missing) return true;
  struct stat file_info {};
  return stat(kConfigFileName, &file_info) == 0 && SameFile(file_info, found.file_info) &&
         file_info.st_size == found.file_info.st_size;
}

// Writes the default in place of what was found. Returns false, having changed nothing, when the
// name no longer stands for what was found; the file is then read again.
bool WriteDefaultConfiguration(const Found& found) {
  const bool blank_file = found.contents == ConfigContents::NoNumber;
  // Renaming needs only the directory's permission; replacing a file is for a user who may
  // write the file itself.
  if (blank_file && faccessat(AT_FDCWD, kConfigFileName, W_OK, AT_EACCESS) != 0)
    StopWithError("Cannot write", errno);
  TemporaryFile temp;
  if (!temp.Create()) StopWithError("Cannot create", errno);
  // The replacement of a blank file keeps the file's mode; a new file has the one it was made with.
  if (blank_file) temp.SetMode(found.file_info.st_mode & 0777);
  if (!temp.Write(kDefaultConfig)) StopWithError("Cannot write", errno);
  if (before_placing_config != nullptr) before_placing_config(temp.Name());
  if (!blank_file && !found.dangling_link) {
    if (!PlaceNewFile(temp.Name(), kConfigFileName)) {
      if (errno == EEXIST) return false;
      StopWithError("Cannot write", errno);
    }
    temp.Placed();
    return true;
  }
  if (!Unchanged(found)) return false;
  if (std::rename(temp.Name(), kConfigFileName) != 0) StopWithError("Cannot write", errno);
  temp.Placed();
  return true;
}

// The file in the current directory, as start-up's rules see it.
class FileStore final : public ConfigStore {
 public:
  ConfigContents Read(std::string& item) override {
    found_ = ReadConfigFile();
    item = found_.item;
    return found_.contents;
  }
  bool PutDefault() override { return WriteDefaultConfiguration(found_); }

 private:
  Found found_;
};

}  // namespace

bool PlaceNewFile(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  // A filesystem without that rename: a hard link never replaces either.
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

ConfigOutcome ReadConfiguration() {
  RemoveLeftoverTemporaryFiles();
  FileStore store;
  return ReadConfigurationFrom(store);
}
