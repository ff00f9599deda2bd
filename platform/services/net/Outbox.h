// Outbox: what the online client must still deliver to one server, kept in
// the data folder ("services_outbox-<server>.json", replaced whole and durably
// like the settings) so that nothing reported while the server is away is
// lost: score posts, achievement reports and steps, and the cloud save's
// turn. Entries go out once, oldest first; each carries the idempotency key
// it was made with, so a post retried after a lost answer counts once. The
// file also keeps the cloud save's bookkeeping of this device (the coin
// counters), which must last as the outbox does, and the last scores the
// server took with what it last said of them, so that a score still waiting
// for its replay is asked after again in a later session.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/services/net/DurableFile.h"

namespace eng {

class Log;

class Outbox {
 public:
  struct Entry {
    std::string key;   // the idempotency key, unique per device
    std::string kind;  // "score", "achievement", "steps" or "save"
    std::string path;  // the route, e.g. "/v1/leaderboards/ID/scores"
    std::string body;  // the JSON body ("save": made when it goes out)
  };
  // A score the server took: its id there and its state ("pending",
  // "verified" or "rejected", with the server's reason).
  struct Posted {
    std::string leaderboard, id;
    std::int64_t score = 0;
    std::string state, reason;
  };
  static constexpr std::size_t max_entries = 1000;
  static constexpr std::size_t max_posted = 8;

  Outbox(const std::filesystem::path& data_dir, const std::string& server, Log& log);

  void load();
  // A fresh idempotency key: the device's id and a counter kept in the file.
  std::string make_key(const std::string& device) { return device + "-" + std::to_string(next_key_++); }
  // Adds an entry; false (and a log line) when the outbox is full.
  bool add(Entry entry);
  // Adds the cloud save's turn unless one is already waiting.
  void add_save(const std::string& device);
  const std::deque<Entry>& entries() const { return entries_; }
  bool has_save() const;
  void remove_front();
  // The cloud save's bookkeeping (an object), saved with the entries.
  const nlohmann::json& sync() const { return sync_; }
  void set_sync(nlohmann::json sync) { sync_ = std::move(sync); }
  // The scores taken, in the order of their posts: a newer answer about one
  // replaces the older in its place, and past max_posted the oldest go.
  const std::deque<Posted>& posted() const { return posted_; }
  void note_posted(Posted p);
  void forget_posted(const std::string& id);
  // Writes the file; false (and one log line while failing) when it could not.
  bool save();
  const std::filesystem::path& path() const { return file_.path(); }

 private:
  DurableFile file_;
  Log& log_;
  std::deque<Entry> entries_;
  std::uint64_t next_key_ = 1;
  nlohmann::json sync_ = nlohmann::json::object();
  std::deque<Posted> posted_;
  bool failing_ = false;
};

}  // namespace eng
