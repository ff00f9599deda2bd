// Configuration: the form of each identifier, and a provider left off (with
// one log line) when its identifiers are missing or malformed.
#include "platform/services/ServicesConfig.h"

#include <gtest/gtest.h>

#include "tests/mediation/ServicesWorld.h"

namespace test {
// The refused texts each break one property of an accepted one, so a failing case points at the
// rule that changed.
TEST(ServicesConfig, IdentifierForms) {
  struct Case {
    // A plain function pointer, so one table can drive four predicates that share a signature.
    bool (*check)(std::string_view);
    const char* text;
    bool ok;
  };
  // The refused unit ids have nine digits after the slash instead of ten, a dash in the slash's
  // place, or a letter among the sixteen digits. The refused device ids are in lower case, or 31
  // characters long instead of 32. For game services, 18 letters and digits pass, while a dash
  // among them or a length of 17 does not.
  const Case cases[] = {
      {eng::is_lumari_unit_id, "ca-app-pub-7315942068135527/4810267395", true},
      {eng::is_lumari_unit_id, "ca-app-pub-7315942068135527/481026739", false},
      {eng::is_lumari_unit_id, "ca-app-pub-7315942068135527-4810267395", false},
      {eng::is_lumari_unit_id, "ca-app-pub-73159420681355x7/4810267395", false},
      {eng::is_test_device_id, "5FAD52E42FF3BE93BCE9A795D381A2F1", true},
      {eng::is_test_device_id, "5fa65027a149350f31bc3f25a8f659a9", false},
      {eng::is_test_device_id, "5F3A9C1E7B2D4068A1C3E5F7092B4D6", false},
      {eng::is_vireo_game_id, "4182735", true},
      {eng::is_vireo_game_id, "418273", false},
      {eng::is_vireo_game_id, "418273a", false},
      {eng::is_game_services_id, "KvC7x2Qm9LrT4pWzA1", true},
      {eng::is_game_services_id, "KvC7x2Qm9LrT4pWz-1", false},
      {eng::is_game_services_id, "KvC7x2Qm9LrT4pWzA", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.ok) << c.text;
}

TEST(ServicesConfig, TheShippedConfigurationSwitchesEverythingOn) {
  eng::Log log;
  const auto c = eng::load_services_config(std::filesystem::path(KC_SOURCE_CONTENT_DIR) / "config", log);
  // A refused identifier or a clamped number would each leave a line, so an empty log shows that
  // the files were taken as written.
  EXPECT_TRUE(log.all().empty());
  EXPECT_TRUE(c.lumari.enabled);
  EXPECT_TRUE(c.vireo.enabled);
  EXPECT_TRUE(c.game_services.enabled);
  EXPECT_TRUE(c.debug_logging);
  EXPECT_TRUE(c.test_mode);
  // This count and the next follow the content folder: a device or achievement added there must be
  // counted here too.
  EXPECT_EQ(c.test_devices.size(), 2u);
  EXPECT_EQ(c.game_services.achievements.size(), 5u);
}

TEST(ServicesConfig, ABadIdentifierSwitchesItsProviderOff) {
  struct Case {
    const char* name;
    std::function<void(json&)> spoil;
    bool lumari, vireo, games;
  };
  // The game id 4182735 has seven digits, as an accepted one does, but is a JSON number and not a
  // string. The last id has 18 letters and digits, yet its provider still goes off: length and
  // character set alone are not enough.
  const std::vector<Case> cases = {
      {"unit", [](json& ids) { ids["lumari"]["banner_unit"] = "ca-app-pub-1/2"; }, false, true, true},
      {"device", [](json& ids) { ids["lumari"].erase("test_device"); }, false, true, true},
      {"game id", [](json& ids) { ids["vireo"]["game_id"] = 4182735; }, true, false, true},
      {"stem", [](json& ids) { ids["game_services"]["achievement_kovan_the_champ"] = "XvC7x2Qm9LrT4pWzA2"; }, true,
       true, false},
  };
  for (const Case& c : cases) {
    test::ServicesWorld w(test::fixture_scene(false, false), [&](json&, json& ids) { c.spoil(ids); });
    // Copied before start, so the single line can only come from building the world with the
    // spoiled identifiers.
    const auto errors = w.engine->log().all();
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0].level, eng::Log::Level::error);
    ASSERT_EQ(w.start(), "");
    w.seconds(3);  // the game plays on
    const json d = w.dump();
    EXPECT_EQ(d["ads"]["lumari"]["video"]["loaded"], c.lumari) << c.name;
    EXPECT_EQ(d["ads"]["vireo"]["ready"], c.vireo) << c.name;
    EXPECT_EQ(d["services"]["signed_in"], c.games) << c.name;
    // A network switched off is its do-nothing implementation, chosen when the providers are built.
    EXPECT_EQ(w.services().sim_lumari() != nullptr, c.lumari) << c.name;
    EXPECT_EQ(w.services().sim_vireo() != nullptr, c.vireo) << c.name;
    EXPECT_EQ(d["ads"]["lumari"]["enabled"], c.lumari) << c.name;
    EXPECT_EQ(d["ads"]["vireo"]["enabled"], c.vireo) << c.name;
  }
}

