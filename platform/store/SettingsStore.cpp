#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

constexpr std::string_view header_line = "#kovan-cycling settings 1\n";
constexpr std::string_view crc_prefix = "#crc32 ";
constexpr std::size_t max_file_size = 1 << 20;

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr auto crc_table = make_crc_table();

// CRC-32 (IEEE 802.3, as used by zip and PNG).
std::uint32_t crc32(std::string_view data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : data) c = crc_table[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string error_text(int error) {
  return error == EISDIR ? "not a regular file" : std::system_category().message(error);
}

// Reads a whole file without blocking (a FIFO in its place is refused, not
// waited on); 0 or the errno of the failure (EFBIG when implausibly large).
int read_file(const std::filesystem::path& path, std::string& out) {
  return read_regular_file(path, out, max_file_size);
}

// Writes all of `text` to `fd`; 0 or errno.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Flushes a folder so that renames in it are on disk; 0 or errno. Filesystems
// that cannot flush a folder (EINVAL) count as flushed.
int flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e == EINVAL ? 0 : e;
}

// Replaces `path` by `text` through `temp` (no test hooks); 0 or errno.
int replace_file(const std::filesystem::path& path, const std::filesystem::path& temp,
                 std::string_view text) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int e = write_all(fd, text);
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::rename(temp.c_str(), path.c_str()) != 0) e = errno;
  if (e != 0) ::unlink(temp.c_str());
  return e;
}

std::filesystem::path with_suffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += std::string(suffix);
  return out;
}

// One "key=value" line: a key the store takes and a whole 32-bit number.
bool parse_entry(std::string_view line, std::string_view& key, std::int32_t& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = line.substr(0, eq);
  if (!SettingsStore::valid_key(key)) return false;
  const std::string_view num = line.substr(eq + 1);
  const auto r = std::from_chars(num.data(), num.data() + num.size(), value);
  return !num.empty() && r.ec == std::errc{} && r.ptr == num.data() + num.size();
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder, Log& log)
    : folder_(std::move(folder)), file_(folder_ / "settings.kv"), log_(log) {
  // A settings file that is a symbolic link (kept in a dotfiles folder, say)
  // is saved through to its target: the replacement happens beside the target,
  // so the link stays a link.
  std::error_code ec;
  if (std::filesystem::is_symlink(file_, ec)) {
    const std::filesystem::path target = std::filesystem::weakly_canonical(file_, ec);
    if (!ec && !target.empty()) {
      log_.info("Settings file " + file_.string() + " is a link; saving through to " + target.string() + ".");
      file_ = target;
      folder_ = target.parent_path();
    }
  }
  backup_ = with_suffix(file_, ".bak");
  temp_ = with_suffix(file_, ".tmp");
  load();
  writer_ = std::thread([this] { writer_loop(); });
}

SettingsStore::~SettingsStore() {
  if (closed_) return;
  if (const std::string err = close(); !err.empty()) log_.error(err);
}

