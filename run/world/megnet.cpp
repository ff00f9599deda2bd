#include "run/world/megnet.h"

#include <vector>

#include "platform/core/ClassBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "run/Tags.h"

void megnet::on_create() {
  instance = this;
  coinMag = false;
  coins_.reserve(64);  // a screenful of coins: the pull never grows it mid-ride
}

void megnet::on_physics() {
  if (!coinMag) return;
  const eng::GameObject* rider = scene().find_with_tag(tags::player);
  if (!rider) return;
  const eng::Vec3 target = rider->position();
  const float step = pull_speed * eng::Time::fixed_delta;
  // Copied: moving coins must not depend on the lookup's reused vector. The
  // copy keeps its room between ticks, so a steady pull allocates nothing.
  const std::vector<eng::GameObject*>& found = scene().find_all_with_tag(tags::coin);
  coins_.assign(found.begin(), found.end());
  for (eng::GameObject* coin : coins_) {
    const eng::Vec3 p = coin->position();
    if (eng::distance(p, target) <= reach) coin->set_position(eng::move_towards(p, target, step));
  }
  coins_.clear();  // holds no pointer between ticks
}

void megnet::reflect(eng::ClassBuilder<megnet>& c) { c.instance().field("coinMag", &megnet::coinMag); }
