// The provider hand-off under load: both ad networks and the game-services
// client run many request/show/close cycles while frames run, so their worker
// threads raise events concurrently with the main loop. Every handler must run
// on the main loop and every event must come from a worker. Built with
// ThreadSanitizer (the tsan preset), this is the race check of the hand-off.
#include <gtest/gtest.h>

#include <thread>

#include "platform/services/sim/SimulatedServices.h"
#include "mediation/OrbelinSdk.h"
#include "tests/mediation/ServicesWorld.h"

namespace test {
namespace {

// Short latencies so that a cycle takes a handful of frames.
void quick_providers(json& services, json&) {
  services["lumari"]["init_seconds"] = 0.02;
  services["lumari"]["video"]["load_seconds"] = 0.03;
  services["lumari"]["video"]["play_seconds"] = 0.1;
  services["lumari"]["interstitial"]["load_seconds"] = 0.03;
  services["lumari"]["interstitial"]["close_after_seconds"] = 0.05;
  services["lumari"]["banner"]["load_seconds"] = 0.03;
  services["vireo"]["load_seconds"] = 0.03;
  services["vireo"]["play_seconds"] = 0.1;
  services["game_services"]["sign_in_seconds"] = 0.03;
  services["game_services"]["report_seconds"] = 0.02;
  services["auto_close_seconds"] = 0.03;
}

struct Tally {
  std::thread::id main = std::this_thread::get_id();
  int off_main = 0;  // handlers that ran anywhere but the main loop
  int video_loaded = 0, video_closed = 0, video_rewarded = 0;
  int interstitial_loaded = 0, interstitial_closed = 0;
  int vireo_answers = 0, gs_answers = 0;
  void hit(int& count) {
    off_main += std::this_thread::get_id() != main;
    ++count;
  }
};

}  // namespace

TEST(ProviderHandOff, ManyCyclesOfEveryProviderWhileFramesRun) {
  ServicesWorld w(fixture_scene(false, false), quick_providers);
  ASSERT_EQ(w.start(), "");
  w.frames(10);
  eng::SimulatedServices& s = w.services();
  eng::SimLumariAds& lumari = *s.sim_lumari();
  eng::SimVireoAds& vireo = *s.sim_vireo();
  eng::SimGameServicesClient& gs = *s.sim_game_services();
  ASSERT_TRUE(lumari.initialized());
  ASSERT_TRUE(vireo.initialized());

  Tally t;
  const auto& video = lumari.video();
  video->OnAdLoaded.subscribe([&](const void*, const eng::LumariEventArgs&) { t.hit(t.video_loaded); });
  video->OnAdClosed.subscribe([&](const void*, const eng::LumariEventArgs&) { t.hit(t.video_closed); });
  video->OnAdRewarded.subscribe([&](const void*, const eng::LumariReward&) { t.hit(t.video_rewarded); });
  // The simulated network makes simulated interstitials.
  auto interstitial = std::static_pointer_cast<eng::SimLumariInterstitial>(lumari.create_interstitial("soak-unit"));
  interstitial->OnAdLoaded.subscribe([&](const void*, const eng::LumariEventArgs&) { t.hit(t.interstitial_loaded); });
  interstitial->OnAdClosed.subscribe([&](const void*, const eng::LumariEventArgs&) { t.hit(t.interstitial_closed); });
  const auto vireo_answer = [&](eng::VireoShowResult) { t.hit(t.vireo_answers); };
  const auto gs_answer = [&](bool) { t.hit(t.gs_answers); };

  constexpr int frames = 6000;
  for (int f = 0; f < frames; ++f) {
    // One advert on screen at a time, as in the game; the plan of the next
    // rewarded video goes round watch, close early and fail.
    if (s.advert_on_screen().empty()) {
      const int pick = f % 3;
      s.script().next = pick == 0   ? eng::AdOutcome::watch
                        : pick == 1 ? eng::AdOutcome::close_early
                                    : eng::AdOutcome::fail;
      if (f % 2 == 0 && video->is_loaded())
        video->show();
      else if (interstitial->is_loaded())
        interstitial->show();
      else if (vireo.is_ready("rewardedVideo"))
        vireo.show("rewardedVideo", vireo_answer);
    } else if (f % 7 == 0) {
      EXPECT_EQ(w.cmd("ads close"), "");
    }
    if (!video->is_loaded() && !video->loading() && !video->on_screen())
      video->load(eng::LumariAdRequestBuilder().Build(), "soak-video");
    if (!interstitial->is_loaded() && !interstitial->loading() && !interstitial->on_screen())
      interstitial->load(eng::LumariAdRequestBuilder().Build());
    // The client signs out and in again now and then, reporting all along.
    if (f % 50 == 0) gs.sign_out();
    if (f % 5 == 0) gs.authenticate(gs_answer);
    if (f % 3 == 0) gs.report_score(f, "soak-board", gs_answer);
    if (f % 11 == 0) gs.increment("soak-steps", 1, gs_answer);
    w.frames(1);
  }

  EXPECT_EQ(t.off_main, 0);
  EXPECT_GE(t.video_closed, 50);
  EXPECT_GE(t.video_rewarded, 10);
  EXPECT_GE(t.video_loaded, 50);
  EXPECT_GE(t.interstitial_loaded, 50);
  EXPECT_GE(t.interstitial_closed, 50);
  EXPECT_GE(t.vireo_answers, 50);
  EXPECT_GE(t.gs_answers, 1000);
  for (eng::ProviderThread* p : {&lumari.thread(), &vireo.thread(), &gs.thread()})
    EXPECT_EQ(p->last_raiser(), p->worker_id());
  EXPECT_FALSE(w.logged("Lumari: the provider thread is late; its events may arrive a frame later"));
  // The world ends with answers still scheduled and events in flight.
  gs.authenticate(gs_answer);
  video->load(eng::LumariAdRequestBuilder().Build(), "soak-video");
}

// Engines come and go with their providers' threads running and answers due:
// nothing may be raised into a queue or a handler that has gone.
TEST(ProviderHandOff, EnginesEndWithAnswersInFlight) {
  for (int round = 0; round < 20; ++round) {
    int answers = 0;
    ServicesWorld w(fixture_scene(false, false), quick_providers);
    ASSERT_EQ(w.start(), "");
    w.frames(3 + round % 5);
    w.services().game_services()->authenticate([&answers](bool) { ++answers; });
    w.services().game_services()->report_score(round, "soak-board", [&answers](bool) { ++answers; });
    w.frames(round % 4);
  }
}

}  // namespace test