void SettingsStore::stop_writer() {
  {
    std::lock_guard lock(wake_mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

std::string SettingsStore::close() {
  stop_writer();
  std::lock_guard lock(save_mutex_);
  closed_ = true;
  if (save_locked()) return {};
  // Name every value that differs from what the file holds.
  Values on_disk;
  if (main_good_)
    if (auto v = parse(saved_text_, nullptr)) on_disk = std::move(*v);
  std::string lost;
  int count = 0;
  {
    std::lock_guard values_lock(values_lock_);
    for (const auto& [key, value] : values_) {
      const auto it = on_disk.find(key);
      if (it != on_disk.end() && it->second == value) continue;
      if (count++ < 50) lost += (lost.empty() ? "" : ", ") + key + "=" + std::to_string(value);
    }
  }
  if (count > 50) lost += " and " + std::to_string(count - 50) + " more";
  return "settings could not be saved to " + file_.string() + " (" +
         (failure_.empty() ? std::string("the save did not complete") : failure_) + "); not saved: " +
         (lost.empty() ? std::string("nothing") : lost);
}

std::int32_t SettingsStore::read(std::string_view key) const {
  std::lock_guard lock(values_lock_);
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool SettingsStore::has(std::string_view key) const {
  std::lock_guard lock(values_lock_);
  return values_.find(key) != values_.end();
}

void SettingsStore::write(std::string_view key, std::int32_t value) {
  {
    std::lock_guard lock(values_lock_);
    const auto it = values_.find(key);
    if (it != values_.end()) {
      if (it->second != value) {
        it->second = value;
        generation_.fetch_add(1, std::memory_order_release);
      }
      return;
    }
    if (valid_key(key)) {
      values_.emplace(std::string(key), value);
      generation_.fetch_add(1, std::memory_order_release);
      return;
    }
  }
  log_.error("Settings key refused: \"" + std::string(key) + "\"");
}

bool SettingsStore::flush() {
  std::lock_guard lock(save_mutex_);
  return save_locked();
}

std::vector<std::pair<std::string, std::int32_t>> SettingsStore::snapshot() const {
  std::lock_guard lock(values_lock_);
  return {values_.begin(), values_.end()};
}

std::string SettingsStore::text() const {
  std::string out;
  std::lock_guard lock(values_lock_);
  serialise_into(values_, out);
  return out;
}

void SettingsStore::set_step_hook(StepHook hook) {
  std::lock_guard lock(save_mutex_);
  hook_ = std::move(hook);
}

void SettingsStore::set_saved_hook(std::function<void()> hook) {
  std::lock_guard lock(save_mutex_);
  saved_hook_ = std::move(hook);
}

void SettingsStore::set_write_failure(bool on) {
  std::lock_guard lock(save_mutex_);
  fail_writes_ = on;
}

bool SettingsStore::valid_key(std::string_view key) {
  if (key.empty() || key.size() > max_key_length || key.front() == '#') return false;
  for (char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '=') return false;
  }
  return true;
}

std::uint32_t SettingsStore::checksum(std::string_view data) { return crc32(data); }

std::string SettingsStore::serialise(const Values& values) {
  std::string text;
  serialise_into(values, text);
  return text;
}

void SettingsStore::serialise_into(const Values& values, std::string& text) {
  text.assign(header_line);
  char num[16];
  for (const auto& [key, value] : values) {
    const auto res = std::to_chars(num, num + sizeof num, value);
    text.append(key).push_back('=');
    text.append(num, res.ptr).push_back('\n');
  }
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x\n", static_cast<unsigned>(crc32(text)));
  text.append(crc_prefix).append(crc);
}

std::optional<SettingsStore::Values> SettingsStore::parse(std::string_view text, std::string* why) {
  const auto damaged = [why](std::string reason) -> std::optional<Values> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (text.empty()) return damaged("empty file");
  if (text.size() < 2 || text.back() != '\n') return damaged("incomplete last line");
  const std::size_t last = text.rfind('\n', text.size() - 2);
  const std::size_t crc_start = last == std::string_view::npos ? 0 : last + 1;
  const std::string_view crc_line = text.substr(crc_start, text.size() - 1 - crc_start);
  if (!crc_line.starts_with(crc_prefix) || crc_line.size() != crc_prefix.size() + 8)
    return damaged("no checksum line");
  std::uint32_t stored = 0;
  const std::string_view hex = crc_line.substr(crc_prefix.size());
  const auto res = std::from_chars(hex.data(), hex.data() + hex.size(), stored, 16);
  if (res.ec != std::errc{} || res.ptr != hex.data() + hex.size())
    return damaged("no checksum line");
  const std::string_view body = text.substr(0, crc_start);
  if (crc32(body) != stored) return damaged("checksum mismatch");
  if (!body.starts_with(header_line)) return damaged("unknown format");

  Values values;
  std::size_t pos = header_line.size();
  for (int line_no = 2; pos < body.size(); ++line_no) {
    const std::size_t end = body.find('\n', pos);
    const std::string_view line = body.substr(pos, end - pos);
    pos = end + 1;
    std::string_view key;
    std::int32_t value = 0;
    const bool ok = parse_entry(line, key, value);
    if (!ok || !values.emplace(std::string(key), value).second)
      return damaged("bad line " + std::to_string(line_no));
  }
  return values;
}

SettingsStore::Values SettingsStore::salvage(std::string_view text, int& bad_lines) {
  Values values;
  bad_lines = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string_view key;
    std::int32_t value = 0;
    const bool ok = parse_entry(line, key, value);
    if (!ok || !values.emplace(std::string(key), value).second) ++bad_lines;
  }
  return values;
}

std::string SettingsStore::keep_aside(const std::filesystem::path& file) {
  std::filesystem::path kept;
  for (int n = 1; n < 100000; ++n) {
    kept = with_suffix(file_, ".damaged-" + std::to_string(n));
    struct stat st {};
    if (::lstat(kept.c_str(), &st) != 0) break;
  }
  return ::rename(file.c_str(), kept.c_str()) == 0 ? "kept as " + kept.string()
                                                     : "it could not be kept aside (" + error_text(errno) + ")";
}

void SettingsStore::load() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    log_.error("Settings folder " + folder_.string() + " could not be created (" + ec.message() +
               "); settings are kept in memory only.");
    failing_ = true;  // the failing saves add no further line
    failure_ = "the folder could not be created: " + ec.message();
    return;
  }
  ::unlink(temp_.c_str());  // left by a save that was cut short

  std::string text;
  std::string why;
  const int err = read_file(file_, text);
  if (err == 0) {
    if (auto v = parse(text, &why)) {
      values_ = std::move(*v);
      saved_text_ = std::move(text);
      main_good_ = true;
      return;
    }
    // CRLF line endings (the file went through an editor or a transfer that
    // changed them): the same text with plain ones may check out.
    std::string plain;
    if (text.find("\r\n") != std::string::npos) {
      plain.reserve(text.size());
      for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain.push_back(text[i]);
      if (auto v = parse(plain, &why)) {
        values_ = std::move(*v);
        generation_.store(1);  // saved again with plain line ends
        log_.info("Settings file " + file_.string() + " has CRLF line endings; read, and saved again with plain ones.");
        return;
      }
    }
    // No checksum line, and every line reads: written by hand or by an older
    // version. Read it; the next save adds the checksum.
    if (why == "no checksum line") {
      int bad = 0;
      Values v = salvage(plain.empty() ? text : plain, bad);
      if (bad == 0) {
        log_.info("Settings file " + file_.string() + " has no checksum line (written by hand or by an older " +
                  "version); its " + std::to_string(v.size()) + " values are read.");
        values_ = std::move(v);
        generation_.store(1);
        return;
      }
      why = std::to_string(bad) + (bad == 1 ? " line does" : " lines do") + " not read, and no checksum line";
    }
  } else if (err == ENOENT) {
    struct stat st {};
    if (::lstat(backup_.c_str(), &st) != 0) return;  // first launch
  } else {
    why = "unreadable: " + error_text(err);
  }

  // The main file is damaged or missing while a backup exists. The damaged
  // file is kept aside before anything is written.
  std::string message;
  Values from_main;
  int main_bad = 0;
  if (err != ENOENT) {
    if (err == 0) from_main = salvage(text, main_bad);
    message = "Settings file " + file_.string() + " is damaged (" + why + "); " + keep_aside(file_);
  } else {
    message = "Settings file " + file_.string() + " is missing";
  }

  std::string backup_text;
  std::string backup_why;
  const int backup_err = read_file(backup_, backup_text);
  std::optional<Values> backup;
  if (backup_err == 0) backup = parse(backup_text, &backup_why);
  if (backup) {
    values_ = std::move(*backup);
    generation_.store(1);  // write the recovered values back to the main file
    message += "; using the backup " + backup_.string() + ".";
  } else {
    // The backup is damaged too (or absent): keep it aside as well, so that
    // the next save, which makes a new backup, does not replace it unread.
    if (backup_err != ENOENT) {
      message += "; the backup " + backup_.string() + " is unusable too (" +
                 (backup_err == 0 ? backup_why : "unreadable: " + error_text(backup_err)) + "), " + keep_aside(backup_);
      if (from_main.empty() && backup_err == 0) from_main = salvage(backup_text, main_bad);
    } else {
      message += "; no backup";
    }
    if (!from_main.empty()) {
      message += "; using the " + std::to_string(from_main.size()) + " values that read (" +
                 std::to_string(main_bad) + " bad lines skipped).";
      values_ = std::move(from_main);
      generation_.store(1);
    } else {
      message += ", starting empty.";
    }
  }
  if (err == ENOENT && backup) {
    log_.info(message);
  } else {
    log_.error(message);
  }
}

