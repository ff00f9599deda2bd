// SettingsJournal: a copy of the settings written at once, beside a store whose saves complete later.
//
// The page's saves reach IndexedDB only some time after the game wrote a value,
// and a tab closed in between would lose it. The journal is the whole store
// in the settings file's own text (header, "key=value" lines, checksum line),
// handed to a writer that keeps it synchronously (the page's localStorage)
// whenever a value changed since the last copy. At the next start merge()
// reads it over what the saved file held. The page drops the journal once
// its saved file holds the same text, so a journal that is there is never
// older than the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Log;
class SettingsStore;

class SettingsJournal {
 public:
  // Keeps `text` where it outlives the page; false when it could not.
  using Writer = std::function<bool(const std::string& text)>;

  // What merge() found.
  struct Merged {
    bool damaged = false;  // the text did not read as a settings file: nothing taken
    int changed = 0;       // values that differed from the store's and were taken
  };

  SettingsJournal(SettingsStore& store, Writer writer, Log& log);

  // Writes the journal when a value changed since the last copy; false when
  // the writer failed (one log line until a write succeeds again).
  bool keep();

  // Takes the values of a journal's text into the store, over what it loaded.
  // The text must check out as a settings file does (header, every line, the
  // checksum); a damaged one is one log line and changes nothing.
  static Merged merge(SettingsStore& store, std::string_view text, Log& log);

 private:
  SettingsStore& store_;
  Writer writer_;
  Log& log_;
  std::uint64_t kept_;  // the store's change count the last copy was taken at
  bool failing_ = false;
};

}  // namespace eng
