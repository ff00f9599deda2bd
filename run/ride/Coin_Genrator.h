// Coin_Genrator: the run state of one ride, on the rider's object.
//
// It owns the run flag that every mover, the spawner and the rider read, the
// coin balance of the ride (saved under "stored_coins" on every coin), the
// power-up flags and spare lives picked up by the rider's contact trigger, and
// the crash flow: the fatal contact, the one-second crash show, the decision
// between spare life, paid continue, video continue and game over, the
// continue and video panels' buttons, and the game-over sequence `Crashed`.
//
// Guards beyond the bare flow: a fatal contact while a crash is being handled
// or once the game-over sequence has begun is ignored, the obstacle that
// stopped the ride loses its solid colliders when the ride goes on, and a
// watch press with no video to show ends the offer with the game-over sequence.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/render/Animator.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/TextLabel.h"
#include "mediation/PurposeReceiver.h"

// The ride is the receiver of the continue video's purpose.
class Coin_Genrator : public eng::Behaviour<Coin_Genrator>, public PurposeReceiver {
 public:
  bool run = false;
  std::int32_t randenemy = 0;
  std::int32_t Coin = 0;
  eng::ObjRef game_over;
  eng::ObjRef continue_here;
  eng::ObjRef watch_video;
  eng::ObjRef blink;
  eng::ObjRef colider;
  eng::ObjRef playerpos;

 private:
  std::int32_t count_coin = 0;
  std::int32_t chance = 0;

 public:
  eng::CRef<eng::TextLabel> t1;
  eng::CRef<eng::TextLabel> collected;
  eng::CRef<eng::TextLabel> covered;
  eng::CRef<eng::TextLabel> getCoin;
  eng::CRef<eng::TextLabel> highestDistance;
  eng::CRef<eng::ParticleEmitter> p1;
  eng::CRef<eng::ParticleEmitter> p2;
  eng::CRef<eng::ParticleEmitter> p3;
  eng::CRef<eng::ParticleEmitter> p4;

 private:
  eng::CRef<eng::ParticleEmitter> sparkle;
  eng::CRef<eng::ParticleEmitter> sparkle1;
  eng::CRef<eng::ParticleEmitter> sparkle2;
  eng::CRef<eng::ParticleEmitter> sparkle3;
  bool time = false;

 public:
  std::int32_t diamondLife = 0;
  bool parashootfly = false;
  bool diamondVisible = false;
  bool twoXCoin = false;
  bool threeXCoin = false;
  bool invinsible = false;
  eng::CRef<eng::Animator> myAnimator;
  eng::CRef<eng::Animator> animator;
  std::int32_t deadValue = 0;
  eng::CRef<eng::Image> CrashedObject;

 private:
  std::int32_t changeCoinValue = 1;

 public:
  eng::ObjRef megnetImage;
  eng::ObjRef invisiblemegnet;
  eng::ObjRef invisibleblink;

  // Engine hooks: creation step, indicators, pickups, fatal contact.
  void on_create() override;
  void on_frame() override;
  void on_trigger(eng::GameObject& other) override;
  void on_collision(eng::GameObject& other) override;
  void release_instance() override;

  // The continue video has ended: watched, the ride goes on; not, the
  // game-over sequence starts (it belongs to the ride and ends with it).
  void video_ended(bool watched) override;

  // Adds one pickup's worth of coins (1, 2 or 3) and saves the balance.
  void coinManager();
  // Resumes the ride (run flag and the rider's jump request); the caller clears deadValue.
  void doTrue();
  // The spare-life and continue decision after a crash. Ignored while a crash
  // is already being handled (deadValue 1) or once the game is over.
  void callDead();
  // Continue panel: pay the price and ride on / decline.
  void Go();
  void Exit();
  // Video panel: ask for the continue video / decline.
  void WatchVideo();
  void noContinue();
  // Starts the game-over sequence.
  void crashedcall();
  // The game-over sequence (6.6 s): chase scene, game-over panel, best distance.
  // Starting it again once it has begun does nothing.
  eng::Routine Crashed();

  static void reflect(eng::ClassBuilder<Coin_Genrator>& c);

 private:
  void dofalse();
  eng::Routine stopSparkle();
  eng::Routine coin_wait2();
  eng::Routine coin_wait3();
  eng::Routine InvinsibleWait();
  eng::Routine crashedShow();

  // A fatal contact with `obstacle`, from either obstacle tag.
  void fatalContact(eng::GameObject& obstacle);
  // The decision proper, shared by the crash show and the direct call.
  void decide();
  // Shows the video panel when the ad mediation has a rewarded video ready.
  bool offerVideo();
  // Switches off the solid colliders of the obstacle that stopped the ride.
  void disarmObstacle();
  void setParam(eng::CRef<eng::Animator>& a, const char* name, bool value);

  // Not scene state: the obstacle of the last fatal contact, and whether the
  // game-over sequence has begun.
  eng::ObjRef fatalObstacle_;
  bool gameOverBegun_ = false;
};
