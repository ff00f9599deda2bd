/*
 * Each frame picks one animation state from the boolean parameters and puts that state's current
 * picture on the object's Sprite. set_bool moves version_ when a value changes, and on_frame tests
 * the states again only when version_ has moved, so a parameter written without set_bool goes
 * unnoticed. The elapsed time since the state began then selects the frame.
 */
#include "platform/render/Animator.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"

namespace eng {

void Animator::set_bool(const std::string& name, bool value) {
  for (auto& p : parameters)
    if (p.name == name) {
      if (p.value != value) ++version_;
      p.value = value;
      return;
    }
  parameters.push_back({name, value});
  ++version_;
}

// An undeclared name reads as false, so it fails a `when` condition and satisfies an `unless` one.
bool Animator::get_bool(const std::string& name) const {
  for (const auto& p : parameters)
    if (p.name == name) return p.value;
  return false;
}

const std::string& Animator::state() const {
  static const std::string none;
  return current_ >= 0 ? states[static_cast<std::size_t>(current_)].name : none;
}

void Animator::on_frame() {
  // The state that matches changes only with the parameters.
  if (matched_version_ != version_) {
    matched_version_ = version_;
    match_ = -1;
    for (std::size_t i = 0; i < states.size() && match_ < 0; ++i) {
      bool ok = true;
      for (const auto& w : states[i].when) ok = ok && get_bool(w);
      for (const auto& u : states[i].unless) ok = ok && !get_bool(u);
      if (ok) match_ = static_cast<int>(i);
    }
  }
  const double now = engine().time().now();
  // The clock restarts only on a real change of state; a new match that finds the same state lets
  // its clip run on.
  if (match_ != current_) {
    current_ = match_;
    started_ = now;
  }
  // With no match the sprite keeps the last picture it was given.
  if (current_ < 0) return;
  const AnimState& s = states[static_cast<std::size_t>(current_)];
  // An empty clip must leave here, since the frame count divides below.
  if (s.frames.empty()) return;
  Sprite* sprite = own_sprite();
  if (!sprite) return;
  const auto n = static_cast<long>(s.frames.size());
  // The whole frames played: the floor of the time in frames (truncation, one
  // less below a negative fraction; std::floor's result without its call).
  const double played = (now - started_) * s.fps;
  long whole = static_cast<long>(played);
  // For example, 2.7 stays 2, while -0.25 truncates to 0 and is lowered to -1.
  if (static_cast<double>(whole) > played) --whole;
  // The clip loops: with 4 frames, whole frame 9 shows frame 1. A negative remainder shows frame
  // 0.
  const long frame = whole % n;
  const Picture& shown = s.frames[static_cast<std::size_t>(frame < 0 ? 0 : frame)];
  if (!(sprite->picture == shown)) sprite->picture = shown;
}

Sprite* Animator::own_sprite() {
  // The object's components change only with the scene's layout.
  const std::uint64_t layout = scene().layout();
  // A null result is cached too, until the layout changes.
  if (layout != sprite_layout_) {
    sprite_ = object().get<Sprite>();
    sprite_layout_ = layout;
  }
  return sprite_;
}

void Animator::describe(json& out) const {
  json p = json::object();
  for (const auto& a : parameters) p[a.name] = a.value;
  out["parameters"] = p;
  out["state"] = state();
}

}  // namespace eng
