/*
 * Builds one ServicesConfig from the two JSON files of a config folder and carries on past bad
 * input. Behaviour values go through take, which overwrites a field only when the JSON type fits,
 * so the defaults of the struct stay otherwise. Identifiers go through identifier, which returns
 * empty text for a bad one, and a provider is enabled only when its identifiers all passed. The
 * achievements are read after the game-services identifiers because each entry looks up its id
 * among them.
 */
#include "platform/services/ServicesConfig.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {

const std::vector<std::string> game_services_keys = {
    "achievement_kovan_the_king_of_kings", "achievement_kovan_the_champ",  "achievement_kovan_the_fighter",
    "leaderboard_best_distance",           "achievement_kovan_the_prince", "achievement_kovan_the_leader"};

namespace {

using json = nlohmann::json;

// The cast is needed because the ctype functions are undefined for negative char values. Empty
// text passes, so the callers test the length first.
bool all_of(std::string_view s, int (*pred)(int)) {
  return std::all_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

int is_upper_hex(int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Each path returns an object, an empty one after a failure, so load_services_config can query the
// result without testing it again.
json read_json(const std::filesystem::path& file, Log& log) {
  std::string text;
  if (const int err = read_regular_file(file, text, max_json_file_size); err != 0) {
    log.error("services: cannot read " + file.filename().string() + " (" + read_error_text(err, max_json_file_size) +
              "); using defaults");
    return json::object();
  }
  json doc;
  const std::string why = parse_json_text(text, doc);
  if (!why.empty() || !doc.is_object()) {
    log.error("services: " + file.filename().string() + " is not a JSON object" +
              (why.empty() ? "" : " (" + why + ")") + "; using defaults");
    return json::object();
  }
  return doc;
}

// Reads `key` of `j` into `out` when it has the type of `out`. Numbers are
// durations and amounts: a value outside 0 to a day is clamped, with a log line.
template <class T>
void take(const json& j, const char* key, T& out, Log& log) {
  // The contains test has to come before the lookup: on a const json, operator[] does not insert a
  // missing key but requires it to exist.
  if (!j.is_object() || !j.contains(key)) return;
  const json& v = j[key];
  if constexpr (std::is_same_v<T, bool>) {
    if (v.is_boolean()) out = v.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string()) out = v.get<std::string>();
  } else {
    if (!v.is_number()) return;
    const double d = v.get<double>();
    // A load_seconds of -3 becomes 0 and the log shows both numbers; 2.5 passes unchanged and
    // without a line.
    const double clamped = std::clamp(d, 0.0, max_seconds);
    if (clamped != d)
      log.info("services: \"" + std::string(key) + "\" " + v.dump() + " is out of range; " + json(clamped).dump() +
               " is used");
    out = static_cast<T>(clamped);
  }
}

void take_kind(const json& j, const char* key, AdKindConfig& out, Log& log) {
  if (!j.is_object() || !j.contains(key)) return;
  take(j[key], "available", out.available, log);
  take(j[key], "load_seconds", out.load_seconds, log);
}

// Falls back to a static empty object, so chained lookups simply find nothing. The result is a
// reference into j or to that static, so j must outlive it.
const json& member(const json& j, const char* key) {
  static const json none = json::object();
  return j.is_object() && j.contains(key) && j[key].is_object() ? j[key] : none;
}

// One identifier: its text, or empty and one log line when missing or malformed.
std::string identifier(const json& j, const char* key, const char* what, bool (*valid)(std::string_view), Log& log) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_string()) {
    log.error(std::string("services: identifiers.json has no ") + what + " (\"" + key + "\"); it stays off");
    return {};
  }
  std::string v = j[key].get<std::string>();
  if (!valid(v)) {
    log.error(std::string("services: the ") + what + " (\"" + key + "\") is malformed; it stays off");
    return {};
  }
  return v;
}

}  // namespace

// The 11 prefix characters put the first digits at 11 to 26, the slash at 27 and the last ten
// digits at 28 to 37. Testing the length first keeps s[27] and the later substr calls within the
// text.
bool is_lumari_unit_id(std::string_view s) {
  constexpr std::string_view prefix = "ca-app-pub-";
  if (s.size() != 38 || s.substr(0, prefix.size()) != prefix || s[27] != '/') return false;
  return all_of(s.substr(11, 16), ::isdigit) && all_of(s.substr(28), ::isdigit);
}

bool is_test_device_id(std::string_view s) { return s.size() == 32 && all_of(s, is_upper_hex); }

bool is_vireo_game_id(std::string_view s) { return s.size() == 7 && all_of(s, ::isdigit); }

bool is_game_services_id(std::string_view s) { return s.size() == 18 && all_of(s, ::isalnum); }

