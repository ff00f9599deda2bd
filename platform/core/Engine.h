// Engine: everything the game's classes reach (time, input, random, log, the
// settings store, resources, audio, the provider hand-off queue and overlays)
// and the frame loop, in one order:
//
//   1. events to input: provider events are handed to the main loop; presses go
//      to a modal overlay, else to the active button they land on, else count
//      as "Fire1" (the back key closes the topmost panel that has a cancel
//      button, else the scene reads it); queued automation clicks run;
//   2. physics ticks of 0.02 s of scaled time, as many as the accumulated time
//      allows (at most a third of a second a frame): physics hooks, the Box2D
//      step, then the contact hooks;
//   3. wake and creation steps of objects new this frame, then frame ticks;
//      a scene loaded at the end of the last frame has its wake and creation
//      steps before step 1, so its first input finds every component made;
//   4. timed routines whose wait has run out resume;
//   5. deferred destruction; a pending scene load replaces the scene (objects
//      marked to survive are kept). The first load asked for in a frame wins:
//      later loads, and presses that would follow one, do nothing (logged).
// While an overlay holds game time (a full-screen advert) only step 1 runs.
// Rendering (step 6) belongs to the backend that drives the loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Attachments.h"
#include "platform/core/ClickAction.h"
#include "platform/core/EngineParts.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/RideRecording.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace eng {

class AudioDevice;
class InputRouter;
class Overlay;
class Settings;

struct EngineConfig {
  std::filesystem::path content_dir;
  std::filesystem::path data_dir;
  std::uint64_t seed = 1;
  bool echo_log = false;
};

class Engine {
 public:
  // `parts` names what the engine is built from beyond core (the settings
  // store, the physics world, press routing, the platform's classes).
  Engine(const EngineConfig& config, const EngineParts& parts);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Registry& registry() { return registry_; }
  Log& log() { return log_; }
  Settings& settings() { return *settings_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Time& time() { return time_; }
  Resources& resources() { return resources_; }
  AudioDevice& audio() { return *audio_; }
  MainQueue& main_queue() { return main_queue_; }
  // The session so far, from the first scene on: its seed, starting settings
  // and every input (what --record writes, and what a score is sent with).
  RideRecording& recording() { return recording_; }
  const RideRecording& recording() const { return recording_; }
  // The slots of every live object's handle.
  ObjectTable& objects() { return objects_; }
  Scene* scene() { return scene_.get(); }
  // Counts the scenes loaded so far: it changes whenever scene() is a new one.
  std::uint64_t scene_serial() const { return scene_serial_; }
  const EngineConfig& config() const { return config_; }
  const EngineParts& parts() const { return parts_; }

  void set_audio(std::unique_ptr<AudioDevice> device);
  // What the parts above hang on the engine for the game to reach (the
  // providers' bundle is one), released after the scene when the engine goes.
  Attachments& attachments() { return attachments_; }
  void add_overlay(Overlay* overlay) { overlays_.push_back(overlay); }
  void remove_overlay(Overlay* overlay);
  const std::vector<Overlay*>& overlays() const { return overlays_; }

  // Loads the first scene now; returns an error message or an empty string.
  std::string start(const std::string& scene_name);
  // Loads a scene by name at the end of this frame; a later request in the
  // same frame is refused with a log line.
  void load_scene(const std::string& name);
  // Where presses go (the scene's buttons and the keyboard focus).
  const InputRouter* input_router() const { return router_.get(); }
  // The scene asked for in this frame, empty when none.
  const std::string& pending_scene() const { return pending_scene_; }
  // True while an overlay takes the screen away from the game.
  bool game_time_held() const;
  // Runs one frame of `dt` seconds of unscaled time (steps 1 to 5).
  void frame(double dt);

  // Calls a click action now; returns an error message or an empty string.
  std::string invoke(const ClickAction& action, GameObject* source);
  // Queues a click of the active button bound to `action` for the next frame.
  std::string queue_click(const std::string& action);

  void quit() { quit_ = true; }
  bool quit_requested() const { return quit_ || !failure_.empty(); }
  // A fatal content error: reported once, the loop ends, the exit code is non-zero.
  void fail(const std::string& message);
  const std::string& failure() const { return failure_; }

  // Plays and stops since the last call, for the dump ("stop:" before stops).
  void note_sound(const std::string& name) {
    if (keep_sounds_) sounds_.push_back(name);
  }
  // Whether plays and stops are noted (on at start). A window shows no dump:
  // it turns the notes off, so they never pile up over a long session.
  void keep_sound_notes(bool on) {
    keep_sounds_ = on;
    if (!on) sounds_ = {};
  }
  bool keeps_sound_notes() const { return keep_sounds_; }
  std::vector<std::string> take_sounds() { return std::exchange(sounds_, {}); }

 private:
  std::string load_into(Scene& scene, const std::string& name);
  void route_presses();
  void make_current(std::unique_ptr<Scene> scene);

  EngineConfig config_;
  EngineParts parts_;
  Registry registry_;
  Log log_;
  Input input_;
  Random random_;
  Time time_;
  Resources resources_;
  RideRecording recording_;
  MainQueue main_queue_;
  ObjectTable objects_;  // outlives the scenes below
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<InputRouter> router_;
  Attachments attachments_;
  std::vector<Overlay*> overlays_;
  std::vector<Overlay*> overlay_scratch_;
  std::unique_ptr<Scene> scene_;
  std::uint64_t scene_serial_ = 0;
  bool scene_fresh_ = false;  // loaded, its wake and creation steps not yet run
  std::string pending_scene_;
  std::vector<std::string> sounds_;
  bool keep_sounds_ = true;
  double accumulator_ = 0;
  bool quit_ = false;
  std::string failure_;
};

template <class T>
T* Scene::find_first() const {
  const ClassDef* def = engine_->registry().find(std::type_index(typeid(T)));
  return def ? static_cast<T*>(find_first(*def)) : nullptr;
}

template <class T>
T& GameObject::add() {
  const ClassDef& def = scene_->engine().registry().def<T>();
  return static_cast<T&>(add(def.create(), def));
}

}  // namespace eng