// Durations and amounts are clamped where they are read, with a log line; a
// configuration nested too deep is refused whole.
TEST(ServicesConfig, OutOfRangeNumbersAreClampedAndDeepFilesRefused) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/kc-config-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  fs::copy(fs::path(KC_SOURCE_CONTENT_DIR) / "config", dir, fs::copy_options::recursive);
  json behaviour = test::read_json_file(dir / "services.json");
  behaviour["lumari"]["video"]["play_seconds"] = 1e308;
  behaviour["vireo"]["load_seconds"] = -4;
  // Far beyond what any integer type holds, so the limit has to be applied before any conversion
  // to one.
  behaviour["lumari"]["video"]["reward_amount"] = 1e300;
  test::write_file(dir / "services.json", behaviour.dump());
  {
    eng::Log log;
    const auto c = eng::load_services_config(dir, log);
    EXPECT_EQ(c.lumari.play_seconds, 86400);
    EXPECT_EQ(c.vireo.load_seconds, 0);
    EXPECT_EQ(c.lumari.reward_amount, 86400);
    // One line for each of the three clamped numbers.
    ASSERT_EQ(log.all().size(), 3u);
    EXPECT_NE(log.all()[0].text.find("\"play_seconds\" 1e+308 is out of range; 86400.0 is used"), std::string::npos)
        << log.all()[0].text;
  }
  // The brackets balance, so the text is well-formed JSON and its depth of 100000 is the only
  // reason to refuse it.
  test::write_file(dir / "services.json", std::string(100000, '[') + std::string(100000, ']'));
  {
    eng::Log log;
    const auto c = eng::load_services_config(dir, log);
    ASSERT_FALSE(log.all().empty());
    EXPECT_NE(log.all()[0].text.find("nested deeper than 64 levels"), std::string::npos) << log.all()[0].text;
    // The refused file leaves the built-in default, not the 86400 that the earlier load arrived
    // at.
    EXPECT_EQ(c.lumari.play_seconds, eng::ServicesConfig{}.lumari.play_seconds);
  }
  fs::remove_all(dir);
}

TEST(ServicesCommands, RefuseWhatTheyDoNotKnow) {
  test::ServicesWorld w(test::fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.frames(1);
  // A command answers with an empty string when it is accepted and with an error text when it is
  // refused.
  for (const char* bad : {"ads lumari-banner ready", "ads outcome maybe", "ads close", "services signed-in yes", "ads"})
    EXPECT_NE(w.cmd(bad), "") << bad;
  EXPECT_EQ(w.cmd("ads outcome skipped"), "");
  // "skipped" is accepted as another word for this outcome, and the dump shows the store's own
  // name for it.
  EXPECT_EQ(w.dump()["ads"]["next_outcome"], "close-early");
}

}  // namespace test
