// ServicesWorld: a headless engine on a temporary content folder holding a copy
// of the real content/config and one fixture scene, with the simulated
// providers set, for the services tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/upgradeController.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/TextLabel.h"
#include "platform/services/ServicesAutomation.h"
#include "platform/services/sim/SimulatedServices.h"
#include "run/ride/Coin_Genrator.h"
#include "mediation/ServicesClasses.h"
#include "tests/support/Harness.h"

namespace test {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

inline json read_json_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str());
}

inline void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

struct ServicesWorld {
  fs::path root;
  std::unique_ptr<eng::Engine> engine;
  std::shared_ptr<eng::SimulatedServices> sim;  // also held by the engine

  // `tweak` may change services.json and identifiers.json before the start.
  explicit ServicesWorld(const json& scene, const std::function<void(json& services, json& ids)>& tweak = {},
                         fs::path reuse_root = {}) {
    root = reuse_root;
    if (root.empty()) {
      std::random_device rd;
      root = fs::temp_directory_path() / ("kc-services-" + std::to_string(rd()) + std::to_string(rd()));
    }
    const fs::path config = fs::path(KC_SOURCE_CONTENT_DIR) / "config";
    json services = read_json_file(config / "services.json");
    json ids = read_json_file(config / "identifiers.json");
    if (tweak) tweak(services, ids);
    write_file(root / "content/config/services.json", services.dump(2));
    write_file(root / "content/config/identifiers.json", ids.dump(2));
    write_file(root / "content/scenes/fixture.json", scene.dump(2));
    write_file(root / "content/scenes/empty.json", R"({"objects": []})");
    engine = std::make_unique<eng::Engine>(eng::EngineConfig{root / "content", root / "data", 7, false},
                                           eng::platform_parts());
    register_services_classes(engine->registry());
    engine->registry().add<Coin_Genrator>("Coin_Genrator");
    engine->registry().add<upgradeController>("upgradeController");
    sim = eng::make_simulated_services(*engine);
    eng::set_services(*engine, sim);
  }
  ~ServicesWorld() {
    const fs::path r = root;
    sim.reset();
    engine.reset();
    if (!keep) fs::remove_all(r);
  }
  ServicesWorld(const ServicesWorld&) = delete;
  ServicesWorld& operator=(const ServicesWorld&) = delete;

  // Ends the engine but keeps the folder, for a second launch.
  fs::path relaunch_root() {
    keep = true;
    return root;
  }

  std::string start() { return engine->start("fixture"); }
  void frames(int n) { step_frames(*engine, n); }
  void seconds(double s) { step_seconds(*engine, s); }
  std::string cmd(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return eng::services_command(*engine, words);
  }
  json dump() { return eng::services_dump(*engine); }
  eng::SimulatedServices& services() { return *sim; }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& l : engine->log().all()) out.push_back(l.text);
    return out;
  }
  bool logged(const std::string& text) const { return engine->log().contains(text); }
  int count(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines()) n += l == text;
    return n;
  }
  // Index of the first line equal to `text` at or after `from`, or -1.
  int index_of(const std::string& text, int from = 0) const {
    const auto all = lines();
    for (int i = from; i < static_cast<int>(all.size()); ++i)
      if (all[i] == text) return i;
    return -1;
  }

  bool keep = false;
};

// A scene with the mediation, the game-services wrapper and, on request, a
// bare ride (the rider's run state with its video and game-over panels) and a
// bare shop (its status line).
inline json fixture_scene(bool ride, bool shop) {
  json objects = json::array();
  objects.push_back(object("Ads", {0, 0}, json::array({{{"class", "OrbelinSdk"}}})));
  objects.push_back(object("Games", {0, 0}, json::array({{{"class", "PlayGameScript"}}})));
  if (ride) {
    objects.push_back(object("VideoPanel", {0, 0}));
    objects.push_back(object("GameOver", {0, 0}, json::array(), "", false));
    objects.push_back(
        object("Rider", {0, 0},
               json::array({{{"class", "Coin_Genrator"}, {"watch_video", "VideoPanel"}, {"game_over", "GameOver"}}}),
               "Player"));
  }
  if (shop) {
    objects.push_back(object("Status", {0, 0}, json::array({{{"class", "TextLabel"}, {"text", "-"}}})));
    objects.push_back(object("Total", {0, 0}, json::array({{{"class", "TextLabel"}}})));
    objects.push_back(
        object("Shop", {0, 0},
               json::array({{{"class", "upgradeController"}, {"leftcoins", "Status"}, {"total_samosa", "Total"}}})));
  }
  return {{"objects", objects}};
}

}  // namespace test
