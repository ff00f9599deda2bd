// The cloud save's merge rules and coin bookkeeping, without a server: copies
// merged key by key and counter by counter, and balances that change on two
// devices summed without losing or doubling a coin, a crash between the two
// steps of a balance write included.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Settings.h"
#include "platform/services/net/CloudSave.h"

namespace test {
namespace {

using json = nlohmann::json;

// The settings as the store keeps them, in memory.
class MemorySettings : public eng::Settings {
 public:
  std::int32_t read(std::string_view key) const override {
    auto it = values.find(std::string(key));
    return it == values.end() ? 0 : it->second;
  }
  void write(std::string_view key, std::int32_t value) override { values[std::string(key)] = value; }
  bool has(std::string_view key) const override { return values.count(std::string(key)) > 0; }
  bool flush() override { return true; }
  std::string close() override { return {}; }
  std::vector<std::pair<std::string, std::int32_t>> snapshot() const override { return {values.begin(), values.end()}; }
  std::map<std::string, std::int32_t> values;
};

std::vector<eng::CloudSaveRule> rules() {
  using M = eng::CloudSaveRule::Merge;
  return {{"stored_coins", M::device_coins}, {"HighestDistance", M::largest}, {"Image3", M::largest, 0, 5}};
}

// One device: its settings and its bookkeeping.
struct Device {
  explicit Device(const std::string& id) : save(rules(), id) {}
  void take(const json& doc) {
    save.fold(settings);
    const auto changes = save.take(doc, settings);
    for (const auto& [k, v] : changes.keys) settings.write(k, v);
    if (changes.balance) {
      settings.write("stored_coins", *changes.balance);
      save.written(*changes.balance);
    }
  }
  json put() {
    save.fold(settings);
    return save.document(settings);
  }
  MemorySettings settings;
  eng::CloudSave save;
};

}  // namespace

TEST(CloudSave, MergeTakesTheLargerOfEachKeyAndCounter) {
  const json a = {{"keys", {{"HighestDistance", 900}, {"Image3", 2}}},
                  {"coins", {{"d-a", {{"earned", 500}, {"spent", 100}}}}}};
  const json b = {{"keys", {{"HighestDistance", 700}, {"Image3", 4}, {"HelpCounter", 2}}},
                  {"coins", {{"d-a", {{"earned", 400}, {"spent", 300}}}, {"d-b", {{"earned", 50}, {"spent", 0}}}}}};
  const json m = eng::CloudSave::merge(a, b);
  EXPECT_EQ(m["keys"], json({{"HelpCounter", 2}, {"HighestDistance", 900}, {"Image3", 4}}));
  EXPECT_EQ(m["coins"]["d-a"], json({{"earned", 500}, {"spent", 300}}));
  EXPECT_EQ(m["coins"]["d-b"], json({{"earned", 50}, {"spent", 0}}));
  // In either order, and with itself.
  EXPECT_EQ(eng::CloudSave::merge(b, a), m);
  EXPECT_EQ(eng::CloudSave::merge(m, m), m);
  // Malformed copies from elsewhere are skipped value by value, never thrown on.
  const json bad = {{"keys", {{"HighestDistance", "far"}, {"Image3", 1.5}}},
                    {"coins", {{"d-c", 7}, {"d-d", {{"earned", -9}}}}}};
  const json mb = eng::CloudSave::merge(m, bad);
  EXPECT_EQ(mb["keys"], m["keys"]);
  EXPECT_EQ(mb["coins"]["d-d"], json({{"earned", 0}, {"spent", 0}}));
  EXPECT_FALSE(mb["coins"].contains("d-c"));
}

TEST(CloudSave, GrowingKeysTakeTheLargerAndAreHeldInRange) {
  Device d("d-a");
  d.settings.values = {{"HighestDistance", 800}, {"Image3", 1}};
  d.take({{"keys", {{"HighestDistance", 500}, {"Image3", 99}}}});
  EXPECT_EQ(d.settings.values["HighestDistance"], 800);  // the device's own is larger
  EXPECT_EQ(d.settings.values["Image3"], 5);             // held to the top level
  Device fresh("d-b");
  fresh.take({{"keys", {{"HighestDistance", 0}}}});
  EXPECT_TRUE(fresh.settings.has("HighestDistance"));  // present beats absent, 0 included
}

// Two devices of one player, each playing apart between the syncs.
TEST(CloudSave, TwoDevicesShareOneBalance) {
  Device a("d-a"), b("d-b");
  a.settings.values["stored_coins"] = 100;  // coins from before the cloud save
  b.settings.values["stored_coins"] = 50;
  json server = a.put();  // a goes first
  b.take(server);
  server = b.put();
  EXPECT_EQ(b.settings.values["stored_coins"], 150);
  a.take(server);
  EXPECT_EQ(a.settings.values["stored_coins"], 150);

  a.settings.values["stored_coins"] += 30;   // a rides and picks up 30
  b.settings.values["stored_coins"] -= 120;  // b buys an upgrade
  server = eng::CloudSave::merge(server, a.put());
  b.take(server);
  server = b.put();
  a.take(server);
  EXPECT_EQ(a.settings.values["stored_coins"], 60);
  EXPECT_EQ(b.settings.values["stored_coins"], 60);
  // Syncing again counts nothing twice.
  for (int i = 0; i < 3; ++i) {
    a.take(b.put());
    b.take(a.put());
  }
  EXPECT_EQ(a.settings.values["stored_coins"], 60);
  EXPECT_EQ(b.settings.values["stored_coins"], 60);
}

// The same coins spent on both devices at once leave a debt, not a negative
// balance; later coins pay it off before they show.
TEST(CloudSave, SpendingTheSameCoinsTwiceLeavesADebt) {
  Device a("d-a"), b("d-b");
  a.settings.values["stored_coins"] = 1000;
  b.take(a.put());
  ASSERT_EQ(b.settings.values["stored_coins"], 1000);
  a.settings.values["stored_coins"] = 200;
  b.settings.values["stored_coins"] = 200;
  const json both = eng::CloudSave::merge(a.put(), b.put());
  a.take(both);
  EXPECT_EQ(a.settings.values["stored_coins"], 0);
  a.settings.values["stored_coins"] = 700;  // 700 earned: 600 pay the debt
  b.take(eng::CloudSave::merge(both, a.put()));
  EXPECT_EQ(b.settings.values["stored_coins"], 100);
}

// A crash between noting a balance and writing it: the next look tells which
// happened from the balance itself.
TEST(CloudSave, APendingBalanceWriteIsSettledEitherWay) {
  for (const bool landed : {true, false}) {
    Device a("d-a");
    a.settings.values["stored_coins"] = 40;
    a.save.fold(a.settings);
    const json other = {{"coins", {{"d-b", {{"earned", 60}, {"spent", 0}}}}}};
    const auto changes = a.save.take(other, a.settings);
    ASSERT_EQ(changes.balance, 100);
    a.save.set_pending(100);
    eng::CloudSave restarted(rules(), "d-a");
    restarted.restore(a.save.bookkeeping());  // what the outbox file held at the crash
    if (landed) a.settings.values["stored_coins"] = 100;
    restarted.fold(a.settings);
    EXPECT_EQ(restarted.earned(), 40) << (landed ? "landed" : "not landed");
    EXPECT_EQ(restarted.spent(), 0) << (landed ? "landed" : "not landed");
  }
}

}  // namespace test
