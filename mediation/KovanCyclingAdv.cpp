/*
 * Copies the game-services identifiers from the configuration into thread-local strings, so each
 * thread that runs an engine has to make the call itself before it reads them.
 */
#include "mediation/KovanCyclingAdv.h"

#include "platform/services/Services.h"

KovanCyclingAdv::~KovanCyclingAdv() = default;

void load_kovan_identifiers(const eng::Services* services) {
  if (!services) return;
  const auto& ids = services->config().game_services.ids;
  // A key absent from the configuration gives an empty string; find also works on the const map,
  // where operator[] would not.
  auto get = [&ids](const char* key) {
    auto it = ids.find(key);
    return it == ids.end() ? std::string{} : it->second;
  };
  KovanCyclingAdv::achievement_kovan_the_king_of_kings = get("achievement_kovan_the_king_of_kings");
  KovanCyclingAdv::achievement_kovan_the_champ = get("achievement_kovan_the_champ");
  KovanCyclingAdv::achievement_kovan_the_fighter = get("achievement_kovan_the_fighter");
  KovanCyclingAdv::leaderboard_best_distance = get("leaderboard_best_distance");
  KovanCyclingAdv::achievement_kovan_the_prince = get("achievement_kovan_the_prince");
  KovanCyclingAdv::achievement_kovan_the_leader = get("achievement_kovan_the_leader");
}
