/*
 * Keeps numbers in a sorted map with a hash index beside it, and turns the map into checksummed
 * text and back. At construction load() reads the main file or falls back to recover(), and
 * recount() then builds the index and sizes before the writer thread exists. write() changes a
 * value under values_lock_ and moves generation_ on; save_locked(), reached from the writer
 * thread, poll(), flush() and close(), replaces the file only when that count differs from
 * saved_generation_. Where both locks are needed, save_mutex_ is taken before values_lock_, and
 * file work runs outside values_lock_.
 */
#include "platform/store/SettingsStore.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "platform/core/DataFile.h"
#include "platform/core/Log.h"
#include "platform/store/DataFolderLock.h"
#include "platform/core/Threads.h"

namespace eng {
namespace {

// Every format starts with this and its number on the first line.
constexpr std::string_view header_prefix = "#kovan-cycling settings ";
constexpr std::string_view crc_prefix = "#crc32 ";
constexpr std::size_t crc_line_size = 16;  // "#crc32 XXXXXXXX\n"

// Entry i is what eight single-bit steps, lowest bit first, make of the byte i, so crc32() can
// take a whole byte with one lookup.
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

// The header's number counts towards its size, so a format 10 would make the header one byte
// longer than format 9 and room_for_lines one byte smaller.
constexpr std::size_t decimal_digits(int n) { return n < 10 ? 1 : 1 + decimal_digits(n / 10); }
// "#kovan-cycling settings 1\n"
constexpr std::size_t header_size = header_prefix.size() + decimal_digits(SettingsStore::format_version) + 1;
// What the values' lines may fill of a file of the largest size.
constexpr std::size_t room_for_lines = SettingsStore::max_file_size - header_size - crc_line_size;

std::string error_text(int error) { return DataFile::error_text(error, SettingsStore::max_file_size); }

// Reads a whole file without blocking (a FIFO in its place is refused, not
// waited on); 0 or the errno of the failure (EFBIG when implausibly large).
int read_file(const std::filesystem::path& path, std::string& out, DataFile::Links links = DataFile::Links::refuse) {
  return DataFile::read(path, out, SettingsStore::max_file_size, links);
}

std::filesystem::path with_suffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  // += joins the text to the file name itself, giving "settings.kv.bak"; the / operator would make
  // a new path component.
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
  // from_chars stops at the first character that is no digit, so the end pointer must be checked
  // as well: "a=12x" stops at x and is refused, and "a=3000000000" is refused as out of range.
  const auto r = std::from_chars(num.data(), num.data() + num.size(), value);
  return !num.empty() && r.ec == std::errc{} && r.ptr == num.data() + num.size();
}

}  // namespace

// file_ and backup_ are built from the member before them, so the declaration order in the class
// matters. load() runs before the thread starts and therefore takes no locks.
SettingsStore::SettingsStore(std::filesystem::path folder, Log& log)
    : folder_(std::move(folder)), file_(folder_ / "settings.kv"), backup_(with_suffix(file_, ".bak")), log_(log) {
  load();
  // Map nodes for keys first written later, with room for a key's text: a
  // new key's first write on the frame thread then takes no memory.
  for (std::size_t i = 0; i < spare_keys; ++i) {
    // A node can only be had from a map, so a one-entry map is made and its node extracted. The
    // blanks give the key string its buffer, which add_key() later fills with the real key.
    Values one;
    one.emplace(std::string(spare_key_room, ' '), 0);
    spares_.push_back(one.extract(one.begin()));
    Index one_index;
    one_index.emplace(std::string_view{}, nullptr);
    index_spares_.push_back(one_index.extract(one_index.begin()));
  }
  // Buckets for the spare keys are made now, since a rehash during write() would allocate on the
  // frame thread.
  index_.reserve(index_.size() + spare_keys);
  if constexpr (threads_available)
    if (not_saving_.empty()) writer_ = std::thread([this] { writer_loop(); });
  next_poll_ = std::chrono::steady_clock::now() + poll_interval;
}

SettingsStore::~SettingsStore() {
  if (closed_) return;
  if (const std::string err = close(); !err.empty()) log_.error(err);
}