void SettingsStore::writer_loop() {
  std::unique_lock lock(wake_mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, poll_interval, [this] { return stopping_; });
    if (stopping_) break;
    lock.unlock();
    {
      std::lock_guard save_lock(save_mutex_);
      if (std::chrono::steady_clock::now() >= retry_after_) save_locked();
    }
    lock.lock();
  }
}

bool SettingsStore::step(SaveStep s) const { return !hook_ || hook_(s); }

void SettingsStore::report_failure(const std::string& what, int error) {
  retry_after_ = std::chrono::steady_clock::now() + retry_interval;
  failure_ = what + ": " + error_text(error);
  if (failing_) return;
  failing_ = true;
  log_.error("Settings could not be saved to " + file_.string() + " (" + what + ": " +
             error_text(error) + "); the values are kept in memory and the save is retried.");
}

bool SettingsStore::save_locked() {
  if (generation_.load(std::memory_order_acquire) == saved_generation_) return true;
  std::uint64_t generation = 0;
  // Room for the text is made before taking the lock, so the frame thread
  // normally waits for no allocation while the values are written out.
  std::string text;
  text.reserve(saved_text_.size() + 1024);
  {
    std::lock_guard lock(values_lock_);
    generation = generation_.load(std::memory_order_relaxed);
    serialise_into(values_, text);
  }

  // Keep the current good file as the backup: a second name for it (no copy),
  // or a fresh copy where the filesystem has no hard links.
  if (main_good_) {
    const std::filesystem::path backup_temp = with_suffix(backup_, ".tmp");
    ::unlink(backup_temp.c_str());
    if (::link(file_.c_str(), backup_temp.c_str()) == 0) {
      if (::rename(backup_temp.c_str(), backup_.c_str()) != 0) ::unlink(backup_temp.c_str());
    } else if (errno != ENOENT) {
      replace_file(backup_, backup_temp, saved_text_);
    }
  }

  if (!step(SaveStep::begin)) return false;
  int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT) {  // the folder went away: make it again
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    report_failure("creating " + temp_.filename().string(), errno);
    return false;
  }
  const auto fail = [&](const char* what, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp_.c_str());
    report_failure(what, error);
    return false;
  };

  if (int e = fail_writes_ ? ENOSPC : write_all(fd, text)) return fail("writing", e);
  if (!step(SaveStep::temp_written)) {
    ::close(fd);
    return false;
  }
  if (::fsync(fd) != 0) return fail("flushing", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("closing", errno);
  if (!step(SaveStep::temp_flushed)) return false;
  if (::rename(temp_.c_str(), file_.c_str()) != 0) return fail("renaming", errno);
  main_good_ = true;
  saved_text_ = std::move(text);
  if (!step(SaveStep::renamed)) return false;
  if (int e = flush_folder(folder_)) return fail("flushing the folder", e);
  if (!step(SaveStep::folder_flushed)) return false;

  saved_generation_ = generation;
  if (failing_) {
    failing_ = false;
    log_.info("Settings saved again to " + file_.string() + ".");
  }
  if (saved_hook_) saved_hook_();
  return true;
}

}  // namespace eng
