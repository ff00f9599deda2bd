// WorldFixture: small ride scenes for the world tests. Every scene has the
// rider (Coin_Genrator, tagged "Player"), a distance counter whose `dist`
// object stands still at minus the wanted distance, and the magnet; a test
// adds the objects and templates it needs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/GameClasses.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/ride/Coin_Genrator.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {


struct WorldFixture : ::testing::Test {
  test::TempContent dir;
  std::unique_ptr<eng::Engine> engine;
  json objects = json::array();
  json templates = json::array();
  json rider_fields = json::object();
  std::vector<std::pair<std::string, std::int32_t>> settings;  // written before the scene loads

  // Loads the scene with the rider at (-6, 0) and the distance at `distance`.
  void start(std::int32_t distance = 0) {
    json rider = {{"class", "Coin_Genrator"}};
    rider.update(rider_fields);
    json all = json::array();
    all.push_back(object("Rider", {-6, 0}, json::array({rider}), "Player"));
    all.push_back(object("dist", {-static_cast<double>(distance), 0}));
    all.push_back(object("Distance", {0, 0}, json::array({{{"class", "major_distance"}, {"dist", "dist"}}})));
    all.push_back(object("Magnet", {0, 0}, json::array({{{"class", "megnet"}}})));
    for (const auto& o : objects) all.push_back(o);
    dir.scene("w", json{{"objects", all}, {"templates", templates}}.dump(2));
    engine = std::make_unique<eng::Engine>(dir.config(), eng::platform_parts());
    register_game_classes(engine->registry());
    for (const auto& [key, value] : settings) engine->settings().write(key, value);
    ASSERT_EQ(engine->start("w"), "");
    frame();  // creation steps
  }
  void frame(double dt = frame_dt) { step_frames(*engine, 1, dt); }
  // Runs `seconds` of game time in frames of `dt`.
  void run_for(double seconds, double dt = 0.05) {
    for (double t = 0; t < seconds - 1e-9; t += dt) frame(dt);
  }
  eng::Scene& scene() { return *engine->scene(); }
  eng::GameObject& find(const std::string& name) {
    eng::GameObject* o = scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Live copies (not templates) named `name`.
  int copies(const std::string& name) {
    int n = 0;
    for (const auto& o : scene().objects())
      if (o->name() == name && !o->is_template() && !o->destroyed()) ++n;
    return n;
  }
  Coin_Genrator& rider() { return *Coin_Genrator::instance; }
};

}  // namespace test
