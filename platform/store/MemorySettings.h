// MemorySettings: settings kept in memory only, under the settings store's key
// rule, for a session whose progress is never saved (a ride replayed on the
// server): no file, no thread, nothing written anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Settings.h"

namespace eng {

class Log;

class MemorySettings : public Settings {
 public:
  explicit MemorySettings(Log& log) : log_(log) {}

  std::int32_t read(std::string_view key) const override;
  // Keys the settings store refuses are refused here too, with its log line.
  void write(std::string_view key, std::int32_t value) override;
  bool has(std::string_view key) const override;
  // Nothing to save: always done.
  bool flush() override { return true; }
  std::string close() override { return {}; }
  std::vector<std::pair<std::string, std::int32_t>> snapshot() const override;

 private:
  Log& log_;
  std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace eng
