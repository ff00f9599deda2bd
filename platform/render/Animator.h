// Animator: an animation controller with named boolean parameters. The content
// maps parameter states to sprite clips: the first state whose conditions all
// hold plays its frames on the object's Sprite at its frame rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ClassBuilder.h"
#include "platform/core/RecycledAllocator.h"
#include "platform/core/Resources.h"
#include "platform/core/SharedList.h"

namespace eng {

class Sprite;

struct AnimState {
  std::string name;
  std::vector<std::string> when;    // parameters that must be true
  std::vector<std::string> unless;  // parameters that must be false
  std::vector<Picture> frames;
  float fps = 8;

  static void reflect(RecordBuilder<AnimState>& r) {
    r.field("name", &AnimState::name)
        .field("when", &AnimState::when)
        .field("unless", &AnimState::unless)
        .field("frames", &AnimState::frames)
        .field("fps", &AnimState::fps);
  }
};

struct AnimParam {
  std::string name;
  bool value = false;
  static void reflect(RecordBuilder<AnimParam>& r) {
    r.field("name", &AnimParam::name).field("value", &AnimParam::value);
  }
};

class Animator : public Component {
 public:
  // Each copy its own, in recycled memory (spawns copy them again and again).
  std::vector<AnimParam, RecycledAllocator<AnimParam>> parameters;
  // Read only once loaded: every copy of the object shares the one list.
  SharedList<AnimState> states;

  // Sets a parameter; a name the controller does not declare is added.
  void set_bool(const std::string& name, bool value);
  bool get_bool(const std::string& name) const;
  // The state playing now (empty when none matches).
  const std::string& state() const;

  void on_frame() override;
  void describe(json& out) const override;

  static void reflect(ClassBuilder<Animator>& c) {
    c.field("parameters", &Animator::parameters).field("states", &Animator::states).engine_class();
  }

 private:
  // The object's Sprite, looked up again only when the scene's layout changed.
  Sprite* own_sprite();

  int current_ = -1;
  double started_ = 0;
  // The first state whose conditions hold, found for the parameters as they
  // were at `matched_version_`; set_bool counts every change in `version_`.
  int match_ = -1;
  std::uint64_t version_ = 0, matched_version_ = ~std::uint64_t{0};
  Sprite* sprite_ = nullptr;
  std::uint64_t sprite_layout_ = 0;  // the layout `sprite_` was found in (0: none yet)
};

}  // namespace eng
