#include "platform/services/sim/SimulatedServices.h"

#include "platform/core/Engine.h"
#include "platform/core/Overlay.h"
#include "platform/core/Settings.h"

namespace eng {

using ojson = nlohmann::ordered_json;

// Drives the providers' clocks from the frame loop. Registered before the
// screens, so answers due this frame are handed over before the screens tick.
class SimulatedServices::Pump : public Overlay {
 public:
  explicit Pump(SimulatedServices& s) : s_(s) {}
  bool showing() const override { return false; }
  void tick(float unscaled_dt) override {
    if (s_.sim_lumari_) s_.sim_lumari_->thread().advance(unscaled_dt);
    if (s_.sim_vireo_) s_.sim_vireo_->thread().advance(unscaled_dt);
    if (s_.sim_game_services_) s_.sim_game_services_->thread().advance(unscaled_dt);
    if (s_.off_game_services_) s_.off_game_services_->thread().advance(unscaled_dt);
    if (s_.hosted_) s_.hosted_->tick(unscaled_dt);
  }
  void draw(Canvas&) const override {}

 private:
  SimulatedServices& s_;
};

SimulatedServices::SimulatedServices(Engine& engine, const ServicesConfig& config,
                                     std::shared_ptr<HostedGameServicesClient> hosted)
    : engine_(engine), config_(config), pump_(std::make_unique<Pump>(*this)) {
  // The game-services client first: it reads its file before the networks start.
  if (hosted) {
    hosted_ = hosted.get();
    game_services_ = std::move(hosted);
  } else if (config.game_services.enabled) {
    auto sim = std::make_shared<SimGameServicesClient>(
        config, engine.config().data_dir, engine.settings().holds_folder(), engine.main_queue(), engine.log());
    sim_game_services_ = sim.get();
    game_services_ = std::move(sim);
  } else {
    auto off = std::make_shared<OffGameServicesClient>(
        config, engine.config().data_dir, engine.settings().holds_folder(), engine.main_queue(), engine.log());
    off_game_services_ = off.get();
    game_services_ = std::move(off);
  }
  if (config.lumari.enabled) {
    auto sim = std::make_unique<SimLumariAds>(config, engine.resources(), engine.main_queue(), engine.log(), script_);
    sim_lumari_ = sim.get();
    lumari_ = std::move(sim);
    banner_ = std::make_unique<BannerStrip>(*sim_lumari_, engine.resources());
  } else {
    auto off = std::make_unique<OffLumariAds>();
    off_lumari_ = off.get();
    lumari_ = std::move(off);
  }
  if (config.vireo.enabled) {
    auto sim = std::make_unique<SimVireoAds>(config, engine.resources(), engine.main_queue(), engine.log(), script_);
    sim_vireo_ = sim.get();
    vireo_ = std::move(sim);
  } else {
    vireo_ = std::make_unique<OffVireoAds>(engine.main_queue());
  }
  engine_.add_overlay(pump_.get());
  if (sim_lumari_) {
    engine_.add_overlay(banner_.get());
    engine_.add_overlay(&sim_lumari_->video_screen());
    engine_.add_overlay(&sim_lumari_->interstitial_screen());
  }
  if (sim_vireo_) engine_.add_overlay(&sim_vireo_->screen());
  if (sim_game_services_) engine_.add_overlay(&sim_game_services_->screen());
  if (hosted_) engine_.add_overlay(&hosted_->screen());
}

SimulatedServices::~SimulatedServices() {
  engine_.remove_overlay(pump_.get());
  if (sim_lumari_) {
    engine_.remove_overlay(banner_.get());
    engine_.remove_overlay(&sim_lumari_->video_screen());
    engine_.remove_overlay(&sim_lumari_->interstitial_screen());
  }
  if (sim_vireo_) engine_.remove_overlay(&sim_vireo_->screen());
  if (sim_game_services_) engine_.remove_overlay(&sim_game_services_->screen());
  if (hosted_) engine_.remove_overlay(&hosted_->screen());
  // Threads stop before anything they post to can go.
  if (hosted_) hosted_->stop();
  if (sim_game_services_) sim_game_services_->thread().stop();
  if (off_game_services_) off_game_services_->thread().stop();
  if (sim_vireo_) sim_vireo_->thread().stop();
  if (sim_lumari_) sim_lumari_->thread().stop();
}

// Looks for an advert in a fixed order: rewarded video, interstitial, then the second network. The
// game-services screen is not an advert, so it is not found here and "ads close" leaves it alone.
AdScreen* SimulatedServices::shown_screen() const {
  if (sim_lumari_)
    for (AdScreen* s : {&sim_lumari_->video_screen(), &sim_lumari_->interstitial_screen()})
      if (s->showing()) return s;
  if (sim_vireo_ && sim_vireo_->screen().showing()) return &sim_vireo_->screen();
  return nullptr;
}

// Checks the screens in the same order as shown_screen(), so the name and the countdown in dump()
// belong to the same advert. Keep the two in step.
std::string SimulatedServices::advert_on_screen() const {
  if (sim_lumari_ && sim_lumari_->video_screen().showing()) return "lumari-video";
  if (sim_lumari_ && sim_lumari_->interstitial_screen().showing()) return "lumari-interstitial";
  if (sim_vireo_ && sim_vireo_->screen().showing()) return "vireo";
  return {};
}

std::string SimulatedServices::command(const std::vector<std::string>& w) {
  auto is = [&](std::size_t n, std::initializer_list<const char*> words) {
    if (w.size() != n) return false;
    std::size_t i = 0;
    for (const char* word : words)
      if (w[i++] != word) return false;
    return true;
  };
  if (w.size() == 3 && w[0] == "ads" && (w[2] == "ready" || w[2] == "none")) {
    // A network that is switched off has no fill to switch: the command is accepted and changes nothing.
    const bool ready = w[2] == "ready";
    if (w[1] == "lumari-video") {
      if (!sim_lumari_) return {};
      sim_lumari_->set_video_fill(ready);
      if (ready)
        sim_lumari_->video()->make_ready();
      else
        sim_lumari_->video()->drop();
      return {};
    }
    if (w[1] == "lumari-interstitial") {
      if (!sim_lumari_) return {};
      sim_lumari_->set_interstitial_fill(ready);
      if (auto ad = sim_lumari_->latest_interstitial()) {
        if (ready)
          ad->make_ready();
        else
          ad->drop();
      }
      return {};
    }
    if (w[1] == "vireo") {
      if (sim_vireo_) sim_vireo_->set_fill(ready);
      return {};
    }
    return "ads: unknown advert \"" + w[1] + "\" (lumari-video, lumari-interstitial, vireo)";
  }
  if (w.size() == 3 && w[0] == "ads" && w[1] == "outcome") {
    if (w[2] == "rewarded" || w[2] == "finished")
      script_.next = AdOutcome::watch;
    else if (w[2] == "closed-early" || w[2] == "skipped")
      script_.next = AdOutcome::close_early;
    else if (w[2] == "failed")
      script_.next = AdOutcome::fail;
    else
      return "ads outcome: expected rewarded, closed-early, finished, skipped or failed";
    return {};
  }
  if (is(2, {"ads", "close"})) {
    AdScreen* s = shown_screen();
    if (!s) return "ads close: no advert on screen";
    s->close(true);
    return {};
  }
  if (w.size() == 3 && w[0] == "services" && w[1] == "signed-in") {
    if (w[2] != "true" && w[2] != "false") return "services signed-in: expected true or false";
    // Switched off, the client never signs in: accepted, and nothing changes.
    if (sim_game_services_) sim_game_services_->set_signed_in(w[2] == "true");
    return {};
  }
  if (hosted_ && !w.empty() && w[0] == "services") return hosted_->command(w);
  return "unknown services command (ads lumari-video|lumari-interstitial|vireo ready|none, ads outcome ..., "
         "ads close, services signed-in true|false)";
}

ojson SimulatedServices::dump() const {
  ojson ads = ojson::object();
  ojson lumari;
  if (sim_lumari_) {
    const auto& video = sim_lumari_->video();
    lumari = {{"enabled", true},
              {"initialized", sim_lumari_->initialized()},
              {"video", {{"loaded", video->is_loaded()}, {"loading", video->loading()}}}};
    if (auto ad = sim_lumari_->latest_interstitial())
      lumari["interstitial"] = {{"loaded", ad->is_loaded()}, {"loading", ad->loading()}};
    else
      lumari["interstitial"] = nullptr;
    if (auto b = sim_lumari_->latest_banner())
      lumari["banner"] = {{"loaded", b->is_loaded()}, {"shown", b->shown()}};
    else
      lumari["banner"] = nullptr;
  } else {
    // Switched off: nothing ever loads; the ad objects handed out are still listed.
    lumari = {{"enabled", false}, {"initialized", false}, {"video", {{"loaded", false}, {"loading", false}}}};
    if (off_lumari_->latest_interstitial())
      lumari["interstitial"] = {{"loaded", false}, {"loading", false}};
    else
      lumari["interstitial"] = nullptr;
    if (auto b = off_lumari_->latest_banner())
      lumari["banner"] = {{"loaded", false}, {"shown", b->shown()}};
    else
      lumari["banner"] = nullptr;
  }
  ads["lumari"] = lumari;
  ads["vireo"] = {{"enabled", sim_vireo_ != nullptr},
                  {"initialized", sim_vireo_ && sim_vireo_->initialized()},
                  {"ready", vireo_->is_ready()},
                  {"rewarded_ready", vireo_->is_ready("rewardedVideo")}};
  const std::string shown = advert_on_screen();
  ads["on_screen"] = shown.empty() ? ojson(nullptr) : ojson(shown);
  if (AdScreen* s = shown_screen()) ads["countdown"] = s->countdown();
  ads["next_outcome"] = script_.next ? ojson(AdScript::name(*script_.next)) : ojson(nullptr);

  ojson services;
  if (hosted_) {
    services = hosted_->dump();
  } else if (SimGameServicesClient* gs = sim_game_services_) {
    const char* page = "none";
    if (gs->screen().page() == GameServicesScreen::Page::achievements) page = "achievements";
    if (gs->screen().page() == GameServicesScreen::Page::leaderboard) page = "leaderboard";
    services = {{"enabled", true},
                {"signed_in", gs->is_authenticated()},
                {"signing_in", gs->signing_in()},
                {"screen", page},
                {"achievements_reported", gs->achievements_reported()},
                {"achievements_unlocked", gs->unlocked()},
                {"scores_posted", gs->scores_posted()}};
  } else {
    // Switched off: never signed in, no screen; what the game reported is still listed.
    const OffGameServicesClient* off = off_game_services_;
    services = {{"enabled", false},
                {"signed_in", false},
                {"signing_in", false},
                {"screen", "none"},
                {"achievements_reported", off->achievements_reported()},
                {"achievements_unlocked", off->unlocked()},
                {"scores_posted", off->scores_posted()}};
  }
  return {{"ads", ads}, {"services", services}};
}

std::shared_ptr<SimulatedServices> make_simulated_services(Engine& engine) {
  // The configuration is read once, before construction, so which providers are simulated is
  // settled for the lifetime of the returned object.
  const ServicesConfig config = load_services_config(engine.resources().content_dir() / "config", engine.log());
  return std::make_shared<SimulatedServices>(engine, config);
}

std::shared_ptr<SimulatedServices> make_simulated_services(
    Engine& engine,
    const std::function<std::shared_ptr<HostedGameServicesClient>(const ServicesConfig&)>& make_game_services) {
  const ServicesConfig config = load_services_config(engine.resources().content_dir() / "config", engine.log());
  return std::make_shared<SimulatedServices>(engine, config, make_game_services(config));
}

}  // namespace eng
