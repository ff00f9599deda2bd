// SettingsStore: the persistent store of 32-bit signed integers under text keys.
//
// Values live in memory; reads and writes on the frame thread take a short
// spin lock (never a system call) and touch no file. A writer thread wakes every
// `poll_interval` and, when something changed, saves the whole store by atomic
// replacement: a temporary file in the same folder, flushed to disk, renamed
// over "settings.kv", then the folder flushed. Before each replacement the
// previous good file becomes "settings.kv.bak". Failed saves keep the values
// in memory and are retried; close() names what could not be saved.
//
// Nothing saved is destroyed unread. A damaged file found at start is
// reported in the log, kept aside as "settings.kv.damaged-N", and the backup
// is used instead; a damaged backup is kept aside too, and when neither is
// usable the lines of the damaged file that do read are used. A file with no
// checksum line whose every line reads (written by hand or by an older
// version) and one with CRLF line endings are read, with a log line. A
// settings file that is a symbolic link is saved through to its target.
// Anything that is not a regular file (a FIFO, a folder) is refused unopened
// for reading and kept aside.
//
// File format (text): a header line, one "key=value" line per key in key order,
// and a last line "#crc32 XXXXXXXX" holding the CRC-32 of every byte before it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/store/SpinLock.h"

namespace eng {

class Log;

class SettingsStore : public Settings {
 public:
  // The points of a save at which a test hook is called, in order.
  enum class SaveStep {
    begin,           // nothing written yet (the backup is kept before this)
    temp_written,    // the temporary file holds the new text, not yet flushed
    temp_flushed,    // the temporary file is on disk
    renamed,         // the temporary file has replaced the main file
    folder_flushed,  // the rename is on disk: the save is complete
  };
  // Test hook: returns false to stop the save at that step as if the process
  // had died there (no clean-up, nothing logged, the change stays unsaved).
  using StepHook = std::function<bool(SaveStep)>;

  static constexpr std::chrono::milliseconds poll_interval{150};
  static constexpr std::chrono::milliseconds retry_interval{1000};
  static constexpr std::size_t max_key_length = 128;

  // Creates `folder` when missing and loads its settings file; never fails
  // (problems are log lines, the store then starts from what could be read).
  explicit SettingsStore(std::filesystem::path folder, Log& log);
  // Stops the writer thread and saves what is still unsaved.
  ~SettingsStore() override;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The stored value, or 0 when the key is absent.
  std::int32_t read(std::string_view key) const override;
  // Creates or replaces a value. No file access; no allocation when the key
  // exists. Keys that are empty, too long, start with '#' or hold '=' or
  // control characters are refused with a log line.
  void write(std::string_view key, std::int32_t value) override;
  // Whether the key exists.
  bool has(std::string_view key) const override;
  // Saves now when something is unsaved and waits for it; true when the file
  // holds every value written so far.
  bool flush() override;
  // Stops the writer thread and makes the last save. Empty when the file
  // holds every value; otherwise one line saying why the save failed and
  // naming every value that is not on disk. Later writes are kept in memory
  // only. Called once at exit; the destructor calls it when nobody did.
  std::string close() override;
  // Every key and value, in key order.
  std::vector<std::pair<std::string, std::int32_t>> snapshot() const override;
  // The settings file ("settings.kv" in the folder).
  std::filesystem::path file() const { return file_; }
  // A count that moves on with every change of a value (a copy kept elsewhere
  // compares it with the count it was taken at).
  std::uint64_t changes() const { return generation_.load(std::memory_order_acquire); }
  // The file text of the current values, checksum line included: what the
  // next save writes.
  std::string text() const;

  // Called on the saving thread after each completed save (the browser build
  // copies the folder to the browser's own storage then). Set it before the
  // first write.
  void set_saved_hook(std::function<void()> hook);

  // Test hooks. Both apply to the saves that start after the call.
  void set_step_hook(StepHook hook);
  // While on, every save fails at writing the temporary file as on a full disk.
  void set_write_failure(bool on);

  // Whether `key` may be stored.
  static bool valid_key(std::string_view key);
  // The file text for these values, checksum line included.
  static std::string serialise(const std::map<std::string, std::int32_t, std::less<>>& values);
  // The CRC-32 (IEEE) of `data`, as on the checksum line.
  static std::uint32_t checksum(std::string_view data);
  // The values of a file text; an empty optional and `why` when it is damaged.
  static std::optional<std::map<std::string, std::int32_t, std::less<>>> parse(
      std::string_view text, std::string* why);
  // Every "key=value" line of `text` that reads, whatever else the text holds
  // (lines starting with '#' and blank lines are skipped; a CR before the line
  // end is dropped). `bad_lines` counts the lines that do not read; a key seen
  // twice keeps its first value and counts as bad.
  static std::map<std::string, std::int32_t, std::less<>> salvage(std::string_view text, int& bad_lines);

 private:
  using Values = std::map<std::string, std::int32_t, std::less<>>;

  // Writes the file text of `values` into `text`, replacing what it held.
  static void serialise_into(const Values& values, std::string& text);
  void load();
  // Renames a file that is not used aside as "<file>.damaged-N"; the log text.
  std::string keep_aside(const std::filesystem::path& file);
  void stop_writer();
  void writer_loop();
  // Saves when the generation moved past the saved one; caller holds save_mutex_.
  bool save_locked();
  bool step(SaveStep s) const;
  void report_failure(const std::string& what, int error);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::filesystem::path backup_;
  std::filesystem::path temp_;
  Log& log_;

  // The values and their change counter (frame thread and writer thread).
  // Held only for a lookup, an assignment or one serialisation of the values.
  mutable SpinLock values_lock_;
  Values values_;
  std::atomic<std::uint64_t> generation_{0};

  // Save state, under save_mutex_.
  std::mutex save_mutex_;
  std::uint64_t saved_generation_ = 0;
  std::string saved_text_;  // the text of the main file when it is known good
  bool main_good_ = false;  // the main file holds saved_text_
  bool failing_ = false;    // a failure was logged and no save succeeded since
  std::string failure_;     // what the last failed save ran into
  bool closed_ = false;
  bool fail_writes_ = false;
  StepHook hook_;
  std::function<void()> saved_hook_;
  std::chrono::steady_clock::time_point retry_after_{};

  // Writer thread.
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace eng
