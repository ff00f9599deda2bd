// AtomicFile: a file is replaced whole or not at all, through a fresh
// temporary file that never follows a link, and no temporary file is left.
#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/LogAndFiles.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using eng::AtomicFile;

struct Folder {
  Folder() {
    char pattern[] = "/tmp/kc-atomic-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

// No temporary file of any kind is left in `folder`.
void expect_no_temporaries(const fs::path& folder) {
  for (const auto& e : fs::recursive_directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace

// An output the user names: written whole beside what it replaces; a link is
// followed to a regular file; anything else is refused unopened.
TEST(AtomicFile, OutputsReplaceOnlyRegularFiles) {
  struct Case {
    const char* name;
    // Makes what is at `out` (inside `dir`); returns the file that should end
    // holding the bytes, or empty when the write is refused.
    std::function<fs::path(const fs::path& dir, const fs::path& out)> setup;
    std::string refusal;  // part of the reason, when refused
  };
  const std::vector<Case> cases = {
      {"nothing there", [](const fs::path&, const fs::path& out) { return out; }, ""},
      {"an older file",
       [](const fs::path&, const fs::path& out) {
         std::ofstream(out) << "older and longer than the new bytes";
         return out;
       },
       ""},
      {"a link to a file elsewhere",
       [](const fs::path& dir, const fs::path& out) {
         fs::create_directories(dir / "elsewhere");
         std::ofstream(dir / "elsewhere" / "real.json") << "old";
         fs::create_symlink(dir / "elsewhere" / "real.json", out);
         return dir / "elsewhere" / "real.json";
       },
       ""},
      {"a link to nothing",
       [](const fs::path& dir, const fs::path& out) {
         fs::create_symlink(dir / "missing", out);
         return fs::path();
       },
       "a link to nothing that can be written"},
      {"a FIFO",
       [](const fs::path&, const fs::path& out) {
         ::mkfifo(out.c_str(), 0644);
         return fs::path();
       },
       "not a regular file"},
      {"a folder",
       [](const fs::path&, const fs::path& out) {
         fs::create_directories(out / "inside");
         return fs::path();
       },
       "not a regular file"},
      {"a link to a device",
       [](const fs::path&, const fs::path& out) {
         fs::create_symlink("/dev/full", out);
         return fs::path();
       },
       "not a regular file"},
      {"no such folder", [](const fs::path&, const fs::path&) { return fs::path(); }, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const bool gone = std::string(c.name) == "no such folder";
    const fs::path out = gone ? dir.path / "gone" / "out.json" : dir.path / "out.json";
    const fs::path holder = c.setup(dir.path, out);
    const std::string why = AtomicFile::write_output(out, "new bytes");
    if (holder.empty()) {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    } else {
      EXPECT_EQ(why, "");
      EXPECT_EQ(slurp(holder), "new bytes");
      if (holder != out) {
        EXPECT_TRUE(fs::is_symlink(out));
      }
    }
    expect_no_temporaries(dir.path);
  }
  EXPECT_EQ(AtomicFile::write_output("/dev/full", "bytes"), "not a regular file");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A file of the game's own folder: a failed write leaves the old file; a link
// or FIFO in the place is replaced as an entry (its target left alone); a
// folder in the place makes the replacement fail cleanly.
TEST(AtomicFile, ReplaceLeavesTheOldFileOrTheNewOne) {
  Folder dir;
  const fs::path file = dir.path / "kept.json";
  std::ofstream(file) << "old";
  AtomicFile::Options full_disk;
  full_disk.fail_writes = true;
  const auto failed = AtomicFile::replace(file, "new", full_disk);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.text(), "writing: No space left on device");
  EXPECT_EQ(slurp(file), "old");
  expect_no_temporaries(dir.path);

  std::ofstream(dir.path / "outside.txt") << "not ours";
  fs::remove(file);
  fs::create_symlink(dir.path / "outside.txt", file);
  EXPECT_TRUE(AtomicFile::replace(file, "new").ok());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_EQ(slurp(file), "new");
  EXPECT_EQ(slurp(dir.path / "outside.txt"), "not ours");

  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  EXPECT_TRUE(AtomicFile::replace(file, "newer").ok());
  EXPECT_EQ(slurp(file), "newer");

  fs::remove(file);
  fs::create_directories(file / "inside");
  const auto blocked = AtomicFile::replace(file, "new");
  EXPECT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.step, "renaming");
  EXPECT_TRUE(fs::exists(file / "inside"));
  expect_no_temporaries(dir.path);
}

}  // namespace test
