/*
 * Keeps a device id and one server's player in memory, backed by a JSON file that can hold
 * accounts for several servers. load() comes first, as it supplies the device id that save()
 * writes. Each save merges this server's values into text_, the last known file content, so other
 * servers' accounts and unfamiliar keys survive.
 */
#include "platform/services/net/ServicesAccount.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/DataFile.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {

using ojson = nlohmann::ordered_json;

namespace {

// Each digit takes a fresh draw, so the 16 digits of a device id carry 64 bits.
std::string random_hex(int digits) {
  std::random_device rd;
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < digits; ++i) s += hex[rd() % 16];
  return s;
}

// An absent key and a value that is not a string both read as empty.
std::string text_of(const ojson& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ServicesAccount::ServicesAccount(const std::filesystem::path& data_dir, std::string server, Log& log)
    : file_(data_dir / "services_account.json", 0600), server_(std::move(server)), log_(log) {}

void ServicesAccount::load() {
  const int err = file_.read(text_);
  ojson doc;
  std::string why;
  if (err == 0) {
    why = parse_json_text(text_, doc);
    if (why.empty() && !doc.is_object()) why = "not a JSON object";
  } else if (err != ENOENT) {
    why = DataFile::error_text(err, 4 << 20);
  }
  if (!why.empty()) {
    log_.error("GameServices: " + file_.path().filename().string() + " is damaged (" + why + "); " +
               DataFile::keep_aside(file_.path()) + "; this device signs in anew");
    // Clearing text_ as well keeps the damaged content out of the merge in save().
    doc = ojson::object();
    text_.clear();
  }
  // With no file, doc is still null here and becomes an empty object, so the lookups below find
  // nothing.
  if (!doc.is_object()) doc = ojson::object();
  device_ = text_of(doc, "device");
  if (auto a = doc.find("accounts"); a != doc.end() && a->is_object()) {
    if (auto p = a->find(server_); p != a->end() && p->is_object())
      player_ = {text_of(*p, "player"), text_of(*p, "name"), text_of(*p, "token")};
  }
  // Saved at once, so that the next start finds the same id.
  if (device_.empty()) {
    device_ = "d-" + random_hex(16);
    save();
  }
}

bool ServicesAccount::set_player(const Player& player) {
  ojson doc = text_.empty() ? ojson::object() : ojson::parse(text_, nullptr, false);
  if (!doc.is_object()) doc = ojson::object();
  // A new name or token for the same id archives nothing. Going from player "a" to "b" appends a's
  // details to "replaced", and save() then overwrites this server's account with b.
  if (player_.known() && player_.id != player.id) {
    // Linked to another player: the old identity stays in the file.
    if (!doc["replaced"].is_array()) doc["replaced"] = ojson::array();
    doc["replaced"].push_back(
        {{"server", server_}, {"player", player_.id}, {"name", player_.name}, {"token", player_.token}});
  }
  player_ = player;
  // save() builds on text_, so the archived identity has to be there first. It also stays there if
  // the write fails, and the next save carries it.
  text_ = doc.dump();
  return save();
}

bool ServicesAccount::set_name(const std::string& name) {
  player_.name = name;
  return save();
}

bool ServicesAccount::save() {
  // With exceptions turned off, text that does not parse yields a discarded value, which the next
  // line turns into an empty object.
  ojson doc = text_.empty() ? ojson::object() : ojson::parse(text_, nullptr, false);
  if (!doc.is_object()) doc = ojson::object();
  doc["device"] = device_;
  if (!doc["accounts"].is_object()) doc["accounts"] = ojson::object();
  if (player_.known())
    doc["accounts"][server_] = {{"player", player_.id}, {"name", player_.name}, {"token", player_.token}};
  const std::string text = doc.dump(2) + "\n";
  if (const int e = file_.replace(text); e != 0) {
    log_.error("GameServices: cannot write " + file_.path().string() + ": " + std::strerror(e));
    return false;
  }
  // Updated only after the write succeeded, so text_ does not run ahead of the file with this
  // merge.
  text_ = text;
  return true;
}

}  // namespace eng
