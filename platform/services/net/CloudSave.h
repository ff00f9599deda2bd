// CloudSave: the player's progress as the cloud save holds it, merged with
// this device's by the game's rules (CloudSaveRule), and the bookkeeping that
// lets two devices share one coin balance.
//
// The document: {"format": 1, "keys": {KEY: VALUE}, "coins": {DEVICE:
// {"earned": E, "spent": S}}}. Keys that only grow keep the largest value any
// device saw. The balance is never copied between devices: each device counts
// what it earned and spent (from the changes of its own balance between two
// looks), and its balance is the sum over the devices of earned less spent.
// Counters only grow, so merging two copies takes the larger of each, and two
// devices that played apart lose no coin and count none twice. Coins spent on
// two devices at once from the same balance leave a debt that later coins pay
// off; the balance shown never goes below 0.
//
// A changed balance is written in two steps so a crash cannot count it as
// play: the bookkeeping notes the value about to be written (pending) and is
// saved, the balance is written and saved, then the bookkeeping again. On the
// next look a pending value equal to the balance was written; any other was not.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/CloudSaveRule.h"

namespace eng {

class Settings;

class CloudSave {
 public:
  CloudSave(std::vector<CloudSaveRule> rules, std::string device);

  // The bookkeeping as the outbox keeps it.
  void restore(const nlohmann::json& sync);
  nlohmann::json bookkeeping() const;

  // Counts the balance's change since the last look as this device's earned
  // or spent coins (settling a pending write first).
  void fold(const Settings& settings);
  // The copy to put: the last known server copy with this device's values.
  nlohmann::json document(const Settings& settings) const;
  // What the device must write after taking a server copy.
  struct Changes {
    std::vector<std::pair<std::string, std::int32_t>> keys;  // grown progress
    std::optional<std::int32_t> balance;                     // the new coin balance
  };
  // Merges a server copy into the known one; the values to write.
  Changes take(const nlohmann::json& remote, const Settings& settings);
  // The two steps of a balance write (see above).
  void set_pending(std::int32_t balance) { pending_ = balance; }
  void written(std::int32_t balance);

  std::int64_t revision() const { return revision_; }
  void set_revision(std::int64_t r) { revision_ = r; }
  std::int64_t earned() const { return earned_; }
  std::int64_t spent() const { return spent_; }
  const std::string& coin_key() const { return coin_key_; }

  // Two copies merged by the rules: the larger of each key and of each counter.
  static nlohmann::json merge(const nlohmann::json& a, const nlohmann::json& b);

 private:
  std::vector<CloudSaveRule> rules_;
  std::string device_, coin_key_;
  std::int64_t earned_ = 0, spent_ = 0, revision_ = 0;
  std::optional<std::int64_t> accounted_;  // the balance the counters account for
  std::optional<std::int64_t> pending_;
  nlohmann::json known_ = nlohmann::json::object();  // the last server copy, merged
};

}  // namespace eng
