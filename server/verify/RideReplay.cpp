#include "server/verify/RideReplay.h"

#include <time.h>

#include <charconv>
#include <memory>

#include "app/GameClasses.h"
#include "platform/backend/FrameDriver.h"
#include "platform/backend/HeadlessRunner.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/core/InputLimits.h"
#include "platform/core/Settings.h"
#include "platform/headless/Recording.h"
#include "platform/headless/Script.h"
#include "platform/services/sim/SimulatedServices.h"
#include "server/verify/ReplayServicesClient.h"
#include "server/verify/ScratchFolder.h"

namespace kcs {

namespace {

// How often (in frames) a replay looks at the CPU time it has used.
constexpr std::int64_t budget_check_frames = 64;

// Commands that only automation makes and that change what a ride meets:
// copies of scene objects, and the simulated ad networks' fills and outcomes
// (a video to continue with). A player's ride holds presses, keys, clicks of
// shown buttons, settings and the game-services client's own commands (which
// change nothing in a ride).
bool automation_only(const std::string& verb) { return verb == "spawn" || verb == "ads"; }

// The one command of a recorded command line (the recording's checks made sure there is one).
eng::ScriptCommand command_of(const std::string& line) {
  std::vector<eng::ScriptCommand> cmds;
  std::string err;
  eng::parse_script(line, cmds, err);
  return cmds.empty() ? eng::ScriptCommand{} : cmds.front();
}

// Reads the recording into `rec` and `out`; false (with out's status) when it may not be played.
bool read_into(const std::string& text, const std::filesystem::path& content, const ReplayLimits& limits,
               eng::Recording& rec, ReplayResult& out) {
  const auto refuse = [&out](ReplayStatus status, std::string detail) {
    out.status = status;
    out.detail = std::move(detail);
    return false;
  };
  std::string err;
  if (!eng::Recording::parse(text, "recording", rec, err)) {
    const bool version = err.find("format version") != std::string::npos;
    return refuse(version ? ReplayStatus::other_version : ReplayStatus::unreadable, err);
  }
  out.game_version = rec.game_version;
  out.frames = rec.end_frame;
  out.settings = rec.settings;
  if (err = rec.check_scene(eng::Resources(content).scene_names()); !err.empty())
    return refuse(ReplayStatus::unreadable, err);
  if (out.game_version != RideReplay::game_version())
    return refuse(ReplayStatus::other_version, "recorded by game version \"" + eng::printable(out.game_version, 40) +
                                                   "\", this is " + RideReplay::game_version());
  if (rec.end_frame > limits.max_frames)
    return refuse(ReplayStatus::too_long,
                  std::to_string(rec.end_frame) + " frames, at most " + std::to_string(limits.max_frames) + " allowed");
  for (const eng::RecordedEvent& e : rec.events) {
    if (e.kind != "command") continue;
    const eng::ScriptCommand c = command_of(e.line);
    if (automation_only(c.verb))
      return refuse(ReplayStatus::not_a_ride, "a \"" + c.verb + "\" command at frame " + std::to_string(e.frame));
    std::int32_t value = 0;
    if (c.verb == "set" && c.args.size() == 2) {
      const std::string& v = c.args[1];
      std::from_chars(v.data(), v.data() + v.size(), value);  // checked as a 32-bit number when read
      out.sets.emplace_back(c.args[0], value);
    }
  }
  out.status = ReplayStatus::readable;
  return true;
}

// Notes the scores the game reported in each frame, and stops the replay at
// its CPU budget.
class Watch {
 public:
  Watch(const ReplayServicesClient& client, ReplayResult& out, double budget)
      : client_(client), out_(out), start_(RideReplay::thread_cpu_seconds()), budget_(budget) {}

  // After each frame.
  void frame_done(eng::Engine& engine) {
    const std::int64_t frame = engine.time().frame();
    out_.frames_run = frame;
    for (; seen_ < client_.reports().size(); ++seen_) {
      const auto& r = client_.reports()[seen_];
      out_.reports.push_back({r.leaderboard, r.score, r.frame});
    }
    if (frame % budget_check_frames == 0 && spent() > budget_) {
      out_.status = ReplayStatus::over_budget;
      engine.quit();
    }
  }
  double spent() const { return RideReplay::thread_cpu_seconds() - start_; }

 private:
  const ReplayServicesClient& client_;
  ReplayResult& out_;
  std::size_t seen_ = 0;
  double start_, budget_;
};

}  // namespace

std::string RideReplay::game_version() { return KC_VERSION; }

double RideReplay::thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

ReplayResult RideReplay::read(const std::string& recording, const ReplayLimits& limits) const {
  ReplayResult out;
  eng::Recording rec;
  read_into(recording, content_, limits, rec, out);
  return out;
}

ReplayResult RideReplay::play(const std::string& recording, const ReplayLimits& limits) const {
  ReplayResult out;
  eng::Recording rec;
  if (!read_into(recording, content_, limits, rec, out)) return out;
  out.status = ReplayStatus::not_started;
  ScratchFolder folder("kovan-services-replay-");
  if (folder.path().empty()) return out.detail = folder.error(), out;
  out.status = ReplayStatus::failed;
  const eng::EngineConfig config{.content_dir = content_, .data_dir = folder.path(), .seed = rec.seed};
  eng::Engine engine(config, eng::replay_parts());
  // Nothing reads the sounds a replay plays: they are not noted.
  engine.keep_sound_notes(false);
  register_game_classes(engine.registry());
  for (const auto& [k, v] : rec.settings) engine.settings().write(k, v);
  // The game's own providers, the game-services client aside: this one notes
  // the scores the game reports.
  std::shared_ptr<ReplayServicesClient> client;
  const auto services = eng::make_simulated_services(engine, [&](const eng::ServicesConfig& c) {
    client = std::make_shared<ReplayServicesClient>(engine, c.game_services.leaderboard_title);
    return client;
  });
  Watch watch(*client, out, limits.cpu_seconds);
  eng::set_services(engine, services);
  if (std::string err = engine.start(rec.scene); !err.empty()) return out.detail = eng::printable(err, 300), out;
  out.status = ReplayStatus::replayed;
  eng::FrameDriver driver(engine);
  std::size_t next = 0;
  while (engine.time().frame() < rec.end_frame && !engine.quit_requested()) {
    eng::apply_recorded_events(engine, rec, next);
    driver.step();
    watch.frame_done(engine);
  }
  out.cpu_seconds = watch.spent();
  if (!engine.failure().empty()) {
    out.status = ReplayStatus::failed;
    out.detail = eng::printable(engine.failure(), 300);
  }
  return out;
}

}  // namespace kcs
