// KovanCyclingAdv: the identifiers of the five distance achievements and of the
// distance leaderboard. The values are configuration (content/config), read at
// start-up; until then they are empty. Each thread that runs an engine reads
// its own (the server replays rides on several threads at once).
#pragma once

#include <string>

namespace eng {
class Services;
}

class KovanCyclingAdv {
 public:
  virtual ~KovanCyclingAdv() = 0;  // never instantiated

  static inline thread_local std::string achievement_kovan_the_king_of_kings;
  static inline thread_local std::string achievement_kovan_the_champ;
  static inline thread_local std::string achievement_kovan_the_fighter;
  static inline thread_local std::string leaderboard_best_distance;
  static inline thread_local std::string achievement_kovan_the_prince;
  static inline thread_local std::string achievement_kovan_the_leader;
};

// Fills the six identifiers from the configuration the providers were built
// with (a malformed value stays empty). Does nothing without services.
void load_kovan_identifiers(const eng::Services* services);
