// FrontendHarness: an engine on the real content with a fresh data folder,
// driven frame by frame at 1/60 s, with helpers to click bound buttons, wait
// for scenes and read labels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/GameClasses.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/TextLabel.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {

class FrontendHarness : public ::testing::Test {
 protected:
  TempContent tmp;  // only its data folder is used
  std::unique_ptr<eng::Engine> engine;

  // A new engine on the real content; `settings` are stored before the scene opens.
  void boot(const std::string& scene, const std::vector<std::pair<std::string, std::int32_t>>& settings = {}) {
    engine.reset();
    engine = std::make_unique<eng::Engine>(eng::EngineConfig{KC_SOURCE_CONTENT_DIR, tmp.data(), 1, false},
                                           eng::platform_parts());
    register_game_classes(engine->registry());
    for (const auto& [k, v] : settings) engine->settings().write(k, v);
    ASSERT_EQ(engine->start(scene), "");
    step_frames(*engine);
  }
  void frames(int n) { step_frames(*engine, n); }
  void seconds(double s) { step_seconds(*engine, s); }
  // Presses the active button bound to `action` and runs the frame that handles it.
  void click(const std::string& action) {
    ASSERT_EQ(engine->queue_click(action), "") << action;
    step_frames(*engine);
  }
  std::string scene_name() const { return engine->scene() ? engine->scene()->name() : std::string(); }
  // Frames until the scene `name` is current; the number of frames run, or -1.
  int until_scene(const std::string& name, double max_seconds) {
    const int limit = static_cast<int>(max_seconds * 60.0);
    for (int i = 1; i <= limit; ++i) {
      step_frames(*engine);
      if (scene_name() == name) return i;
      if (engine->quit_requested()) return -1;
    }
    return -1;
  }
  eng::GameObject* object(std::string_view name) const { return engine->scene()->find(name); }
  std::string text(std::string_view name) const {
    eng::GameObject* o = object(name);
    auto* t = o ? o->get<eng::TextLabel>() : nullptr;
    return t ? t->text : "<no label " + std::string(name) + ">";
  }
  std::int32_t stored(std::string_view key) const { return engine->settings().read(key); }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& l : engine->log().all())
      if (l.level == eng::Log::Level::error) out.push_back(l.text);
    return out;
  }
};

}  // namespace test
