/*
 * Checks that an absolute first path is used, else .local/share under an absolute home, else the
 * current folder, with kovan-cycling appended each time, and that the default folder ends in that
 * name.
 */
#include <gtest/gtest.h>

#include "platform/store/DataFolder.h"

namespace test {
TEST(DataFolder, FollowsTheDesktopConvention) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expect;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/kovan-cycling"},
      {"", "/home/u", "/home/u/.local/share/kovan-cycling"},
      {"relative/data", "/home/u", "/home/u/.local/share/kovan-cycling"},  // ignored
      {"", "", "./kovan-cycling"},
      {"", "not/absolute", "./kovan-cycling"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::data_folder_for(c.xdg, c.home), c.expect) << c.xdg << " | " << c.home;
  EXPECT_TRUE(eng::default_data_folder().filename() == "kovan-cycling");
}

}  // namespace test
