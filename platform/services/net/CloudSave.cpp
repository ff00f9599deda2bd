/*
 * Keeps this device's coin counters and the last merged server copy, and works out from them what
 * to upload and what to write locally. fold turns balance changes into counters, document merges
 * them into the known copy, and take merges a server copy in and returns the values to write,
 * leaving Settings untouched. Call fold before document or take: both work from the counters, so a
 * change not yet folded would be missing from the upload or from the new balance.
 */
#include "platform/services/net/CloudSave.h"

#include <algorithm>
#include <limits>

#include "platform/core/Settings.h"

namespace eng {

using json = nlohmann::json;

namespace {

// The cap leaves 64-bit room to add up thousands of such counters.
constexpr std::int64_t counter_max = std::int64_t{1} << 50;

// A whole number of a copy held into 0 .. counter_max (another device's data
// is not trusted to be well formed).
std::int64_t counter(const json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return 0;
  return std::clamp<std::int64_t>(j[key].get<std::int64_t>(), 0, counter_max);
}

// An empty result keeps "no number" apart from 0, which is a valid balance or key value.
std::optional<std::int64_t> number(const json& j) {
  if (!j.is_number_integer()) return std::nullopt;
  return std::clamp<std::int64_t>(j.get<std::int64_t>(), std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

const json& section(const json& doc, const char* name) {
  static const json empty = json::object();
  if (!doc.is_object()) return empty;
  auto it = doc.find(name);
  return it != doc.end() && it->is_object() ? *it : empty;
}

}  // namespace

CloudSave::CloudSave(std::vector<CloudSaveRule> rules, std::string device)
    : rules_(std::move(rules)), device_(std::move(device)) {
  // Without a device_coins rule coin_key_ stays empty, and fold, document and take skip their coin
  // steps.
  for (const auto& r : rules_)
    if (r.merge == CloudSaveRule::Merge::device_coins) coin_key_ = r.key;
}

void CloudSave::restore(const json& sync) {
  earned_ = counter(sync, "earned");
  spent_ = counter(sync, "spent");
  revision_ = counter(sync, "revision");
  accounted_ = sync.contains("accounted") ? number(sync["accounted"]) : std::nullopt;
  pending_ = sync.contains("pending") ? number(sync["pending"]) : std::nullopt;
  known_ = sync.contains("known") && sync["known"].is_object() ? sync["known"] : json::object();
}

json CloudSave::bookkeeping() const {
  json j = {{"earned", earned_}, {"spent", spent_}, {"revision", revision_}, {"known", known_}};
  if (accounted_) j["accounted"] = *accounted_;
  if (pending_) j["pending"] = *pending_;
  return j;
}

void CloudSave::fold(const Settings& settings) {
  if (coin_key_.empty()) return;
  const std::int64_t balance = settings.read(coin_key_);
  // Say accounted_ is 100 and pending_ is 150. A balance of 150 means the write happened, so
  // accounted_ moves to 150; a balance of 100 means it did not. Either way the change below is 0
  // and nothing counts as play.
  if (pending_) {
    if (balance == *pending_) accounted_ = *pending_;
    pending_.reset();
  }
  // Before the first look every coin the device holds is its own.
  const std::int64_t change = balance - accounted_.value_or(0);
  if (change > 0) earned_ = std::min(counter_max, earned_ + change);
  // change is negative here, so subtracting it raises spent_: a balance going from 100 to 70 adds
  // 30.
  if (change < 0) spent_ = std::min(counter_max, spent_ - change);
  accounted_ = balance;
}

// Moving accounted_ along keeps the next fold from counting coins merged from other devices as
// earned here.
void CloudSave::written(std::int32_t balance) {
  accounted_ = balance;
  pending_.reset();
}

json CloudSave::document(const Settings& settings) const {
  json mine = {{"format", 1}, {"keys", json::object()}, {"coins", json::object()}};
  for (const auto& r : rules_) {
    if (r.merge == CloudSaveRule::Merge::largest && settings.has(r.key)) mine["keys"][r.key] = settings.read(r.key);
  }
  if (!coin_key_.empty()) mine["coins"][device_] = {{"earned", earned_}, {"spent", spent_}};
  return merge(known_, mine);
}

// Taking the larger value makes the order of the copies irrelevant and a repeated merge harmless.
// The result is built afresh, so malformed entries drop out.
json CloudSave::merge(const json& a, const json& b) {
  json out = {{"format", 1}, {"keys", json::object()}, {"coins", json::object()}};
  for (const json* doc : {&a, &b}) {
    for (const auto& [k, v] : section(*doc, "keys").items()) {
      const auto n = number(v);
      if (!n) continue;
      json& slot = out["keys"][k];
      if (slot.is_null() || slot.get<std::int64_t>() < *n) slot = *n;
    }
    for (const auto& [device, c] : section(*doc, "coins").items()) {
      if (!c.is_object()) continue;
      json& slot = out["coins"][device];
      if (slot.is_null()) slot = {{"earned", 0}, {"spent", 0}};
      slot["earned"] = std::max(counter(slot, "earned"), counter(c, "earned"));
      slot["spent"] = std::max(counter(slot, "spent"), counter(c, "spent"));
    }
  }
  return out;
}

CloudSave::Changes CloudSave::take(const json& remote, const Settings& settings) {
  known_ = merge(known_, remote);
  Changes changes;
  const json& keys = known_["keys"];
  for (const auto& r : rules_) {
    if (r.merge != CloudSaveRule::Merge::largest || !keys.contains(r.key)) continue;
    // The rule's range limits only what is written here; known_ keeps the merged value.
    const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(keys[r.key].get<std::int64_t>(), r.lo, r.hi));
    if (!settings.has(r.key) || settings.read(r.key) < v) changes.keys.emplace_back(r.key, v);
  }
  if (coin_key_.empty()) return changes;
  // This device's counters may be ahead in the server's copy (a restored data folder).
  const json& coins = known_["coins"];
  if (coins.contains(device_)) {
    earned_ = std::max(earned_, counter(coins[device_], "earned"));
    spent_ = std::max(spent_, counter(coins[device_], "spent"));
  }
  // This device's part comes from its own counters, so its entry is skipped in the loop and not
  // added twice. With 50 earned and 20 spent here, and 10 and 60 elsewhere, total is -20 and the
  // balance 0; earning 25 more later gives 5.
  std::int64_t total = earned_ - spent_;
  for (const auto& [device, c] : coins.items())
    if (device != device_) total += counter(c, "earned") - counter(c, "spent");
  const auto balance = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, 0, INT32_MAX));
  if (balance != settings.read(coin_key_)) changes.balance = balance;
  return changes;
}

}  // namespace eng
