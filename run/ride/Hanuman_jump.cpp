/*
 * Turns the fire button into jumps and holds or frees the rider's body to match the ride. Each
 * frame tests the ground first, then handles animation, landing, input, the push and the
 * parachute, with run, deadValue and parashootfly read from Coin_Genrator. A landing clears the
 * press count that limits the pushes.
 */
#include "run/ride/Hanuman_jump.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "run/ride/Coin_Genrator.h"
#include "saved/SavedKeys.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

void Hanuman_jump::reflect(eng::ClassBuilder<Hanuman_jump>& c) {
  c.instance()
      .field("speed", &Hanuman_jump::speed)
      .field("rgbody", &Hanuman_jump::rgbody)
      .field("jump", &Hanuman_jump::jump)
      .field("isGrounded", &Hanuman_jump::isGrounded)
      .field("isUpper", &Hanuman_jump::isUpper)
      .field("player", &Hanuman_jump::player)
      .field("parashoot", &Hanuman_jump::parashoot)
      .field("autojump", &Hanuman_jump::autojump)
      .field("fingercount", &Hanuman_jump::fingercount)
      .field("myanimator", &Hanuman_jump::myanimator)
      .op("unfreezparashoot", &Hanuman_jump::unfreezparashoot);
}

void Hanuman_jump::on_create() {
  autojump = 0;
  instance = this;
  jump = false;
  rgbody = eng::CRef<eng::RigidBody>(object().get<eng::RigidBody>());
  fingercount = 0;
}

// Being below the marker is not enough: a rider still moving up faster than rising_speed has just
// jumped, and counting that as a landing would clear fingercount and allow extra pushes.
bool Hanuman_jump::grounded() const {
  const eng::GameObject* p = player.get();
  const eng::GameObject* g = isGrounded.get();
  if (!p || !g || p->position().y > g->position().y) return false;
  return !rgbody || rgbody->velocity().y <= rising_speed;
}

void Hanuman_jump::on_frame() {
  Coin_Genrator* cg = Coin_Genrator::instance;
  eng::Animator* anim = cg ? cg->animator.get() : nullptr;
  const bool on_ground = grounded();

  // 1. Animation by height.
  if (!on_ground) {
    if (anim) anim->set_bool("changeplayer", false);
  } else {
    autojump = 1;
    if (anim && cg) anim->set_bool("changeplayer", cg->deadValue != 1);
  }

  // 2. Landing.
  if (on_ground) {
    if (cg) cg->colider.set_active(true);
    parashoot.set_active(false);
    fingercount = 0;
    if (rgbody) rgbody->set_gravity_scale(1);
  }

  // 3. Input. Without the run state there is nothing to ride.
  if (!cg) return;
  if (engine().input().fire1_down()) {
    if (anim) anim->set_bool("changeplayer", false);
    // After a crash deadValue is 1, so the press is refused.
    jump = cg->deadValue == 0;
  } else if (cg->run) {
    jump = false;
    // Undoes the freeze of a stopped ride; while the parachute is held, step 5 freezes the body
    // again in the same frame.
    if (rgbody) rgbody->release_vertical();
  } else {
    if (rgbody) rgbody->freeze_all();
    jump = false;
  }

  // 4. Jump: every press counts and sounds; only the first two since the
  // last landing push, and only once the rider has stood on the ground.
  if (jump) {
    fingercount = saved::add_saturating(fingercount, 1);
    play_sound(engine(), sounds::jump);
    if (fingercount <= max_jumps && autojump == 1 && rgbody) {
      // Cleared first, so the second push lifts a falling rider as much as a rising one.
      rgbody->set_velocity({0, 0});
      rgbody->add_relative_impulse({0, jump_impulse});
    }
  }

  // 5. Parachute hold.
  if (cg->parashootfly && cg->run && rgbody) rgbody->freeze_all();
}

// Both steps are needed: with the flag still set, on_frame would freeze the body again.
void Hanuman_jump::unfreezparashoot() {
  if (rgbody) rgbody->release_vertical();
  if (Coin_Genrator::instance) Coin_Genrator::instance->parashootfly = false;
}

eng::Routine Hanuman_jump::waitforparashoot() {
  if (rgbody) rgbody->freeze_all();
  co_await eng::wait(6.0);
  if (rgbody) rgbody->release_vertical();
  if (Coin_Genrator::instance) Coin_Genrator::instance->parashootfly = false;
}
