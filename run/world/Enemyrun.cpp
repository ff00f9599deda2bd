/*
 * Keeps a running local position in `vct`, lowers its x each moving frame and writes the whole
 * position back, so a local move made elsewhere is overwritten on the next such frame. A collision
 * with the remover destroys the object, and so does the position test for one whose solid
 * colliders are off.
 */
#include "run/world/Enemyrun.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "run/ride/Coin_Genrator.h"
#include "run/Tags.h"
#include "run/world/MoverSteps.h"
#include "run/ride/major_distance.h"

void Enemyrun::on_create() {
  instance = this;
  const eng::Vec3 p = object().local_position();
  vct = {p.x, p.y};
  enemyAnimator = eng::CRef<eng::Animator>(object().get<eng::Animator>());
}

void Enemyrun::on_frame() {
  if (!major_distance::instance) return;
  // Refreshed before the run test, so `speed` follows the distance even while the ride stands.
  speed = world::scheduled_speed(world::SpeedColumn::oncoming, major_distance::instance->start);
  if (!Coin_Genrator::instance || !Coin_Genrator::instance->run) return;
  vct.x -= speed * engine().time().delta();
  object().set_local_position({vct.x, vct.y, 0.0f});
  if (world::passed_remover_disarmed(object())) object().destroy();
}

void Enemyrun::on_collision(eng::GameObject& other) {
  if (other.tag() == tags::remover) object().destroy();
}
