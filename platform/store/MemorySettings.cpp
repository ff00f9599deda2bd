/*
 * Keeps settings in a sorted map that lives as long as the object, and applies the settings
 * store's key rule when a key is first written.
 */
#include "platform/store/MemorySettings.h"

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace eng {

std::int32_t MemorySettings::read(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void MemorySettings::write(std::string_view key, std::int32_t value) {
  // A key already in the map passed valid_key() when it was added, so only a new one is tested.
  if (const auto it = values_.find(key); it != values_.end()) {
    it->second = value;
    return;
  }
  if (SettingsStore::valid_key(key)) {
    values_.emplace(std::string(key), value);
    return;
  }
  log_.error("Settings key refused: \"" + std::string(key) + "\"");
}

bool MemorySettings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::pair<std::string, std::int32_t>> MemorySettings::snapshot() const {
  return {values_.begin(), values_.end()};
}

}  // namespace eng
