// RideFixture: a small ride scene for the ride tests. The rider (Coin_Genrator,
// Hanuman_jump, a body with two colliders, an animation controller) stands on
// a floor; the scene has the distance counter with a still `dist` object, the
// countdowns and magnet, the sound registry (names only, no clips) and every
// panel, label, icon and emitter the run state refers to. A test may add
// objects and templates, or change the rider's scene values, before start().
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameClasses.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/ServicesAutomation.h"
#include "platform/services/sim/SimulatedServices.h"
#include "platform/store/SettingsStore.h"
#include "run/ride/Coin_Genrator.h"
#include "run/ride/Hanuman_jump.h"
#include "run/ride/major_distance.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {

inline json label(const std::string& name) { return object(name, {0, 0}, json::array({{{"class", "TextLabel"}}})); }
inline json panel(const std::string& name, json children = json::array()) {
  return object(name, {0, 0}, json::array(), "", false, std::move(children));
}
inline json emitter(const std::string& name) {
  return object(name, {0, 0}, json::array({{{"class", "ParticleEmitter"}}}));
}

struct RideFixture : ::testing::Test {
  test::TempContent dir;
  std::unique_ptr<eng::Engine> engine;
  json objects = json::array();
  json templates = json::array();
  json rider_fields = json::object();
  float distance_x = 0;        // x of the distance object (minus the distance)
  float countdown_speed = 50;  // the continue bar: 2 seconds
  float base_duration = 10;    // every power-up countdown
  float ground_line_y = 0.1f;  // the rider rests at y 0 on the floor
  // With the ad mediation and the simulated ad networks of the real configuration.
  bool with_ads = false;
  // Saved values in place before the ride starts.
  std::vector<std::pair<std::string, std::int32_t>> saved_before;

