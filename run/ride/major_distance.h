// major_distance: the ride's distance counter and its missions.
//
// Every frame the horizontal position of `dist` (which moves left from 0 as
// the ride advances) becomes the whole distance `start` in meters, which the
// road speed, the scrolling world, the spawner and the game-over panel read.
// One distance mission is always open: its target is kept under "arrived"
// across rides (100 m first, then 200 m more after each success) and is
// completed on the frame whose distance equals it exactly. Five distance
// achievements are unlocked through the game services. `home` leaves the ride.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/render/TextLabel.h"

class major_distance : public eng::Behaviour<major_distance> {
 public:
  eng::CRef<eng::TextLabel> startpos;
  eng::CRef<eng::TextLabel> arrivedpos;
  eng::ObjRef dist;
  eng::ObjRef cmplt_mission;
  eng::ObjRef current_mission;
  std::int32_t start = 0;
  std::int32_t end = 0;
  eng::CRef<eng::TextLabel> t1;
  eng::CRef<eng::TextLabel> t2;

  // The achievement due at a distance with this ride's coins (empty below 2000 m).
  // A reference to the identifier itself: the ride asks every frame, so no copy.
  static const std::string& achievement_for(std::int32_t distance, std::int32_t coins);
  // Whole meters from the x of the distance object: negated, cut toward zero,
  // held in the 32-bit range.
  static std::int32_t meters(float x);

  void on_create() override;
  void on_frame() override;

  // Advert, distance to the leaderboard, click sound, then "Homepage".
  void home();

  static void reflect(eng::ClassBuilder<major_distance>& c);

 private:
  // The completed mission's banners drawn ahead, from the open one on.
  static constexpr int banners_ahead = 4;
  // The banner of a mission of `meters` completed, into `out`.
  static void banner_text(std::int32_t meters, std::string& out);

  std::string banner_;
  eng::Routine mission_continue();
  eng::Routine mission_complete();
};
