// A directory of the test's own in the temporary directory (TMPDIR, or /tmp when it is unset or
// not a directory), removed with all it holds when the test is done.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
 public:
  explicit TempDir(const std::string& name) {
    std::string pattern = Base() + "/ptrevok-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Where temporary directories go: TMPDIR as the shell's tools read it.
  static std::string Base() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::error_code error;
    if (tmpdir != nullptr && *tmpdir != '\0' && std::filesystem::is_directory(tmpdir, error)) {
      return tmpdir;
    }
    return "/tmp";
  }

 private:
  std::string path_;
};
