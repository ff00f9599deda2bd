// The automation script parser: what it takes and the message a bad line gets.
#include <gtest/gtest.h>

#include "platform/headless/Script.h"

namespace {

TEST(Script, ParsesCommandsAndSkipsComments) {
  std::vector<eng::ScriptCommand> cmds;
  std::string err;
  ASSERT_TRUE(eng::parse_script("# a ride\nwait 1.5\n\ntap # jump\nuntil scene \"1\" 30\nclick upgradeController.clickOnButton(2)\n",
                                cmds, err))
      << err;
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].verb, "wait");
  EXPECT_EQ(cmds[1].line, 4);
  EXPECT_EQ(cmds[2].args, (std::vector<std::string>{"scene", "\"1\"", "30"}));
  EXPECT_EQ(cmds[3].args[0], "upgradeController.clickOnButton(2)");
}

TEST(Script, RefusesBadLinesWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait", "wait takes seconds"},          {"wait -1", "wait takes seconds"},
      {"frames x", "frames takes a count"},    {"until scene", "until takes a path and a value"},
      {"tap now", "tap takes no arguments"},   {"set coins many", "set takes a key and a whole number"},
      {"spawn Coin 1", "spawn takes an object"}, {"spawn Coin a 2", "is not a number"},
      {"jump", "unknown command \"jump\""},    {"click", "click takes one action"},
  };
  for (const auto& [line, message] : cases) {
    std::vector<eng::ScriptCommand> cmds;
    std::string err;
    EXPECT_FALSE(eng::parse_script(std::string("wait 1\n") + line + "\n", cmds, err)) << line;
    EXPECT_NE(err.find("script line 2: "), std::string::npos) << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
}

}  // namespace