void SettingsStore::stop_writer() {
  {
    // The flag is set under the mutex the writer waits with; otherwise it could change between the
    // writer's test and its wait, and the notification would be missed.
    std::lock_guard lock(wake_mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

std::string SettingsStore::close() {
  // The writer is joined before save_mutex_ is taken. The other order would deadlock, because a
  // writer about to save waits for that mutex while this thread waits for the writer.
  stop_writer();
  std::lock_guard lock(save_mutex_);
  closed_ = true;
  if (save_locked()) return {};
  // Name every value that differs from what the file holds.
  Values on_disk = start_values_;
  if (main_good_)
    if (auto v = parse(saved_text_, nullptr)) on_disk = std::move(*v);
  std::string lost;
  int count = 0;
  {
    std::lock_guard values_lock(values_lock_);
    for (const auto& [key, value] : values_) {
      const auto it = on_disk.find(key);
      if (it != on_disk.end() && it->second == value) continue;
      // The count goes on past the fifty names that are listed, so 53 lost values give fifty names
      // and " and 3 more".
      if (count++ < 50) lost += (lost.empty() ? "" : ", ") + key + "=" + std::to_string(value);
    }
  }
  if (count > 50) lost += " and " + std::to_string(count - 50) + " more";
  return "settings could not be saved to " + file_.string() + " (" +
         (failure_.empty() ? std::string("the save did not complete") : failure_) +
         "); not saved: " + (lost.empty() ? std::string("nothing") : lost);
}

std::int32_t* SettingsStore::find(std::string_view key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : it->second;
}

std::int32_t SettingsStore::read(std::string_view key) const {
  std::lock_guard lock(values_lock_);
  const std::int32_t* v = find(key);
  return v ? *v : 0;
}

bool SettingsStore::has(std::string_view key) const {
  std::lock_guard lock(values_lock_);
  return find(key) != nullptr;
}

// Counts digits without formatting the number. For "a" and -120 the magnitude is 120 and chars
// starts at 2 for the sign and one digit; p = 10 and p = 100 add one each, giving 4, and the line
// "a=-120" with its line end is 1 + 2 + 4 = 7 bytes. Negating as unsigned keeps the lowest 32-bit
// value from overflowing.
std::size_t SettingsStore::line_size(std::string_view key, std::int32_t value) {
  const auto m = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::size_t chars = value < 0 ? 2 : 1;
  for (std::uint32_t p = 10; m >= p; p *= 10) {
    ++chars;
    // The next power of ten does not fit in 32 bits; p would wrap and the loop could go on
    // counting.
    if (p == 1000000000u) break;
  }
  return key.size() + 2 + chars;  // key, '=', the number, '\n'
}

std::size_t SettingsStore::widest_line(std::string_view key) { return key.size() + 13; }  // "=-2147483648\n"

// The old line is part of lines_size_, so the subtraction cannot go below zero. Going from 9 to 10
// adds one byte. A refused change leaves the count as it was.
bool SettingsStore::grow_exactly(std::string_view key, std::int32_t from, std::int32_t to) {
  const std::size_t grown = lines_size_ - line_size(key, from) + line_size(key, to);
  if (grown > room_for_lines) return false;
  lines_size_ = grown;
  return true;
}

void SettingsStore::write(std::string_view key, std::int32_t value) {
  {
    std::lock_guard lock(values_lock_);
    if (std::int32_t* v = find(key)) {
      // Writing the same value again leaves generation_ alone, so it causes neither a save nor a
      // journal copy.
      if (*v == value) return;
      // While every line fits at its widest, no value can outgrow the file.
      if (!exact_size_ || grow_exactly(key, *v, value)) {
        *v = value;
        // The count moves inside the lock, together with the value, so a save that reads both
        // under the lock gets a count that matches its text.
        generation_.fetch_add(1, std::memory_order_release);
        return;
      }
    } else if (valid_key(key) && widest_size_ + widest_line(key) <= room_for_lines) {
      // These refer to the key and value inside the map's node. The index must view that key and
      // not the caller's text, which may be gone after this call.
      auto& [k, stored] = *add_key(key, value);
      if (index_spares_.empty()) {
        index_.emplace(k, &stored);
      } else {
        // A node's key may be changed only while it is outside a container, so the spare is filled
        // first and then inserted, where it is hashed.
        auto slot = std::move(index_spares_.back());
        index_spares_.pop_back();
        slot.key() = k;
        slot.mapped() = &stored;
        index_.insert(std::move(slot));
      }
      widest_size_ += widest_line(key);
      if (exact_size_) lines_size_ += line_size(key, value);
      generation_.fetch_add(1, std::memory_order_release);
      return;
    }
  }
  // Refusals are logged here, after the spin lock is released, so no other thread spins during the
  // logging. A valid key that gets this far was refused for size.
  if (!valid_key(key)) {
    log_.error("Settings key refused: \"" + std::string(key) + "\"");
  } else {
    log_.error("Settings value refused: \"" + std::string(key) + "\"=" + std::to_string(value) +
               " would make the settings file larger than " + std::to_string(max_file_size) + " bytes");
  }
}

SettingsStore::Values::iterator SettingsStore::add_key(std::string_view key, std::int32_t value) {
  if (spares_.empty() || key.size() > spare_key_room) return values_.emplace(std::string(key), value).first;
  Values::node_type node = std::move(spares_.back());
  spares_.pop_back();
  // The key is copied into the buffer the constructor reserved, which is why keys longer than
  // spare_key_room take the ordinary path above.
  node.key().assign(key);
  node.mapped() = value;
  return values_.insert(std::move(node)).position;
}

void SettingsStore::recount() {
  widest_size_ = 0;
  lines_size_ = 0;
  index_.clear();
  // Each key counts twice: "a" with value 5 adds 14 bytes to the widest size and 4 to the exact
  // one. References are needed here, since the index keeps the address of the map's own value.
  for (auto& [key, value] : values_) {
    widest_size_ += widest_line(key);
    lines_size_ += line_size(key, value);
    index_.emplace(key, &value);
  }
  // A file read near the limit with short values: its lines are counted as
  // they are, and new keys wait for room at their widest.
  exact_size_ = widest_size_ > room_for_lines;
}

// Waits for a save already running on the writer thread, and does not wait out retry_after_ after
// a failure.
bool SettingsStore::flush() {
  std::lock_guard lock(save_mutex_);
  return save_locked();
}

std::vector<std::pair<std::string, std::int32_t>> SettingsStore::snapshot() const {
  std::lock_guard lock(values_lock_);
  return {values_.begin(), values_.end()};
}

// There is no lock object when the folder could not be created; that counts as holding it, so
// saves are still tried.
bool SettingsStore::holds_folder() const { return !lock_ || lock_->held(); }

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

// The hook later runs with save_mutex_ held, so it must not call flush(), close() or the setters
// here. Reading values or text() is fine, as they take only values_lock_.
void SettingsStore::set_saved_hook(std::function<void()> hook) {
  std::lock_guard lock(save_mutex_);
  saved_hook_ = std::move(hook);
}

void SettingsStore::set_write_failure(bool on) {
  std::lock_guard lock(save_mutex_);
  fail_writes_ = on;
}

// The rule keeps a key from being mistaken for file syntax: '#' opens a header or checksum line,
// '=' ends the key, and a line end would split the entry. The length is in bytes, and the unsigned
// cast lets bytes from 0x80 up, as in UTF-8 text, pass.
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

// assign() keeps the capacity the caller reserved. Keys go out in map order, so equal values give
// identical bytes.
void SettingsStore::serialise_into(const Values& values, std::string& text) {
  text.assign(header_prefix);
  char num[16];
  auto res = std::to_chars(num, num + sizeof num, format_version);
  text.append(num, res.ptr).push_back('\n');
  for (const auto& [key, value] : values) {
    res = std::to_chars(num, num + sizeof num, value);
    text.append(key).push_back('=');
    text.append(num, res.ptr).push_back('\n');
  }
  char crc[16];
  // The checksum is taken while the text holds just the header and the values, so it covers every
  // byte before its own line.
  std::snprintf(crc, sizeof crc, "%08x\n", static_cast<unsigned>(crc32(text)));
  text.append(crc_prefix).append(crc);
}

// Gives 0 without the header prefix and -1 when the prefix is there but no whole positive number
// and line end follow: "1x" gives -1. Callers treat the two differently, as a text with no header
// may still be adopted.
int SettingsStore::format_of(std::string_view text) {
  if (!text.starts_with(header_prefix)) return 0;
  const std::string_view rest = text.substr(header_prefix.size());
  int n = 0;
  const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (r.ec != std::errc{} || n < 1 || r.ptr == rest.data() + rest.size() || *r.ptr != '\n') return -1;
  return n;
}

SettingsStore::Reading SettingsStore::read_text(std::string_view text) {
  Reading out;
  // The outcome is already "damaged" from the start, so only the reason is filled in.
  const auto damaged = [&out](std::string reason) {
    out.why = std::move(reason);
    return out;
  };
  if (text.empty()) return damaged("empty file");
  if (text.size() < 2 || text.back() != '\n') return damaged("incomplete last line");
  // The search starts before the final line end and finds the one that closes the line above. The
  // size test before it keeps size - 2 from wrapping.
  const std::size_t last = text.rfind('\n', text.size() - 2);
  const std::size_t crc_start = last == std::string_view::npos ? 0 : last + 1;
  const std::string_view crc_line = text.substr(crc_start, text.size() - 1 - crc_start);
  // adopt_readable() compares this reason word for word, so the text here and there must stay the
  // same. A CRLF file ends up here too, as the CR makes its last line one character too long.
  if (!crc_line.starts_with(crc_prefix) || crc_line.size() != crc_prefix.size() + 8) return damaged("no checksum line");
  std::uint32_t stored = 0;
  const std::string_view hex = crc_line.substr(crc_prefix.size());
  const auto res = std::from_chars(hex.data(), hex.data() + hex.size(), stored, 16);
  if (res.ec != std::errc{} || res.ptr != hex.data() + hex.size()) return damaged("no checksum line");
  const std::string_view body = text.substr(0, crc_start);
  if (crc32(body) != stored) return damaged("checksum mismatch");

  // The checksum holds: the header names the format, and its reader reads it.
  out.format = format_of(body);
  if (out.format > format_version) {
    out.outcome = Outcome::newer;
    return out;
  }
  using Reader = std::optional<Values> (*)(std::string_view, std::string*);
  // The table is indexed by format - 1 and sized by format_version. Raising that number without
  // adding a reader would leave a null entry to be called.
  static constexpr Reader readers[format_version] = {&SettingsStore::read_format_1};
  if (out.format < 1) return damaged("unknown format");
  auto values = readers[out.format - 1](body.substr(body.find('\n') + 1), &out.why);
  if (!values) return out;
  out.outcome = Outcome::read;
  out.values = std::move(*values);
  return out;
}

std::optional<SettingsStore::Values> SettingsStore::read_format_1(std::string_view body, std::string* why) {
  Values values;
  std::size_t pos = 0;
  for (int line_no = 2; pos < body.size(); ++line_no) {
    const std::size_t end = body.find('\n', pos);
    const std::string_view line = body.substr(pos, end - pos);
    pos = end + 1;
    std::string_view key;
    std::int32_t value = 0;
    const bool ok = parse_entry(line, key, value);
    if (!ok || !values.emplace(std::string(key), value).second) {
      if (why) *why = "bad line " + std::to_string(line_no);
      return std::nullopt;
    }
  }
  return values;
}

std::optional<SettingsStore::Values> SettingsStore::parse(std::string_view text, std::string* why) {
  Reading r = read_text(text);
  if (r.outcome == Outcome::read) return std::move(r.values);
  if (why && r.outcome == Outcome::newer) {
    *why = "written by a newer version of the game (format " + std::to_string(r.format) + ")";
  } else if (why) {
    *why = std::move(r.why);
  }
  return std::nullopt;
}

// Unlike read_format_1(), this goes on after a bad line and takes a last line with no line end. Of
// "a=1", "b=x" and "a=2" it keeps a=1 and counts 2 bad lines, one for the text value and one for
// the repeated key.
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

// The returned words become part of the sentence recover() logs. A copy without the lock must not
// rename files the other copy is using.
std::string SettingsStore::keep_aside(const std::filesystem::path& file) {
  if (!holds_folder()) return "it is left for the copy that holds the folder";
  return DataFile::keep_aside(file, file_);
}

void SettingsStore::stop_saving(std::string why) {
  if (!not_saving_.empty()) return;  // the first reason stands
  not_saving_ = why;
  failure_ = std::move(why);
  failing_ = true;
}

// The lock comes before any file is touched. A copy that does not get it still reads the values,
// but leaves temporary files alone, since one may belong to a save the other copy is making.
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
  lock_ = std::make_unique<DataFolderLock>(folder_);
  if (!lock_->held()) {
    stop_saving("another copy of the game is using " + folder_.string());
    log_.info("Another copy of the game is using the data folder " + folder_.string() +
              "; this copy plays without saving, so that copy's progress is kept.");
  } else {
    if (!lock_->note().empty()) log_.info("Settings: " + lock_->note() + "; saving without a lock.");
    // Left by saves that were cut short.
    AtomicFile::remove_leftovers(file_);
    AtomicFile::remove_leftovers(backup_);
  }

  // err stays 0 when the file was read but its text refused; recover() relies on that to know
  // there is text to salvage.
  int err = 0;
  std::string text, why;
  struct stat st {};
  // Neither file there is a first launch.
  if (!load_main(err, text, why) && !(err == ENOENT && ::lstat(backup_.c_str(), &st) != 0)) recover(err, text, why);
  recount();
  // close() compares with these to name what this session changed.
  if (!not_saving_.empty()) start_values_ = values_;
}

bool SettingsStore::load_main(int& err, std::string& text, std::string& why) {
  struct stat st {};
  main_is_link_ = ::lstat(file_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  // A link is read through (its target may be a regular file that reads);
  // anything else in the main file's place is refused unopened.
  err = read_file(file_, text, main_is_link_ ? DataFile::Links::follow : DataFile::Links::refuse);
  if (err != 0) {
    why = "unreadable: " + error_text(err);
    return false;
  }
  Reading r = read_text(text);
  // A newer file counts as loaded although no values are taken: returning false would lead to
  // recover(), which would move the file aside.
  if (r.outcome == Outcome::newer) {
    stop_saving(file_.filename().string() + " was written by a newer version of the game (format " +
                std::to_string(r.format) + ")");
    log_.info("Settings file " + file_.string() + " was written by a newer version of the game (format " +
              std::to_string(r.format) + "); it is left as it is, and this copy plays without saving.");
    return true;
  }
  bool read = r.outcome == Outcome::read;
  if (read) {
    values_ = std::move(r.values);
  } else {
    why = r.why;
    read = adopt_readable(text, why);
  }
  // main_good_ stays false for a link, so keep_backup() does not make a backup of it before the
  // first save replaces it.
  if (read && main_is_link_) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(file_, ec);
    log_.info("Settings file " + file_.string() + " is a link to " + target.string() +
              "; its values are read and saved from now on in the data folder itself (" + target.string() +
              " is left as it is).");
    generation_.store(1);  // the link's place becomes a file of the folder
    return true;
  }
  // Only a text that checked out as it stands becomes saved_text_. One taken by adopt_readable()
  // leaves main_good_ false, so it does not replace the existing backup.
  if (read && r.outcome == Outcome::read) {
    saved_text_ = std::move(text);
    main_good_ = true;
  }
  return read;
}

bool SettingsStore::adopt_readable(const std::string& text, std::string& why) {
  // CRLF line endings (the file went through an editor or a transfer that
  // changed them): the same text with plain ones may check out.
  std::string plain;
  if (text.find("\r\n") != std::string::npos) {
    plain.reserve(text.size());
    // Only a CR directly before a line end is dropped; one elsewhere stays and is judged by the
    // reader.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain.push_back(text[i]);
    Reading r = read_text(plain);
    if (r.outcome == Outcome::read) {
      values_ = std::move(r.values);
      generation_.store(1);  // saved again with plain line ends
      log_.info("Settings file " + file_.string() + " has CRLF line endings; read, and saved again with plain ones.");
      return true;
    }
    why = r.outcome == Outcome::newer ? "CRLF line endings in a file of a newer format" : r.why;
  }
  // No checksum line, and every line reads: written by hand or by an older
  // version. Read it; the next save adds the checksum. A header of another
  // format is not taken for that.
  const std::string& lines = plain.empty() ? text : plain;
  const int format = format_of(lines);
  // A text with no header at all (0) or the current one may go on. Any other reason, such as a
  // checksum mismatch, means the content changed and is not adopted.
  if (why != "no checksum line" || (format != 0 && format != format_version)) return false;
  int bad = 0;
  Values v = salvage(lines, bad);
  if (bad != 0) {
    why = std::to_string(bad) + (bad == 1 ? " line does" : " lines do") + " not read, and no checksum line";
    return false;
  }
  log_.info("Settings file " + file_.string() + " has no checksum line (written by hand or by an older " +
            "version); its " + std::to_string(v.size()) + " values are read.");
  values_ = std::move(v);
  generation_.store(1);
  return true;
}

// err tells three cases apart: ENOENT is a missing file, 0 a file whose text was refused, anything
// else a file that could not be read. A backup that checks out comes first, then lines salvaged
// from the main text, then those of the backup.
void SettingsStore::recover(int err, const std::string& text, const std::string& why) {
  // The main file is damaged or missing while a backup may exist. The damaged
  // file is kept aside before anything is written; a link is kept aside as a
  // link, and what its target holds is not taken.
  std::string message;
  Values from_main;
  int main_bad = 0;
  if (err != ENOENT && main_is_link_) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(file_, ec).string();
    message = "Settings file " + file_.string() + " is a link to " + target + ", which does not read as settings (" +
              why + "); " + keep_aside(file_) + " (the link: " + target + " is left as it is)";
  } else if (err != ENOENT) {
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
      // The backup's lines are used only when the main file gave none; salvage() resets main_bad,
      // so the count belongs to the text used.
      if (from_main.empty() && backup_err == 0) from_main = salvage(backup_text, main_bad);
    } else {
      message += "; no backup";
    }
    if (!from_main.empty()) {
      message += "; using the " + std::to_string(from_main.size()) + " values that read (" + std::to_string(main_bad) +
                 " bad lines skipped).";
      values_ = std::move(from_main);
      generation_.store(1);
    } else {
      // generation_ is not moved here, so an empty start writes no file until a value changes.
      message += ", starting empty.";
    }
  }
  if (err == ENOENT && backup) {
    log_.info(message);
  } else {
    log_.error(message);
  }
}