ServicesConfig load_services_config(const std::filesystem::path& config_dir, Log& log) {
  ServicesConfig c;
  // Both documents must live to the end of the function, since lumari, vireo, gs, lids and gids
  // refer into them.
  const json behaviour = read_json(config_dir / "services.json", log);
  const json ids = read_json(config_dir / "identifiers.json", log);

  // Behaviour.
  const json& lumari = member(behaviour, "lumari");
  take(lumari, "init_seconds", c.lumari.init_seconds, log);
  take_kind(lumari, "video", c.lumari.video, log);
  take_kind(lumari, "interstitial", c.lumari.interstitial, log);
  take_kind(lumari, "banner", c.lumari.banner, log);
  // The length and the reward sit in the same JSON "video" object that take_kind has read, but
  // they are stored beside AdKindConfig, not in it.
  take(member(lumari, "video"), "play_seconds", c.lumari.play_seconds, log);
  take(member(lumari, "video"), "reward_amount", c.lumari.reward_amount, log);
  take(member(lumari, "video"), "reward_type", c.lumari.reward_type, log);
  take(member(lumari, "interstitial"), "close_after_seconds", c.lumari.close_after_seconds, log);
  const json& vireo = member(behaviour, "vireo");
  take(vireo, "available", c.vireo.available, log);
  take(vireo, "rewarded_placement", c.vireo.rewarded_placement, log);
  take(vireo, "load_seconds", c.vireo.load_seconds, log);
  take(vireo, "play_seconds", c.vireo.play_seconds, log);
  const json& gs = member(behaviour, "game_services");
  take(gs, "sign_in_succeeds", c.game_services.sign_in_succeeds, log);
  take(gs, "sign_in_seconds", c.game_services.sign_in_seconds, log);
  take(gs, "report_seconds", c.game_services.report_seconds, log);
  take(gs, "leaderboard_title", c.game_services.leaderboard_title, log);
  take(behaviour, "auto_close_seconds", c.auto_close_seconds, log);

  // Identifiers of the first network.
  const json& lids = member(ids, "lumari");
  c.lumari.rewarded_video_unit =
      identifier(lids, "rewarded_video_unit", "Lumari rewarded-video unit", is_lumari_unit_id, log);
  c.lumari.interstitial_unit =
      identifier(lids, "interstitial_unit", "Lumari interstitial unit", is_lumari_unit_id, log);
  c.lumari.banner_unit = identifier(lids, "banner_unit", "Lumari banner unit", is_lumari_unit_id, log);
  c.lumari.test_device = identifier(lids, "test_device", "Lumari test device", is_test_device_id, log);
  // One bad identifier of the four, even the test device, turns the whole network off.
  c.lumari.enabled = !c.lumari.rewarded_video_unit.empty() && !c.lumari.interstitial_unit.empty() &&
                     !c.lumari.banner_unit.empty() && !c.lumari.test_device.empty();

  c.vireo.game_id = identifier(member(ids, "vireo"), "game_id", "Vireo game id", is_vireo_game_id, log);
  c.vireo.enabled = !c.vireo.game_id.empty();

  // The six game-services identifiers share their first 16 characters.
  const json& gids = member(ids, "game_services");
  bool gs_ok = true;
  // The loop goes on after a bad identifier so that each one gets its log line. The empty text is
  // stored too, which keeps the key known to the achievement lookup below.
  for (const std::string& key : game_services_keys) {
    std::string v = identifier(gids, key.c_str(), "game-services identifier", is_game_services_id, log);
    if (v.empty()) gs_ok = false;
    c.game_services.ids[key] = v;
  }
  // The stem comes from the first entry of game_services_keys, while the map is walked in key
  // order. If the king_of_kings identifier is the odd one, the log therefore names
  // achievement_kovan_the_champ, the first that differs from it.
  if (gs_ok) {
    const std::string stem = c.game_services.ids[game_services_keys[0]].substr(0, 16);
    for (const auto& [key, v] : c.game_services.ids)
      if (v.substr(0, 16) != stem) {
        log.error("services: the game-services identifier \"" + key +
                  "\" does not share the first 16 characters of the others; game services stay off");
        gs_ok = false;
        break;
      }
  }
  c.game_services.enabled = gs_ok;
  if (gs.is_object() && gs.contains("achievements") && gs["achievements"].is_array()) {
    for (const json& a : gs["achievements"]) {
      AchievementInfo info;
      take(a, "key", info.key, log);
      take(a, "title", info.title, log);
      take(a, "description", info.description, log);
      // Entries are resolved even when game services are off, so info.id may be empty here. An
      // entry without a text key matches none of the six and is logged and skipped.
      auto it = c.game_services.ids.find(info.key);
      if (it == c.game_services.ids.end()) {
        log.error("services: services.json names an unknown achievement \"" + info.key + "\"");
        continue;
      }
      info.id = it->second;
      c.game_services.achievements.push_back(std::move(info));
    }
  }

  // Switches a release turns off without a code change.
  take(ids, "debug_logging", c.debug_logging, log);
  take(ids, "test_mode", c.test_mode, log);
  if (ids.contains("test_devices") && ids["test_devices"].is_array()) {
    for (const json& d : ids["test_devices"]) {
      // A bad entry costs only itself: the others are kept and no provider is switched off.
      if (d.is_string() && (d.get<std::string>() == "SIMULATOR" || is_test_device_id(d.get<std::string>())))
        c.test_devices.push_back(d.get<std::string>());
      else
        log.error("services: a malformed entry of \"test_devices\" is left out");
    }
  }
  return c;
}

}  // namespace eng
