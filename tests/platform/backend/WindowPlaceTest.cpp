// The window's place from window.json: held to the display, a damaged file
// kept aside, and no temporary file left when it cannot be written.
#include "platform/backend/WindowPlace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "tests/support/LogAndFiles.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using eng::DisplayArea;
using eng::WindowPlace;

// Writes a window.json into a fresh folder under /tmp, loads it against a single display and
// checks the place returned, the lines logged and the files left behind. Each table row gets a
// folder and a log of its own, so neither files nor messages carry over between rows. The saving
// test instead keeps one folder and one log throughout, and counts the errors at its end.
struct Folder {
  Folder() {
    // mkdtemp fills in the X's in place, so this has to be a writable array; path copies the
    // result before the array goes away.
    char pattern[] = "/tmp/kc-window-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

const std::vector<DisplayArea> one_display = {{0, 0, 1920, 1040}};

}  // namespace

TEST(WindowPlace, WhatIsReadIsHeldToTheDisplay) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    int x, y, w, h;
    // Only a changed size is reported. The window hanging off the edge is moved to x = 1920 - 800
    // = 1120 and y = 1040 - 600 = 440 without a line.
    bool clamped;  // an information line says so
  } cases[] = {
      {"no file", nullptr, WindowPlace::centred, WindowPlace::centred, 1280, 720, false},
      {"a place on the display", R"({"x": 100, "y": 50, "w": 1000, "h": 600})", 100, 50, 1000, 600, false},
      {"larger than the display", R"({"x": 0, "y": 0, "w": 16384, "h": 16384})", 0, 0, 1920, 1040, true},
      {"off every display", R"({"x": 9000, "y": 9000, "w": 800, "h": 600})", WindowPlace::centred, WindowPlace::centred,
       800, 600, false},
      {"hanging off the edge", R"({"x": 1800, "y": 1000, "w": 800, "h": 600})", 1120, 440, 800, 600, false},
      {"smaller than the least", R"({"x": 10, "y": 10, "w": 3, "h": 2})", 10, 10, 160, 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // load reads it.
    if (c.file) std::ofstream(dir.path / "window.json") << c.file;
    eng::Log log;
    const WindowPlace p = eng::load_window_place(dir.path, WindowPlace{}, one_display, log);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
    EXPECT_TRUE(test::errors(log).empty());
    EXPECT_EQ(log.all().size(), c.clamped ? 1u : 0u);
  }
}

TEST(WindowPlace, ADamagedFileIsKeptAsideAndTheDefaultsUsed) {
  // Cut short, not an object, a word for a number, and two widths too large for a 32-bit int. A
  // width of 16384 is merely clamped in the test above.
  const char* damaged[] = {"{\"x\": 1, \"y\":", "[1, 2, 3, 4]", R"({"x": "left", "y": 0, "w": 800, "h": 600})",
                           R"({"x": 0, "y": 0, "w": 1e308, "h": 600})",
                           R"({"x": 0, "y": 0, "w": 99999999999, "h": 6})"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    Folder dir;
    std::ofstream(dir.path / "window.json") << text;
    eng::Log log;
    const WindowPlace p = eng::load_window_place(dir.path, WindowPlace{}, one_display, log);
    EXPECT_EQ(p.w, 1280);
    EXPECT_EQ(p.x, WindowPlace::centred);
    const auto errs = test::errors(log);
    // Stops here unless there is exactly one error, since errs[0] is read next.
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("window.json is damaged"), std::string::npos) << errs[0];
    EXPECT_EQ(test::slurp(dir.path / "window.json.damaged-1"), text);
    EXPECT_FALSE(fs::exists(dir.path / "window.json"));
  }
}

TEST(WindowPlace, SavesAndLeavesNoTemporaryFileWhenItCannot) {
  Folder dir;
  eng::Log log;
  EXPECT_TRUE(eng::save_window_place(dir.path, {30, 40, 900, 500}, log));
  const WindowPlace p = eng::load_window_place(dir.path, WindowPlace{}, one_display, log);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.w, 900);
  // The file's place taken by a folder: the rename fails.
  fs::remove(dir.path / "window.json");
  // The entry inside also keeps a plain remove from clearing the folder out of the way.
  fs::create_directories(dir.path / "window.json" / "inside");
  EXPECT_FALSE(eng::save_window_place(dir.path, {30, 40, 900, 500}, log));
  EXPECT_FALSE(fs::exists(dir.path / "window.json.tmp"));
  // A folder that does not exist: nothing can be written.
  EXPECT_FALSE(eng::save_window_place(dir.path / "gone", {30, 40, 900, 500}, log));
  // Saving must not create the missing folder either.
  EXPECT_FALSE(fs::exists(dir.path / "gone"));
  // One error for each of the two failed saves; the earlier save and load added none.
  EXPECT_EQ(test::errors(log).size(), 2u);
}

}  // namespace test