// The mutex is let go during a save so that stop_writer() can set its flag without waiting for the
// disk. On stop the loop leaves without saving, because close() makes the last save itself.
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

void SettingsStore::poll() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_poll_) return;
  // Counted from now and not from the missed time, so a long frame is followed by one look and not
  // by several in a row.
  next_poll_ = now + poll_interval;
  if (!not_saving_.empty()) return;
  std::lock_guard save_lock(save_mutex_);
  if (!closed_ && now >= retry_after_) save_locked();
}

// Every failure renews the reason and the wait, but only the first of a run is logged. With a look
// every 150 ms and a wait of 1000 ms, the retry comes at about the seventh look.
void SettingsStore::report_failure(const std::string& what, int error) {
  retry_after_ = std::chrono::steady_clock::now() + retry_interval;
  failure_ = what + ": " + error_text(error);
  if (failing_) return;
  failing_ = true;
  log_.error("Settings could not be saved to " + file_.string() + " (" + what + ": " + error_text(error) +
             "); the values are kept in memory and the save is retried.");
}

void SettingsStore::keep_backup() {
  // The current good file becomes the backup: a second name for it (no
  // copy), or a fresh copy where the filesystem has no hard links.
  if (!main_good_) return;
  // The link gives the old content a second name. The rename that follows moves only the main name
  // to the new file, so the backup keeps the old bytes.
  const int e = AtomicFile::replace_with_link(file_, backup_);
  if (e != 0 && e != ENOENT) AtomicFile::replace(backup_, saved_text_);
}

