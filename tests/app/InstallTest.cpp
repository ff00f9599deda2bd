// An installed copy: binary, content, desktop entry and icon in the standard
// places; started from another folder it finds its content and saves to the
// XDG data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace fs = std::filesystem;

namespace test {
TEST(Install, InstalledCopyPlaysAndSavesToTheDataFolder) {
  test::TempContent dir;
  const fs::path prefix = dir.data() / "prefix";
  const std::string install =
      "cmake --install " + std::string(KC_BUILD_DIR) + " --prefix " + prefix.string() + " > /dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  EXPECT_TRUE(fs::exists(prefix / "bin" / "kovan-cycling"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "kovan-cycling" / "content" / "scenes" / "1.json"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "applications" / "kovan-cycling.desktop"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "icons" / "hicolor" / "256x256" / "apps" / "kovan-cycling.png"));

  // Run from an unrelated folder with the source tree out of reach of the
  // content search: a scene that exists only in the installed copy proves which one loads.
  const fs::path xdg = dir.data() / "xdg";
  std::ofstream(prefix / "share" / "kovan-cycling" / "content" / "scenes" / "installed_only.json")
      << R"({"objects": [{"name": "Here"}]})";
  const std::string cmd = "cd / && XDG_DATA_HOME=" + xdg.string() + " " + (prefix / "bin" / "kovan-cycling").string() +
                          " --headless --scene installed_only --script - 2>&1";
  const std::string script = "set stored_coins 77\ndump\n";
  std::ofstream(dir.data() / "s.txt") << script;
  FILE* p = popen((cmd + " < " + (dir.data() / "s.txt").string()).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find("\"scene\":\"installed_only\""), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(xdg / "kovan-cycling" / "settings.kv"));
}

}  // namespace test
