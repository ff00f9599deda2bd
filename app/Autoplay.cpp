/*
 * Plays the game unattended, one decision a frame: before_frame goes by the scene's name and
 * either clicks that scene's button or leaves the ride to ride(). Button presses go through
 * click(), while a jump is fed straight to the input. Both set last_press_frame_, and before_frame
 * does nothing until 20 frames have passed since then. The two "since" fields hold the frame at
 * which a state was first seen, or -1 when nothing is being timed.
 */
#include "app/Autoplay.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonRouter.h"
#include "run/ride/Coin_Genrator.h"
#include "run/ride/Hanuman_jump.h"
#include "run/Tags.h"
#include "run/ride/hanumn_run.h"
#include "run/ride/major_distance.h"

namespace {

bool button_shown(eng::Engine& engine, const char* action) {
  for (eng::Button* b : eng::ButtonRouter::active_buttons(engine))
    if (b->on_click.text == action) return true;
  return false;
}

}  // namespace

void Autoplay::click(eng::Engine& engine, const char* action) {
  if (!button_shown(engine, action)) return;
  // The click is noted in the recording only when queue_click returns an empty result. The press
  // time is set either way, so a refused click also waits 20 frames before the next try.
  if (engine.queue_click(action).empty())
    engine.recording().note_command(engine.time().frame(), std::string("click ") + action);
  last_press_frame_ = engine.time().frame();
}

void Autoplay::before_frame(eng::Engine& engine) {
  eng::Scene* scene = engine.scene();
  if (!scene) return;
  // Advert screens close by themselves at the end of their countdown, or by the player.
  for (auto* o : engine.overlays())
    if (o->modal()) return;
  const std::int64_t frame = engine.time().frame();
  if (frame - last_press_frame_ < 20) return;  // a human pace between presses
  const std::string& name = scene->name();
  if (name == "Homepage") return click(engine, "select_lvl.play");
  if (name == "Help") return click(engine, "HelpPage.close");
  if (name == "1") ride(engine);
}

void Autoplay::ride(eng::Engine& engine) {
  Coin_Genrator* cg = Coin_Genrator::instance;
  if (!cg) return;
  const std::int64_t frame = engine.time().frame();
  if (cg->watch_video.active()) return click(engine, "Coin_Genrator.WatchVideo");
  if (cg->continue_here.active()) return click(engine, "Coin_Genrator.Exit");
  if (cg->game_over.active()) {
    if (game_over_since_ < 0) game_over_since_ = frame;
    if (frame - game_over_since_ > 120) {
      game_over_since_ = -1;
      click(engine, "hanumn_run.Restart");
    }
    return;
  }
  // A pause (the back key) is held for a second, then resumed.
  if (engine.time().scale() == 0.0f) {
    if (pause_since_ < 0) pause_since_ = frame;
    if (frame - pause_since_ > 60) {
      pause_since_ = -1;
      click(engine, "Enemy.resume");
    }
    return;
  }
  // Forgets a pause that ended before its 60 frames were up, so that the next one is timed from
  // its own start.
  pause_since_ = -1;
  if (!cg->run || cg->deadValue == 1) return;

  Hanuman_jump* hj = Hanuman_jump::instance;
  if (!hj) return;
  eng::GameObject* rider = &cg->object();
  const float rider_x = rider->position().x;
  const bool grounded = hj->player.get() && hj->isGrounded.get() &&
                        hj->player.get()->position().y <= hj->isGrounded.get()->position().y + 0.05f;
  if (!grounded) return;
  const std::int32_t start = major_distance::instance ? major_distance::instance->start : 0;
  const float v = hanumn_run::road_speed(start);
  // Jump when an obstacle will reach the rider in about half a second.
  for (eng::GameObject* o : engine.scene()->find_all_with_tag(tags::obstacle)) {
    const float ahead = o->position().x - rider_x;
    // At a speed of 10 the reach is 10 * 0.55 + 1 = 6.5: an obstacle 6 ahead triggers the jump,
    // one 7 ahead waits.
    if (ahead > 0.5f && ahead < v * 0.55f + 1.0f) {
      engine.input().press_fire1();
      last_press_frame_ = frame;
      return;
    }
  }
}
