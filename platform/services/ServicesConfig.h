// ServicesConfig: how the simulated providers behave (content/config/services.json)
// and the identifiers they are built with (content/config/identifiers.json).
//
// Identifiers are checked for their form when read. A missing or malformed one
// is reported with one log line and switches its provider off (`enabled` false);
// the game plays on without it. Behaviour values have defaults, so a missing
// services.json only costs a log line.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log;

struct AdKindConfig {
  bool available = true;      // the network has a fill for this kind
  double load_seconds = 1.0;  // unscaled time from a load to its answer
};

struct AchievementInfo {
  std::string key;  // the constant's name, e.g. "achievement_kovan_the_champ"
  std::string id;   // resolved from the identifiers
  std::string title;
  std::string description;
};

struct ServicesConfig {
  struct Lumari {
    bool enabled = false;
    double init_seconds = 0.2;
    AdKindConfig video, interstitial, banner;
    double play_seconds = 5;         // a rewarded video's length
    double close_after_seconds = 3;  // an interstitial's wait before it may be closed
    double reward_amount = 10;
    std::string reward_type = "coins";
    std::string rewarded_video_unit, interstitial_unit, banner_unit, test_device;
  } lumari;
  struct Vireo {
    bool enabled = false;
    bool available = true;           // ready for its default placement once loaded
    bool rewarded_placement = true;  // also ready for "rewardedVideo"
    double load_seconds = 2;
    double play_seconds = 5;
    std::string game_id;
  } vireo;
  struct GameServices {
    bool enabled = false;
    bool sign_in_succeeds = true;
    double sign_in_seconds = 1;
    double report_seconds = 0.3;
    std::map<std::string, std::string> ids;  // constant name -> identifier
    std::vector<AchievementInfo> achievements;
    std::string leaderboard_key = "leaderboard_best_distance";
    std::string leaderboard_title = "Best distance";
  } game_services;
  // After a video's end or an interstitial's wait, the advert closes by itself
  // this long later unless the player closes it first (negative: never).
  double auto_close_seconds = 2;
  bool debug_logging = true;
  bool test_mode = true;
  std::vector<std::string> test_devices;
};

// The six game-services constants, in declaration order.
extern const std::vector<std::string> game_services_keys;

// "ca-app-pub-" + 16 digits + "/" + 10 digits (38 characters).
bool is_lumari_unit_id(std::string_view s);
// 32 uppercase hexadecimal characters.
bool is_test_device_id(std::string_view s);
// 7 decimal digits.
bool is_vireo_game_id(std::string_view s);
// 18 letters or digits.
bool is_game_services_id(std::string_view s);

// Reads both files of `config_dir`; problems are log lines.
ServicesConfig load_services_config(const std::filesystem::path& config_dir, Log& log);

}  // namespace eng
