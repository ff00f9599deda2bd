// The automation script parser: what it takes and the message a bad line gets.
#include <gtest/gtest.h>

#include "platform/core/InputLimits.h"
#include "platform/headless/Script.h"

namespace test {
// Feeds script text to parse_script, which either fills a list of commands or returns false with a
// message that names the bad line. Commands keep their arguments as text, so split_until is a
// second step that takes a parsed until command apart into its value and time limit. The cases
// cover ordinary lines, refused ones, numbers at the ends of their ranges and a text that is too
// long.
TEST(Script, ParsesCommandsAndSkipsComments) {
  std::vector<eng::ScriptCommand> cmds;
  std::string err;
  ASSERT_TRUE(eng::parse_script(
      "# a ride\nwait 1.5\n\ntap # jump\nuntil scene \"1\" 30\nclick upgradeController.clickOnButton(2)\n", cmds, err))
      << err;
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].verb, "wait");
  EXPECT_EQ(cmds[1].line, 4);
  // The quotes stay in the argument because the value is read as JSON, where "1" in quotes is a
  // string and a bare 1 a number.
  EXPECT_EQ(cmds[2].args, (std::vector<std::string>{"scene", "\"1\"", "30"}));
  EXPECT_EQ(cmds[3].args[0], "upgradeController.clickOnButton(2)");
}

TEST(Script, RefusesBadLinesWithTheirNumber) {
  // Many values sit just past a limit: 86401 seconds, 2147483648 (one above the 32-bit maximum), a
  // key of 129 characters, a position of -10001. Others test size: 1e999 overflows a double, while
  // 1e308 fits one and is refused by the range; 1e39 fits a double but not a float. The text with
  // a zero byte passes its length, 6, because a plain literal would end at that byte.
  const std::pair<std::string, const char*> cases[] = {
      {"wait", "wait takes seconds"},
      {"wait -1", "wait: \"-1\" is not a number of seconds from 0 to 86400"},
      {"frames x", "frames: \"x\" is not a count"},
      {"until scene", "until takes a path and a value"},
      {"tap now", "tap takes no arguments"},
      {"set coins many", "set: \"many\" is not a 32-bit whole number"},
      {"spawn Coin 1", "spawn takes an object"},
      {"spawn Coin a 2", "spawn: \"a\" is not a position"},
      {"jump", "unknown command \"jump\""},
      {"click", "click takes one action"},
      // Numbers that once got past the checker: each is refused where it is written.
      {"until scene \"1\" abc", "until: the time limit \"abc\" is not a number of seconds"},
      {"until scene \"1\" 1e999", "until: the time limit \"1e999\""},
      {"until scene \"1\" nan", "until: the time limit \"nan\""},
      {"until scene \"1\" 86401", "until: the time limit \"86401\""},
      {"until scene [[[", "until: \"[[[\" is not a JSON value"},
      {"until scene " + std::string(70, '[') + std::string(70, ']'), "nested deeper than 64 levels"},
      {"wait 1e999", "wait: \"1e999\" is not a number"},
      {"wait 1e308", "wait: \"1e308\" is not a number"},
      {"wait inf", "wait: \"inf\" is not a number"},
      {"wait nan", "wait: \"nan\" is not a number"},
      {"frames 99999999999", "frames: \"99999999999\" is not a count"},
      {"frames -3", "frames: \"-3\" is not a count"},
      {"set coins 2147483648", "set: \"2147483648\" is not a 32-bit whole number"},
      {"set a=b 5", "set: the settings store takes no key \"a=b\""},
      {"set k\x7f 5", "set: the settings store takes no key \"k\\x7f\""},
      {"set " + std::string(129, 'k') + " 5", "set: the settings store takes no key"},
      {"spawn Cone 1e39 0", "spawn: \"1e39\" is not a position from -10000 to 10000"},
      {"spawn Cone nan nan", "spawn: \"nan\" is not a position"},
      {"spawn Cone inf 0", "spawn: \"inf\" is not a position"},
      {"spawn Cone 0 -10001", "spawn: \"-10001\" is not a position"},
      // Control bytes are shown escaped, so that the message stays one line.
      {std::string("ju\0mp\x01", 6), "unknown command \"ju\\x00mp\\x01\""},
      {"wait " + std::string(5000, '1'), "the line is longer than 4096 bytes"},
  };
  for (const auto& [line, message] : cases) {
    std::vector<eng::ScriptCommand> cmds;
    std::string err;
    EXPECT_FALSE(eng::parse_script(std::string("wait 1\n") + line + "\n", cmds, err)) << line;
    EXPECT_NE(err.find("script line 2: "), std::string::npos) << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find('\0'), std::string::npos) << err;
  }
}

TEST(Script, TakesNumbersAtTheEndsOfTheirRanges) {
  std::vector<eng::ScriptCommand> cmds;
  std::string err;
  // 5184000 frames are 86400 seconds at 60 frames a second, so frames and wait reach the same
  // length of time.
  EXPECT_TRUE(
      eng::parse_script("wait 0\nwait 86400\nframes 5184000\nspawn Cone -10000 10000\n"
                        "until scene \"1\" 86400\nuntil x [1, 2]\nset k -2147483648\n",
                        cmds, err))
      << err;
  eng::UntilArgs u;
  ASSERT_TRUE(eng::split_until(cmds[5], u, err)) << err;
  // The value contains a space, so its last piece, "2]", must not be taken for a time limit. With
  // no limit written, max_seconds is 60.
  EXPECT_EQ(u.value, "[1, 2]");
  EXPECT_EQ(u.max_seconds, 60);
  // u is used again, so this call has to replace both fields left by the one before.
  ASSERT_TRUE(eng::split_until(cmds[4], u, err)) << err;
  EXPECT_EQ(u.value, "\"1\"");
  EXPECT_EQ(u.max_seconds, 86400);
}

TEST(Script, RefusesAScriptLongerThanTheLimit) {
  std::vector<eng::ScriptCommand> cmds;
  std::string err;
  std::string text;
  while (text.size() <= eng::max_script_length) text += "tap\n";
  // Each "tap" line is valid by itself, so only the total length can be refused. The loop adds 4
  // bytes at a time and stops at the first size over the limit: 1048580 for a limit of 1048576.
  EXPECT_FALSE(eng::parse_script(text, cmds, err));
  EXPECT_NE(err.find("longer than 1048576 bytes"), std::string::npos) << err;
}

}  // namespace test
