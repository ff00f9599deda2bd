// SettingsStore: the persistent store of 32-bit signed integers under text keys.
//
// Values live in memory; reads and writes on the frame thread take a short
// spin lock (never a system call) and touch no file. A writer thread wakes every
// `poll_interval` and, when something changed, saves the whole store by atomic
// replacement (AtomicFile: a fresh temporary file in the same folder, flushed
// to disk, renamed over "settings.kv", then the folder flushed). Before each
// replacement the previous good file becomes "settings.kv.bak". Failed saves
// keep the values in memory and are retried; close() names what could not be
// saved. Where the build has no threads (Threads.h) there is no writer
// thread: the owner's loop calls poll() once a frame instead, which saves on
// the same schedule.
//
// One running copy of the game saves into a folder (DataFolderLock). A second
// copy started on the same folder says so in one line, reads what is saved and
// plays without saving, so the first copy's progress is never overwritten.
//
// Nothing saved is destroyed unread. A damaged file found at start is
// reported in the log, kept aside as "settings.kv.damaged-N", and the backup
// is used instead; a damaged backup is kept aside too, and when neither is
// usable the lines of the damaged file that do read are used. A file with no
// checksum line whose every line reads (written by hand or by an older
// version) and one with CRLF line endings are read, with a log line. A file
// written by a newer version of the game is left exactly as it is: this copy
// then plays without saving. A settings file that is a symbolic link is read
// when its target reads as settings, and saved as a file of the folder in
// the link's place; the game writes nothing outside its folder. Anything that
// is not a regular file (a FIFO, a folder, a device, a link to one) is refused
// unopened and kept aside (a link as a link).
//
// File format (text): a header line "#kovan-cycling settings N", the body of
// format N, and a last line "#crc32 XXXXXXXX" holding the CRC-32 of every
// byte before it. The header and the checksum line are the same in every
// format, so a file of a newer format is told from a damaged one; each known
// format has a reader of its own. Format 1's body is one "key=value" line per
// key in key order. A file is at most `max_file_size` bytes, written or read.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/Settings.h"
#include "platform/store/SpinLock.h"

namespace eng {

class DataFolderLock;
class Log;

class SettingsStore : public Settings {
 public:
  // The points of a save at which a test hook is called, in order (the
  // backup is kept before `begin`); the hook returns false to stop the save
  // there as if the process had died (no clean-up, nothing logged, the change
  // stays unsaved).
  using SaveStep = AtomicFile::Step;
  using StepHook = AtomicFile::StepHook;

  static constexpr std::chrono::milliseconds poll_interval{150};
  static constexpr std::chrono::milliseconds retry_interval{1000};
  static constexpr std::size_t max_key_length = 128;
  // The largest settings file, for writing and for reading alike: a write
  // that would make the file larger is refused with a log line.
  static constexpr std::size_t max_file_size = 1 << 20;
  // The newest file format this version reads and the one it writes.
  static constexpr int format_version = 1;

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
  // control characters are refused with a log line, as is a value that would
  // make the file larger than `max_file_size`.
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
  // False when another running copy of the game holds the folder.
  bool holds_folder() const override;
  // Why this copy does not save (another copy holds the folder, the file is
  // of a newer format); empty while it saves.
  const std::string& not_saving() const { return not_saving_; }
  // The writer thread's work, for a build without threads: saves when
  // `poll_interval` has passed since the last look and something changed
  // (failed saves wait `retry_interval`). Called on the owner's loop; does
  // nothing once closed.
  void poll();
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
  // The values of a file text; an empty optional and `why` when it is damaged
  // or of a newer format.
  static std::optional<std::map<std::string, std::int32_t, std::less<>>> parse(std::string_view text, std::string* why);
  // The format named by the text's header line; 0 when it has none.
  static int format_of(std::string_view text);
  // Every "key=value" line of `text` that reads, whatever else the text holds
  // (lines starting with '#' and blank lines are skipped; a CR before the line
  // end is dropped). `bad_lines` counts the lines that do not read; a key seen
  // twice keeps its first value and counts as bad.
  static std::map<std::string, std::int32_t, std::less<>> salvage(std::string_view text, int& bad_lines);

