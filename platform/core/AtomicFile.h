// AtomicFile: a file replaced whole or not at all.
//
// The new bytes go to a temporary file made fresh beside the target (created
// exclusively under a name no one else uses, never opened when something is
// already there, never through a link), every write and the close are
// checked, the file is flushed to disk and only then renamed over the target,
// and the folder is flushed so that the rename lasts. On any failure the
// temporary file is removed and the target is as it was. The settings store,
// the window's place, the game-services file, recordings and screenshots all
// write through it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class AtomicFile {
 public:
  // The points of a replacement at which a test hook is called, in order.
  enum class Step {
    begin,           // nothing written yet
    temp_written,    // the temporary file holds the new bytes, not yet flushed
    temp_flushed,    // the temporary file is on disk
    renamed,         // the temporary file has replaced the target
    folder_flushed,  // the rename is on disk: the replacement is complete
  };
  // Test hook: returns false to stop at that step as if the process had died
  // there (no clean-up, the temporary file stays).
  using StepHook = std::function<bool(Step)>;

  struct Options {
    StepHook hook;
    bool fail_writes = false;  // test: every write fails as on a full disk
    int mode = -1;             // the new file's exact mode (0600 for a secret); -1: 0644 less the umask
  };

  // How a replacement ended.
  struct Result {
    int error = 0;         // errno of the failure; 0 when none
    std::string step;      // what failed: "creating X", "writing", "flushing", ...
    bool stopped = false;  // the test hook stopped it
    bool renamed = false;  // the new bytes are in the target's place
    bool ok() const { return error == 0 && !stopped; }
    // "writing: No space left on device", or empty.
    std::string text() const;
  };

  // Replaces the entry `path` of the game's own folder by `bytes`. Whatever is
  // there (a file, a link, a FIFO) is replaced as an entry: a link is not
  // followed, nothing outside the folder is touched. A folder in the place
  // makes it fail.
  static Result replace(const std::filesystem::path& path, std::string_view bytes, const Options& options);
  static Result replace(const std::filesystem::path& path, std::string_view bytes);

  // Writes an output the user named (a recording, a screenshot). A link is
  // followed to the file it names, which is replaced beside itself; anything
  // there that is not a regular file (a device such as /dev/full, a FIFO, a
  // folder) is refused unopened. Empty, or why it could not be written
  // ("not a regular file", "writing: No space left on device").
  static std::string write_output(const std::filesystem::path& path, std::string_view bytes);

  // Gives the file `existing` the second name `path`, replacing what is
  // there, without copying (a hard link made fresh and renamed); 0 or errno.
  static int replace_with_link(const std::filesystem::path& existing, const std::filesystem::path& path);

  // Removes what replacements of `path` that were cut short left beside it
  // (their temporary files, and the fixed-name ones of earlier versions):
  // any such entry but a folder, which is left alone (it no longer blocks a
  // save, whose temporary names are fresh).
  static void remove_leftovers(const std::filesystem::path& path);

  // Flushes a folder so that renames in it are on disk; 0 or errno. A
  // filesystem that cannot flush a folder (EINVAL) counts as flushed.
  static int flush_folder(const std::filesystem::path& folder);

  // Whether `name` is a temporary name of `target_name` ("settings.kv.tmp-…").
  static bool is_temporary_of(std::string_view name, std::string_view target_name);

 private:
  // A fresh temporary file beside `path`, opened for writing; the descriptor
  // or -1 with errno set.
  static int create_temporary(const std::filesystem::path& path, std::filesystem::path& temp, int mode);
};

}  // namespace eng
