#include "platform/core/Engine.h"

#include <algorithm>
#include <utility>

#include "platform/core/AudioDevice.h"
#include "platform/core/InputLimits.h"
#include "platform/core/InputRouter.h"
#include "platform/core/Overlay.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/ScenePhysics.h"
#include "platform/core/Settings.h"

namespace eng {
namespace {

// The copies of each template a scene starts with memory for.
constexpr std::size_t spawn_stock = 4;

}  // namespace

Engine::Engine(const EngineConfig& config, const EngineParts& parts)
    : config_(config), parts_(parts), random_(config.seed), resources_(config.content_dir) {
  log_.set_echo(config.echo_log);
  parts_.register_classes(registry_);
  settings_ = parts_.make_settings(config.data_dir, log_);
  audio_ = std::make_unique<SilentAudio>();
  router_ = parts_.make_input_router();
  // Every press is noted for the session's recording as it is queued. The
  // keys and controller buttons are kept as the automation lines that make them.
  input_.observer = [this](Input::Press p, Vec2 point) { recording_.note_press(time_.frame(), p, point); };
  input_.command_observer = [this](Input::Command c) { recording_.note_command(time_.frame(), Input::script_line(c)); };
}

Engine::~Engine() {
  // Provider events are dropped before the scene and the providers go.
  main_queue_.close();
  scene_.reset();
  attachments_.clear();
  if (audio_) audio_->shutdown();
  settings_.reset();  // saves
}

void Engine::set_audio(std::unique_ptr<AudioDevice> device) {
  audio_ = std::move(device);
  for (const AudioClip& clip : resources_.loaded_clips()) audio_->prepare(clip);
}

std::unique_ptr<AudioDevice> Engine::take_audio() { return std::exchange(audio_, std::make_unique<SilentAudio>()); }

void Engine::remove_overlay(Overlay* overlay) {
  overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), overlay), overlays_.end());
}

void Engine::fail(const std::string& message) {
  if (!failure_.empty()) return;
  failure_ = message;
  log_.error(message);
}

std::string Engine::load_into(Scene& scene, const std::string& name) {
  if (!Resources::is_scene_name(name))
    return "scene \"" + printable(name) + "\": not a scene name (a scene is a file of " +
           (resources_.content_dir() / "scenes").string() + ", named without its folder)";
  return load_scene_file(*this, scene, resources_.scene_file(name));
}

std::string Engine::start(const std::string& scene_name) {
  auto scene = std::make_unique<Scene>(*this, scene_name);
  if (auto err = load_into(*scene, scene_name); !err.empty()) {
    fail(err);
    return err;
  }
  recording_.begin(config_.seed, scene_name, settings_->snapshot(), time_.frame());
  make_current(std::move(scene));
  return {};
}

void Engine::make_current(std::unique_ptr<Scene> scene) {
  scene_ = std::move(scene);
  ++scene_serial_;
  scene_fresh_ = true;
  // What the scene's first sounds and spawns need is made now, not in a frame of the ride.
  for (const AudioClip& clip : resources_.loaded_clips()) audio_->prepare(clip);
  RecycledBlocks::stock();
  if (scene_) scene_->stock_for_copies(spawn_stock);
}

void Engine::load_scene(const std::string& name) {
  if (!pending_scene_.empty()) {
    log_.info("Scene \"" + name + "\" not loaded: \"" + pending_scene_ + "\" is already loading");
    return;
  }
  pending_scene_ = name;
}

bool Engine::game_time_held() const {
  for (const Overlay* o : overlays_)
    if (o->holds_game_time()) return true;
  return false;
}

std::string Engine::invoke(const ClickAction& action, GameObject* source) {
  const ClassDef* def = registry_.find(action.class_name);
  if (!def) return "no class \"" + action.class_name + "\"";
  const OpDef* op = def->op(action.operation);
  if (!op) return "class \"" + action.class_name + "\" has no operation \"" + action.operation + "\"";
  if ((op->arg == OpDef::Arg::none) == action.has_argument)
    return action.has_argument ? "\"" + action.text + "\" takes no argument"
                               : "\"" + action.text + "\" needs an argument";
  std::int32_t n = 0;
  if (op->arg == OpDef::Arg::integer && !parse_int32(action.argument, n))
    return "\"" + action.text + "\": the argument is not a whole number";
  Component* target = nullptr;
  if (GameObject* t = action.target.get()) target = t->get(*def);
  if (!target && source) target = source->get(*def);
  if (!target && scene_) target = scene_->find_first(*def);
  if (!target) return "no active " + action.class_name + " in the scene";
  op->call(*target, action.argument);
  return {};
}

std::string Engine::queue_click(const std::string& action) { return router_->queue_click(*this, action); }

void Engine::route_presses() {
  Overlay* modal = nullptr;
  for (Overlay* o : overlays_)
    if (o->modal() && (!modal || o->z() >= modal->z())) modal = o;
  if (modal) {
    for (Vec2 p : input_.pointer_presses()) modal->press(p);
    // A screen with controls of its own takes the keys it knows; otherwise its
    // one control (close) is what Enter presses, as the back key does (Space or
    // A held out of habit from the ride must not cut a rewarded video short).
    bool close = input_.back_down();
    for (Input::Command c : input_.commands())
      if (!modal->command(c)) close |= c == Input::Command::accept;
    if (close) modal->back();
    input_.swallow();
    router_->drop_queued();
    return;
  }
  router_->route(*this);
}

void Engine::frame(double dt) {
  time_.begin_frame(dt);
  if (!scene_) return;

  // A scene loaded at the end of the last frame is made before its first input.
  if (scene_fresh_) {
    scene_fresh_ = false;
    scene_->wake_and_create();
  }

  // 1. Events: provider events first, then presses.
  input_.begin_frame();
  main_queue_.drain();
  // An overlay may add or remove overlays while it ticks: tick a copy.
  overlay_scratch_.assign(overlays_.begin(), overlays_.end());
  for (Overlay* o : overlay_scratch_) o->tick(time_.unscaled_delta());
  route_presses();
  // A full-screen advert took the screen: the game waits for it, as when the
  // window loses focus (the advert's own time is unscaled and runs on).
  if (game_time_held()) return;

  // 2. Physics at a fixed step of scaled time, with a catch-up limit.
  accumulator_ = std::min(accumulator_ + time_.delta(), 1.0 / 3.0);
  while (accumulator_ + 1e-9 >= Time::fixed_delta) {
    accumulator_ -= Time::fixed_delta;
    scene_->physics_tick();
    scene_->physics().step(Time::fixed_delta);
    scene_->physics().dispatch_contacts();
  }

  // 3. Creation steps for new objects, then frame ticks.
  scene_->wake_and_create();
  scene_->frame_tick();

  // 4. Timed routines.
  time_.advance();
  scene_->resume_routines();

  // 5. Deferred destruction, then a pending scene load.
  scene_->flush_destroyed();
  if (!pending_scene_.empty()) {
    const std::string name = std::exchange(pending_scene_, {});
    auto next = std::make_unique<Scene>(*this, name);
    scene_->hand_over_persistent(*next);
    if (auto err = load_into(*next, name); !err.empty()) {
      fail(err);
      return;
    }
    make_current(std::move(next));
    // What only the old scene drew or played is decoded again if it returns.
    resources_.release_unused();
  }
}

}  // namespace eng
