#include "platform/ui/ButtonRouter.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace eng {

std::vector<Button*> ButtonRouter::active_buttons(Engine& engine) {
  std::vector<Button*> out;
  Scene* scene = engine.scene();
  if (!scene) return out;
  for (const auto& o : scene->objects())
    if (!o->destroyed() && o->active_in_hierarchy())
      if (auto* b = o->get<Button>(); b && b->interactable) out.push_back(b);
  std::stable_sort(out.begin(), out.end(), [](const Button* a, const Button* b) { return a->layer < b->layer; });
  return out;
}

std::string ButtonRouter::queue_click(Engine& engine, const std::string& action) {
  for (Button* b : active_buttons(engine))
    if (b->on_click.text == action) {
      pending_clicks_.push_back(action);
      return {};
    }
  return "no active button with the action \"" + action + "\"";
}

void ButtonRouter::press(Engine& engine, Button& button) {
  // Two presses in one frame (two fingers, a double click): once one of them
  // has asked for another scene, the rest belong to a screen that is going.
  if (const std::string& next = engine.pending_scene(); !next.empty()) {
    engine.log().info("Press of \"" + button.on_click.text + "\" ignored: \"" + next + "\" is already loading");
    return;
  }
  if (auto err = engine.invoke(button.on_click, &button.object()); !err.empty()) engine.log().error(err);
}

void ButtonRouter::route(Engine& engine) {
  Input& input = engine.input();
  bool on_no_button = false;
  for (Vec2 p : input.pointer_presses()) {
    Button* hit = nullptr;
    for (Button* b : active_buttons(engine))
      if (b->takes(p)) hit = b;  // the topmost wins
    if (hit) {
      press(engine, *hit);
    } else {
      on_no_button = true;
    }
  }
  if (on_no_button) input.add_fire1();
  for (const std::string& action : std::exchange(pending_clicks_, {})) {
    for (Button* b : active_buttons(engine))
      if (b->on_click.text == action) {
        press(engine, *b);
        break;
      }
  }
}

}  // namespace eng