  void start() {
    json cg = {{"class", "Coin_Genrator"},
               {"game_over", "GameOver"},
               {"continue_here", "Continue"},
               {"watch_video", "Video"},
               {"blink", "Blink"},
               {"colider", "Colider"},
               {"playerpos", "PlayerPos"},
               {"t1", "CoinLabel"},
               {"collected", "Collected"},
               {"covered", "Covered"},
               {"getCoin", "Price"},
               {"highestDistance", "Best"},
               {"p1", "P1"},
               {"p2", "P2"},
               {"p3", "P3"},
               {"p4", "P4"},
               {"CrashedObject", "Overlay"},
               {"megnetImage", "MagIcon"},
               {"invisiblemegnet", "MagIconInv"},
               {"invisibleblink", "BlinkInv"}};
    cg.update(rider_fields);
    json jump = {
        {"class", "Hanuman_jump"}, {"isGrounded", "GroundLine"}, {"player", "Rider"}, {"parashoot", "Parachute"}};
    json rider_parts = json::array({cg,
                                    jump,
                                    {{"class", "RigidBody"}, {"constraints", 5}},
                                    {{"class", "BoxCollider"}, {"size", {1, 1}}},
                                    {{"class", "CircleCollider"}, {"radius", 0.5}},
                                    {{"class", "Animator"}}});
    json all = json::array();
    all.push_back(object("Rider", {-6, 0}, rider_parts, "Player", true,
                         json::array({object("Parachute", {0, 1}, json::array(), "", false),
                                      object("Colider", {0, -0.4}, json::array(), "", false)})));
    all.push_back(object("Floor", {-6, -1}, json::array({{{"class", "BoxCollider"}, {"size", {40, 1}}}})));
    all.push_back(object("GroundLine", {-6, ground_line_y}));
    all.push_back(object("PlayerPos", {-3, 0.5}));
    all.push_back(object("dist", {distance_x, 0}));
    all.push_back(object("Distance", {0, 0},
                         json::array({{{"class", "major_distance"},
                                       {"startpos", "DistLabel"},
                                       {"arrivedpos", "TargetLabel"},
                                       {"dist", "dist"},
                                       {"cmplt_mission", "MissionDone"},
                                       {"current_mission", "MissionNow"},
                                       {"t1", "MissionText"},
                                       {"t2", "MissionDoneText"}}})));
    all.push_back(object("Magnet", {0, 0}, json::array({{{"class", "megnet"}}})));
    all.push_back(object("Timers", {0, 0},
                         json::array({{{"class", "timer"},
                                       {"coinTimer", "CoinPanel"},
                                       {"InvinsibleTimer", "InvPanel"},
                                       {"magnetTimer", "MagPanel"},
                                       {"parashootTimer", "ParaPanel"},
                                       {"coinremainingTime2", base_duration},
                                       {"coinremainingTime3", base_duration},
                                       {"invinsibleremainingTime", base_duration},
                                       {"magnetRemainingTime", base_duration},
                                       {"parashootremainingtime", base_duration},
                                       {"coinImage", {"Icon2", "Icon3"}}}})));
    json sounds = json::array();
    for (const char* n : {"getcoin", "getdiamond", "death", "failed", "jump", "btnclick", "Theme"})
      sounds.push_back({{"name", n}, {"volume", 1.0}});
    all.push_back(object("Sounds", {0, 0}, json::array({{{"class", "Audiomanager"}, {"sounds", sounds}}})));
    for (const char* n : {"CoinLabel", "Collected", "Covered", "Price", "Best", "DistLabel", "TargetLabel",
                          "MissionText", "MissionDoneText"})
      all.push_back(label(n));
    for (const char* n : {"P1", "P2", "P3", "P4"}) all.push_back(emitter(n));
    all.push_back(object("Overlay", {0, 0}, json::array({{{"class", "Image"}}})));
    for (const char* n : {"GameOver", "Video", "Blink", "BlinkInv", "MagIcon", "MagIconInv", "CoinPanel", "InvPanel",
                          "MagPanel", "ParaPanel", "Icon2", "Icon3", "MissionDone", "MissionNow"})
      all.push_back(panel(n));
    all.push_back(panel("Continue", json::array({object("CountdownBar", {0, 0},
                                                        json::array({{{"class", "Image"}},
                                                                     {{"class", "Continuefromhereprogressbar"},
                                                                      {"loadingbar", "CountdownBar"},
                                                                      {"speed", countdown_speed}}}))})));
    for (const auto& o : objects) all.push_back(o);
    if (with_ads) {
      all.push_back(object("Ads", {0, 0}, json::array({{{"class", "OrbelinSdk"}}})));
      for (const char* f : {"services.json", "identifiers.json"})
        std::filesystem::copy_file(std::filesystem::path(KC_SOURCE_CONTENT_DIR) / "config" / f,
                                   dir.content() / "config" / f, std::filesystem::copy_options::overwrite_existing);
    }
    for (const char* other : {"wait", "Homepage"}) dir.scene(other, R"({"objects": []})");
    dir.scene("r", json{{"objects", all}, {"templates", templates}}.dump(2));
    engine = std::make_unique<eng::Engine>(dir.config(), eng::platform_parts());
    register_game_classes(engine->registry());
    if (with_ads) eng::set_services(*engine, eng::make_simulated_services(*engine));
    for (const auto& [key, value] : saved_before) engine->settings().write(key, value);
    ASSERT_EQ(engine->start("r"), "");
    frame();  // creation steps
    engine->take_sounds();
  }
  void frame(double dt = frame_dt) { step_frames(*engine, 1, dt); }
  // Runs `seconds` of game time in frames of 1/60 s.
  void run_for(double seconds) { step_seconds(*engine, seconds); }
  void tap() {
    engine->input().press_fire1();
    frame();
  }
  // An automation command of the simulated ad networks, e.g. {"ads", "outcome", "rewarded"}.
  std::string ads(std::vector<std::string> words) { return eng::services_command(*engine, words); }
  eng::Scene& scene() { return *engine->scene(); }
  eng::GameObject& find(const std::string& name) {
    eng::GameObject* o = scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  bool shown(const std::string& name) { return find(name).active_in_hierarchy(); }
  std::string text(const std::string& name) { return find(name).get<eng::TextLabel>()->text; }
  eng::Settings& store() { return engine->settings(); }
  Coin_Genrator& rider() { return *Coin_Genrator::instance; }
  Hanuman_jump& controls() { return *Hanuman_jump::instance; }
  std::vector<std::string> sounds() { return engine->take_sounds(); }

  // A pickup object with this tag, far from the rider, handed to the rider's
  // contact trigger as if touched.
  void touch(const std::string& tag) {
    eng::GameObject& o = scene().create_object("pickup", tag, nullptr);
    o.set_position({30, 30, 0});
    rider().on_trigger(o);
  }
  // An obstacle far from the rider, handed to the rider's contact collision.
  eng::GameObject& obstacle(const std::string& tag = "dead") {
    eng::GameObject& o = scene().create_object("obstacle", tag, nullptr);
    o.set_position({30, -30, 0});
    return o;
  }
  void crash() { rider().on_collision(obstacle()); }
};

}  // namespace test
