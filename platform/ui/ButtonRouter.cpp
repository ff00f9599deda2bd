#include "platform/ui/ButtonRouter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/core/Canvas.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace eng {
namespace {

// A button over the whole overlay only blocks presses to what lies under a panel.
bool blocker(const Button& b) {
  const Rect r = b.rect();
  return r.w >= overlay_width && r.h >= overlay_height;
}

Vec2 centre(const Button& b) {
  const Rect r = b.rect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

Button* main_of(const std::vector<Button*>& screen) {
  for (Button* b : screen)
    if (b->main) return b;
  return nullptr;
}

// A stable insertion sort: the lists are a screen's buttons, and unlike
// std::stable_sort it needs no temporary buffer, so a frame allocates nothing.
template <typename Less>
void stable_sort_in_place(std::vector<Button*>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    Button* x = v[i];
    std::size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

// A button that takes presses now: interactable, on a live object that is on.
bool pressable(const Button& b) {
  const GameObject& o = b.object();
  return b.interactable && !o.destroyed() && o.active_in_hierarchy();
}

// Lowest layer first; buttons of one layer keep their scene order.
void by_layer(std::vector<Button*>& v) {
  stable_sort_in_place(v, [](const Button* a, const Button* b) { return a->layer < b->layer; });
}

}  // namespace

void ButtonRouter::collect_active(Engine& engine, std::vector<Button*>& out) {
  out.clear();
  Scene* scene = engine.scene();
  if (!scene) return;
  for (const auto& o : scene->objects())
    if (auto* b = o->get<Button>(); b && pressable(*b)) out.push_back(b);
  by_layer(out);
}

void ButtonRouter::collect_active_now(Engine& engine, std::vector<Button*>& out) {
  out.clear();
  Scene* scene = engine.scene();
  if (!scene) return;
  // Which objects have a button changes only with the scene's layout; a scan
  // of every object and component each frame was a tenth of a headless ride.
  if (scene->layout() != buttons_layout_) {
    buttons_layout_ = scene->layout();
    buttons_.clear();
    for (const auto& o : scene->objects())
      if (auto* b = o->get<Button>()) buttons_.push_back(b);
  }
  for (Button* b : buttons_)
    if (pressable(*b)) out.push_back(b);
  by_layer(out);
}

void ButtonRouter::collect_focusable(const std::vector<Button*>& active, std::vector<Button*>& out) {
  out.clear();
  std::int32_t top = INT_MIN;
  for (const Button* b : active)
    if (b->focusable && !blocker(*b)) top = std::max(top, b->layer);
  for (Button* b : active)
    if (b->layer == top && b->focusable && !blocker(*b)) out.push_back(b);
  // Reading order: rows from the top (centres within 24 pixels are one row), then left to right.
  stable_sort_in_place(out, [](const Button* a, const Button* b) {
    const Vec2 ca = centre(*a), cb = centre(*b);
    if (std::abs(ca.y - cb.y) >= 24) return ca.y < cb.y;
    return ca.x < cb.x;
  });
}

std::vector<Button*> ButtonRouter::active_buttons(Engine& engine) {
  std::vector<Button*> out;
  collect_active(engine, out);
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

void ButtonRouter::activate(Engine& engine, Button& button) {
  // Two presses in one frame (two fingers, a double click): once one of them
  // has asked for another scene, the rest belong to a screen that is going.
  if (const std::string& next = engine.pending_scene(); !next.empty()) {
    engine.log().info("Press of \"" + button.on_click.text + "\" ignored: \"" + next + "\" is already loading");
    return;
  }
  if (auto err = engine.invoke(button.on_click, &button.object()); !err.empty()) engine.log().error(err);
}

Button* ButtonRouter::focused() const {
  GameObject* o = focus_.get();
  Button* b = o ? o->get<Button>() : nullptr;
  return b && b->takes(centre(*b)) ? b : nullptr;
}

std::string ButtonRouter::focused_action() const {
  const Button* b = visible_ ? focused() : nullptr;
  return b ? b->on_click.text : std::string();
}

void ButtonRouter::follow_screen(const std::vector<Button*>& screen) {
  bool same = screen.size() == screen_.size();
  for (std::size_t i = 0; same && i < screen.size(); ++i) same = screen[i]->object().ref() == screen_[i];
  if (same) return;
  screen_.clear();
  for (const Button* b : screen) screen_.push_back(b->object().ref());
  Button* m = main_of(screen);
  // A panel opened from the keyboard or a controller shows the ring at once.
  if (!m && keys_ && !screen.empty()) m = screen.front();
  focus_ = m ? m->object().ref() : ObjRef{};
  visible_ = m != nullptr;
}

Button* ButtonRouter::cancel_of(const std::vector<Button*>& screen) {
  for (Button* b : screen)
    if (b->cancel) return b;
  return nullptr;
}

bool ButtonRouter::show(const std::vector<Button*>& screen) {
  if (visible_ && focused()) return false;
  if (screen.empty()) return true;
  Button* at = focused();
  if (!at || std::find(screen.begin(), screen.end(), at) == screen.end()) at = main_of(screen);
  if (!at) at = screen.front();
  focus_ = at->object().ref();
  visible_ = true;
  return true;
}

void ButtonRouter::move(Input::Command c, const std::vector<Button*>& screen) {
  Button* from = focused();
  const auto at = std::find(screen.begin(), screen.end(), from);
  if (at == screen.end()) return;
  const std::size_t i = static_cast<std::size_t>(at - screen.begin()), n = screen.size();
  Button* to = nullptr;
  if (c == Input::Command::next) to = screen[(i + 1) % n];
  if (c == Input::Command::previous) to = screen[(i + n - 1) % n];
  if (!to) {
    // The nearest button that way, a sideways step counting twice.
    const Vec2 p = centre(*from);
    float best = 1e30f;
    for (Button* b : screen) {
      if (b == from) continue;
      const Vec2 d{centre(*b).x - p.x, centre(*b).y - p.y};
      float ahead = 0, aside = 0;
      switch (c) {
        case Input::Command::left: ahead = -d.x, aside = std::abs(d.y); break;
        case Input::Command::right: ahead = d.x, aside = std::abs(d.y); break;
        case Input::Command::up: ahead = -d.y, aside = std::abs(d.x); break;
        case Input::Command::down: ahead = d.y, aside = std::abs(d.x); break;
        default: break;
      }
      if (ahead < 1) continue;
      const float score = ahead + 2 * aside;
      if (score < best) best = score, to = b;
    }
  }
  if (to) focus_ = to->object().ref();
}

void ButtonRouter::command(Engine& engine, Input::Command c, const std::vector<Button*>& screen) {
  using C = Input::Command;
  keys_ = true;
  Button* target = visible_ ? focused() : nullptr;
  switch (c) {
    case C::up:
    case C::down:
    case C::left:
    case C::right:
    case C::next:
    case C::previous:
      if (!show(screen)) move(c, screen);
      break;
    case C::accept:
      if (target)
        activate(engine, *target);
      else
        show(screen);
      break;
    case C::accept_or_jump:
      if (target)
        activate(engine, *target);
      else
        engine.input().add_fire1();
      break;
    case C::start:
      if (target)
        activate(engine, *target);
      else
        engine.input().add_back();
      break;
  }
}

void ButtonRouter::route(Engine& engine) {
  if (!registered_) {
    engine.add_overlay(this);
    registered_ = true;
  }
  Input& input = engine.input();
  collect_active_now(engine, active_);
  collect_focusable(active_, focusable_);
  const std::vector<Button*>& screen = focusable_;
  follow_screen(screen);
  bool on_no_button = false;
  for (Vec2 p : input.pointer_presses()) {
    visible_ = keys_ = false;  // a mouse or touch player sees no focus
    Button* hit = nullptr;
    collect_active_now(engine, active_);  // an earlier press may have changed the screen
    for (Button* b : active_)
      if (b->takes(p)) hit = b;  // the topmost wins
    if (hit) {
      activate(engine, *hit);
    } else {
      on_no_button = true;
    }
  }
  if (on_no_button) input.add_fire1();
  for (Input::Command c : input.commands()) command(engine, c, screen);
  // Back closes the topmost screen first, when it has a way to close.
  if (Button* cancel = input.back_down() ? cancel_of(screen) : nullptr) {
    input.take_back();
    activate(engine, *cancel);
  }
  for (const std::string& action : std::exchange(pending_clicks_, {})) {
    for (Button* b : active_buttons(engine))
      if (b->on_click.text == action) {
        activate(engine, *b);
        break;
      }
  }
}

bool ButtonRouter::showing() const { return visible_ && focused() != nullptr; }

std::uint64_t ButtonRouter::look() const {
  const Button* b = visible_ ? focused() : nullptr;
  if (!b) return 0;
  const Rect r = b->rect();
  return reinterpret_cast<std::uintptr_t>(b) ^ (static_cast<std::uint64_t>(r.x) << 32) ^
         (static_cast<std::uint64_t>(r.y) << 16) ^ static_cast<std::uint64_t>(r.w);
}

void ButtonRouter::draw(Canvas& canvas) const {
  const Button* b = visible_ ? focused() : nullptr;
  if (!b) return;
  // A gold ring with a dark edge, a little outside the button.
  const Rect r = b->rect();
  auto ring = [&](float out, float width, Color c) {
    const Rect o{r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out};
    canvas.fill({o.x, o.y, o.w, width}, c, width / 2);
    canvas.fill({o.x, o.y + o.h - width, o.w, width}, c, width / 2);
    canvas.fill({o.x, o.y, width, o.h}, c, width / 2);
    canvas.fill({o.x + o.w - width, o.y, width, o.h}, c, width / 2);
  };
  ring(10, 10, {43, 33, 64, 230});
  ring(8, 6, {255, 214, 10, 255});
}

}  // namespace eng
