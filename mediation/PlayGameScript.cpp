/*
 * Wraps the game-services client for sign-in, achievements and leaderboard scores. on_create takes
 * the handle from the services, sets the client up and signs in; the methods that use the client
 * afterwards lock the handle first and do nothing when it is gone. Asking for a screen while
 * signed out only starts a sign-in, so the player has to ask again once it succeeds.
 */
#include "mediation/PlayGameScript.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/services/Services.h"
#include "mediation/KovanCyclingAdv.h"

namespace {
// Serves as the callback where the result of a request is not needed.
void nothing(bool) {}
const char* flag(bool b) { return b ? "True" : "False"; }
}  // namespace

void PlayGameScript::reflect(eng::ClassBuilder<PlayGameScript>& c) { c.op("SignIn", &PlayGameScript::SignIn); }

std::shared_ptr<eng::GameServicesClient> PlayGameScript::client() { return client_.lock(); }

void PlayGameScript::on_create() {
  eng::Services* s = eng::services(engine());
  if (!s) {
    engine().log().error("PlayGameScript: no game-services client in this run");
    return;
  }
  load_kovan_identifiers(s);
  // The handle does not keep the client alive, so each use goes through client() and holds the
  // result in a local while it works.
  client_ = s->game_services_handle();
  auto c = client();
  c->initialize(eng::GameServicesClientConfiguration::Builder().Build());
  c->activate();
  c->set_debug_logging(s->config().debug_logging);
  SignIn();
}

void PlayGameScript::SignIn() {
  auto c = client();
  if (!c) return;
  c->authenticate(nothing);
  // The state at this moment: "Failed" while the sign-in just started runs.
  OnConnetionResponse(c->is_authenticated());
}

void PlayGameScript::OnConnetionResponse(bool authenticated) {
  if (auto c = client()) c->log().info(authenticated ? "Connected" : "Failed");
}

void PlayGameScript::SignOut() {
  auto c = client();
  if (!c) return;
  c->authenticate(nothing);
  c->sign_out();
}

void PlayGameScript::UnlockAchievement(const std::string& id) {
  auto c = client();
  if (!c) return;
  // The callback keeps the log's address and not the client, so the log must still exist when the
  // report is answered.
  eng::Log* log = &c->log();
  c->report_progress(id, 100.0, [log](bool ok) { log->info(std::string("Achievement Unlocked") + flag(ok)); });
}

void PlayGameScript::IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement) {
  if (auto c = client()) c->increment(id, stepsToIncrement, nothing);
}

void PlayGameScript::ShowAchievementsUI() {
  auto c = client();
  if (!c) return;
  if (c->is_authenticated()) {
    c->show_achievements();
    return;
  }
  c->authenticate(nothing);
  c->log().info("Authentication Failed");
}

void PlayGameScript::ShowLeaderboardsUI() {
  auto c = client();
  if (!c) return;
  if (c->is_authenticated()) {
    c->show_leaderboard();
    return;
  }
  c->authenticate(nothing);
  c->log().info("Authentication Failed");
}

void PlayGameScript::AddScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score) {
  auto c = client();
  if (!c || !c->is_authenticated()) return;  // dropped, not kept for later
  eng::Log* log = &c->log();
  c->report_score(score, leaderboardId,
                  [log](bool ok) { log->info(std::string("Reported score to leaderboard") + flag(ok)); });
}

void PlayGameScript::signInIfNot() {}
