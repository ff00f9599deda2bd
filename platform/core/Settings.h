// Settings: the game's saved whole numbers under text keys (coins, upgrades,
// progress, switches). The engine and the game reach them only through this;
// the settings store (platform/store) keeps them in a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Settings {
 public:
  virtual ~Settings() = default;
  // The value under `key`, 0 when there is none.
  virtual std::int32_t read(std::string_view key) const = 0;
  virtual void write(std::string_view key, std::int32_t value) = 0;
  virtual bool has(std::string_view key) const = 0;
  // Saves now; false when the save failed (the values stay in memory).
  virtual bool flush() = 0;
  // The last save, once at exit: empty when every value is saved, else one
  // line saying what is not. Later writes are kept in memory only.
  virtual std::string close() = 0;
  // Every key and value, in key order.
  virtual std::vector<std::pair<std::string, std::int32_t>> snapshot() const = 0;
  // False when another running copy of the game holds the data folder: this
  // copy then writes nothing there (the window's place and the game-services
  // file ask before they save). Settings kept in no folder hold it.
  virtual bool holds_folder() const { return true; }
};

}  // namespace eng
