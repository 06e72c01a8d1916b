// The tests' temporary directories go where TMPDIR says, and go away with the test.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for the test and puts back what it was.
class TmpdirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::optional<std::string> saved_;
};

TEST_F(TmpdirTest, DirectoriesGoWhereTmpdirSays) {
  const TempDir outer("outer");
  ASSERT_TRUE(outer.Made());
  setenv("TMPDIR", outer.Path().c_str(), 1);
  std::string inner_path;
  {
    const TempDir inner("inner");
    ASSERT_TRUE(inner.Made());
    inner_path = inner.Path();
    EXPECT_EQ(fs::path(inner_path).parent_path(), fs::path(outer.Path()));
    EXPECT_TRUE(fs::is_directory(inner_path));
  }
  EXPECT_FALSE(fs::exists(inner_path));
}

TEST_F(TmpdirTest, WithoutAUsableTmpdirTheyGoToTmp) {
  for (const char* tmpdir : {"", "/no/such/directory"}) {
    SCOPED_TRACE(std::string("TMPDIR=") + tmpdir);
    setenv("TMPDIR", tmpdir, 1);
    const TempDir dir("fallback");
    ASSERT_TRUE(dir.Made());
    EXPECT_EQ(fs::path(dir.Path()).parent_path(), fs::path("/tmp"));
  }
}

}  // namespace