bool SettingsStore::save_locked() {
  // Tested before not_saving_, so a copy that does not save still reports success while nothing
  // has changed.
  if (generation_.load(std::memory_order_acquire) == saved_generation_) return true;
  if (!not_saving_.empty()) return false;
  std::uint64_t generation = 0;
  // Room for the text is made before taking the lock, so the frame thread
  // normally waits for no allocation while the values are written out.
  std::string text;
  text.reserve(saved_text_.size() + 1024);
  {
    std::lock_guard lock(values_lock_);
    // The count is read under the same lock as the text. If it is 7 here and a write makes it 8
    // during the file work, 7 is recorded as saved and the next look saves again.
    generation = generation_.load(std::memory_order_relaxed);
    serialise_into(values_, text);
  }
  // Must come before the replacement, while the main name still leads to the previous good text.
  keep_backup();

  const AtomicFile::Options options{hook_, fail_writes_};
  AtomicFile::Result r = AtomicFile::replace(file_, text, options);
  if (r.error == ENOENT && r.step.starts_with("creating")) {  // the folder went away: make it again
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    r = AtomicFile::replace(file_, text, options);
  }
  // Looked at before the error: once renamed, the file holds the new text even if a later step
  // failed. saved_generation_ then stays behind, so the save is repeated.
  if (r.renamed) {
    main_good_ = true;
    main_is_link_ = false;
    saved_text_ = std::move(text);
  }
  // A stop by the test hook leaves failure_ and the retry time untouched, which is why close() has
  // its own words for an empty reason.
  if (r.stopped) return false;
  if (r.error != 0) {
    report_failure(r.step, r.error);
    return false;
  }
  saved_generation_ = generation;
  if (failing_) {
    failing_ = false;
    log_.info("Settings saved again to " + file_.string() + ".");
  }
  if (saved_hook_) saved_hook_();
  return true;
}

}  // namespace eng
