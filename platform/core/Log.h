// Log: the platform's information and error lines.
//
// Every line is kept in a bounded capture (read by tests and by the automation
// dump, which takes the lines written since its last call) and, when echo is on,
// written to standard error. Lines are data: control characters are replaced so
// that text reported from outside cannot forge extra lines or terminal codes.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log {
 public:
  enum class Level { info, error };
  struct Line {
    Level level;
    std::string text;
  };

  // Writes an information line.
  void info(std::string_view text);
  // Writes an error line.
  void error(std::string_view text);

  // Lines written since the last call, oldest first; clears the pending list.
  std::vector<Line> take_new();
  // Every captured line still held (at most `capacity` lines), oldest first.
  std::vector<Line> all() const;
  // True when some held line equals `text` exactly.
  bool contains(std::string_view text) const;

  void set_echo(bool on) { echo_ = on; }
  static std::string sanitise(std::string_view text);

 private:
  void write(Level level, std::string_view text);

  static constexpr std::size_t capacity = 4096;
  mutable std::mutex mutex_;
  std::deque<Line> held_;
  std::deque<Line> pending_;
  bool echo_ = false;
};

}  // namespace eng
