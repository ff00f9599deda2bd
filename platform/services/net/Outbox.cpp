/*
 * Keeps undelivered requests, accepted scores and a sync object in memory, and moves them to and
 * from one JSON file per server address. load() appends to what the object holds, so it belongs
 * right after construction. Adding, noting and removing change memory alone; a change outlives the
 * process once save() has written it. Entries join at the back and leave at the front.
 */
#include "platform/services/net/Outbox.h"

#include <cerrno>
#include <cstring>

#include "platform/core/DataFile.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {

namespace {

// A short, stable file name for a server's address (FNV-1a).
std::string server_tag(const std::string& server) {
  // Unsigned bytes keep values above 127 from sign-extending into the high bits, and the product
  // wraps modulo 2^64. The low 48 bits become 12 digits, lowest nibble first: a hash ending in 1a3
  // gives a tag starting "3a1". Any change here gives the file another name, so load() would miss
  // the saved outbox.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : server) h = (h ^ c) * 1099511628211ull;
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 12; ++i) s += hex[(h >> (i * 4)) & 15];
  return s;
}

// contains() comes first because operator[] on a const object must not be given an absent key.
bool is_text(const nlohmann::json& j, const char* key) { return j.contains(key) && j[key].is_string(); }

// Checked before load() converts the fields, since nlohmann::json throws when a value has the
// wrong type.
bool is_posted(const nlohmann::json& p) {
  return p.is_object() && is_text(p, "leaderboard") && is_text(p, "id") && is_text(p, "state") &&
         is_text(p, "reason") && p.contains("score") && p["score"].is_number_integer();
}

}  // namespace

Outbox::Outbox(const std::filesystem::path& data_dir, const std::string& server, Log& log)
    : file_(data_dir / ("services_outbox-" + server_tag(server) + ".json"), 0600), log_(log) {}

void Outbox::load() {
  std::string text;
  const int err = file_.read(text);
  if (err == ENOENT) return;
  nlohmann::json doc;
  std::string why = err != 0 ? DataFile::error_text(err, 4 << 20) : parse_json_text(text, doc);
  if (why.empty() && !doc.is_object()) why = "not a JSON object";
  int bad = 0;
  if (why.empty()) {
    // A negative or fractional counter is refused and the default of 1 stays.
    if (doc.contains("next_key") && doc["next_key"].is_number_unsigned()) next_key_ = doc["next_key"];
    if (doc.contains("sync") && doc["sync"].is_object()) sync_ = doc["sync"];
    if (doc.contains("entries") && doc["entries"].is_array()) {
      for (const auto& e : doc["entries"]) {
        // One bad entry costs only itself: of three entries with one lacking "body", two are
        // queued, bad becomes 1 and the file is still set aside below.
        if (!e.is_object() || !is_text(e, "key") || !is_text(e, "kind") || !is_text(e, "path") || !is_text(e, "body")) {
          ++bad;
          continue;
        }
        entries_.push_back({e["key"], e["kind"], e["path"], e["body"]});
      }
    }
    if (doc.contains("posted") && doc["posted"].is_array()) {
      for (const auto& p : doc["posted"]) {
        if (!is_posted(p)) {
          ++bad;
          continue;
        }
        // Going through note_posted() merges repeated ids and applies max_posted to what the file
        // holds.
        note_posted({p["leaderboard"], p["id"], p["score"], p["state"], p["reason"]});
      }
    }
  }
  if (why.empty() && bad == 0) return;
  // Kept aside before anything replaces it; the entries that read are kept.
  log_.error("GameServices: " + file_.path().filename().string() + " is damaged (" +
             (why.empty() ? std::to_string(bad) + " malformed entries" : why) + "); " +
             DataFile::keep_aside(file_.path()) + "; " + std::to_string(entries_.size()) + " entries are kept");
}

bool Outbox::add(Entry entry) {
  // A full queue refuses the newcomer; the entries already waiting keep their places.
  if (entries_.size() >= max_entries) {
    log_.error("GameServices: the outbox is full (" + std::to_string(max_entries) + " entries); a " + entry.kind +
               " report is dropped");
    return false;
  }
  entries_.push_back(std::move(entry));
  return true;
}

bool Outbox::has_save() const {
  for (const auto& e : entries_)
    if (e.kind == "save") return true;
  return false;
}

void Outbox::add_save(const std::string& device) {
  // The has_save() test comes before make_key(), so no key number is used up when a save is
  // already queued.
  if (!has_save()) add({make_key(device), "save", "/v1/save", ""});
}

void Outbox::note_posted(Posted p) {
  for (auto& q : posted_)
    if (q.id == p.id) {
      q = std::move(p);  // in its place: the order stays the order of the posts
      return;
    }
  posted_.push_back(std::move(p));
  while (posted_.size() > max_posted) posted_.pop_front();
}

void Outbox::forget_posted(const std::string& id) {
  std::erase_if(posted_, [&id](const Posted& q) { return q.id == id; });
}

void Outbox::remove_front() {
  // pop_front() on an empty deque is undefined behaviour, hence the test.
  if (!entries_.empty()) entries_.pop_front();
}

bool Outbox::save() {
  nlohmann::json doc = {{"next_key", next_key_}, {"entries", nlohmann::json::array()}, {"sync", sync_}};
  for (const auto& e : entries_)
    doc["entries"].push_back({{"key", e.key}, {"kind", e.kind}, {"path", e.path}, {"body", e.body}});
  // The key is left out when there are no scores, which load() accepts as an empty list.
  if (!posted_.empty()) {
    doc["posted"] = nlohmann::json::array();
    for (const auto& p : posted_)
      doc["posted"].push_back(
          {{"leaderboard", p.leaderboard}, {"id", p.id}, {"score", p.score}, {"state", p.state}, {"reason", p.reason}});
  }
  const int err = file_.replace(doc.dump() + "\n");
  if (err != 0) {
    // failing_ limits a run of failed writes to one error line; the first success logs the
    // recovery and rearms it.
    if (!failing_) log_.error("GameServices: cannot write " + file_.path().string() + ": " + std::strerror(err));
    failing_ = true;
    return false;
  }
  if (failing_) log_.info("GameServices: the outbox is written again");
  failing_ = false;
  return true;
}

}  // namespace eng