 private:
  using Values = std::map<std::string, std::int32_t, std::less<>>;
  enum class Outcome { read, newer, damaged };
  struct Reading {
    Outcome outcome = Outcome::damaged;
    Values values;
    std::string why;  // damaged: what is wrong
    int format = 0;
  };

  // Writes the file text of `values` into `text`, replacing what it held.
  static void serialise_into(const Values& values, std::string& text);
  // A file text through the reader of its format.
  static Reading read_text(std::string_view text);
  static std::optional<Values> read_format_1(std::string_view body, std::string* why);
  // The bytes of one "key=value" line, and of its line at the widest value.
  static std::size_t line_size(std::string_view key, std::int32_t value);
  static std::size_t widest_line(std::string_view key);
  // Counts a value's change in lines_size_; false when the file would outgrow
  // max_file_size. Caller holds values_lock_.
  bool grow_exactly(std::string_view key, std::int32_t from, std::int32_t to);
  void load();
  // Reads the main file; false when it is missing or does not read (`err` and
  // `why` say so, `text` holds what it held).
  bool load_main(int& err, std::string& text, std::string& why);
  // Takes a text that did not check out when it still reads (CRLF line ends,
  // no checksum line); false otherwise, with `why` updated.
  bool adopt_readable(const std::string& text, std::string& why);
  // The main file is damaged or missing while a backup may exist.
  void recover(int err, const std::string& text, const std::string& why);
  // Renames a file that is not used aside as "settings.kv.damaged-N" (only
  // while this copy holds the folder); the log text.
  std::string keep_aside(const std::filesystem::path& file);
  void stop_saving(std::string why);
  // Recounts the file's size and rebuilds the index after the values were replaced.
  // Adds a key not in values_, in a spare node when one has room for it.
  Values::iterator add_key(std::string_view key, std::int32_t value);
  void recount();
  // The value under `key` through the index; null when absent. Caller holds values_lock_.
  std::int32_t* find(std::string_view key) const;
  void stop_writer();
  void writer_loop();
  // Saves when the generation moved past the saved one; caller holds save_mutex_.
  bool save_locked();
  void keep_backup();
  void report_failure(const std::string& what, int error);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::filesystem::path backup_;
  Log& log_;
  std::unique_ptr<DataFolderLock> lock_;
  std::string not_saving_;  // why nothing is saved; empty while saving
  bool main_is_link_ = false;

  // The values and their change counter (frame thread and writer thread).
  // Held only for a lookup, an assignment or one serialisation of the values.
  mutable SpinLock values_lock_;
  Values values_;
  static constexpr std::size_t spare_keys = 16, spare_key_room = 48;
  std::vector<Values::node_type> spares_;  // see the constructor
  // Every key of values_ (viewing the map's own key, which never moves) to its
  // value, for lookups without string comparisons down the tree. Only looked
  // up, never walked: the map alone gives the order of anything listed.
  using Index = std::unordered_map<std::string_view, std::int32_t*>;
  Index index_;
  std::vector<Index::node_type> index_spares_;  // see the constructor
  // What the values' lines take in the file: at most widest_size_ (each line
  // at its widest value), and exactly lines_size_ (kept up only when the
  // widest would not fit, so that a write of an existing key costs nothing).
  std::size_t widest_size_ = 0;
  std::size_t lines_size_ = 0;
  bool exact_size_ = false;
  std::atomic<std::uint64_t> generation_{0};
  Values start_values_;  // the values read at start, while nothing is saved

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
  std::chrono::steady_clock::time_point next_poll_{};  // poll() only

  // Writer thread.
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace eng
