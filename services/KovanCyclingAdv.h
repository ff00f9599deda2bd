// KovanCyclingAdv: the identifiers of the five distance achievements and of the
// distance leaderboard. The values are configuration (content/config), read at
// start-up; until then they are empty.
#pragma once

#include <string>

class KovanCyclingAdv {
 public:
  virtual ~KovanCyclingAdv() = 0;  // never instantiated

  static inline std::string achievement_kovan_the_king_of_kings;
  static inline std::string achievement_kovan_the_champ;
  static inline std::string achievement_kovan_the_fighter;
  static inline std::string leaderboard_best_distance;
  static inline std::string achievement_kovan_the_prince;
  static inline std::string achievement_kovan_the_leader;
};
