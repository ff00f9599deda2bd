#include "fuzz/FuzzEntries.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include <SDL.h>

#include "app/GameClasses.h"
#include "platform/audio/MixerAudio.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/backend/HeadlessRunner.h"
#include "platform/headless/Recording.h"
#include "platform/headless/Script.h"
#include "platform/render/PictureFetch.h"
#include "platform/render/Renderer.h"
#include "platform/services/ServicesConfig.h"
#include "platform/store/SettingsStore.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process for the inputs that readers take as files; removed at exit.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/kc-fuzz-XXXXXX";
    if (::mkdtemp(pattern)) root_ = pattern;
    std::error_code ec;
    fs::create_directories(root_ / "config", ec);
    fs::create_directories(root_ / "data", ec);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path put(const std::string& name, std::string_view text) const {
    const fs::path p = root_ / name;
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    return p;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// One engine for every scene input: its settings store and writer thread are
// made once, not once an input.
eng::Engine& engine() {
  static std::unique_ptr<eng::Engine> e = [] {
    eng::EngineConfig config;
    config.content_dir = KC_SOURCE_CONTENT_DIR;
    config.data_dir = scratch().root() / "data";
    auto made = std::make_unique<eng::Engine>(config, eng::platform_parts());
    register_game_classes(made->registry());
    return made;
  }();
  return *e;
}

// A small ride of platform classes only: a solid obstacle to copy ("Cone"), a
// dynamic body on a floor, and a remover. Scripts and recordings run on it.
constexpr std::string_view run_scene = R"({"objects": [
  {"name": "Floor", "position": [0, -3], "components": [{"class": "BoxCollider", "size": [60, 1]}]},
  {"name": "Rider", "tag": "Player", "position": [-4, 0],
   "components": [{"class": "BoxCollider", "size": [1, 2]}, {"class": "RigidBody"}]},
  {"name": "Wall", "tag": "enemy_des", "position": [-26, 0], "components": [{"class": "BoxCollider", "size": [1, 40]}]}
 ],
 "templates": [
  {"name": "Cone", "tag": "dead", "position": [12, -2], "components": [{"class": "BoxCollider", "size": [1, 1]}]},
  {"name": "Ball", "position": [0, 4],
   "components": [{"class": "CircleCollider", "radius": 0.5}, {"class": "RigidBody"}]}
 ]})";

// The engine that scripts and recordings run in, on its own content folder.
// It keeps a scene alive between inputs, so it is not destroyed at exit (the
// engine's object handles would outlive the table they live in); it is made
// anew every few hundred inputs, so that the settings the inputs write do not
// pile up and slow every later dump.
eng::Engine& run_engine() {
  static int uses = 0;
  static eng::Engine* e = nullptr;
  if (e && ++uses % 500 == 0) {
    delete e;
    e = nullptr;
  }
  if (!e)
    e = [] {
      std::error_code ec;
      fs::create_directories(scratch().root() / "run" / "scenes", ec);
      fs::create_directories(scratch().root() / "run-data", ec);
      scratch().put("run/scenes/ride.json", run_scene);
      fs::remove_all(scratch().root() / "run-data", ec);
      fs::create_directories(scratch().root() / "run-data", ec);
      // The game's pictures, sounds and configuration, for fuzzed scenes that use them.
      for (const auto& entry : fs::directory_iterator(KC_SOURCE_CONTENT_DIR, ec))
        if (entry.path().filename() != "scenes" && !fs::exists(scratch().root() / "run" / entry.path().filename()))
          fs::create_symlink(entry.path(), scratch().root() / "run" / entry.path().filename(), ec);
      eng::EngineConfig config;
      config.content_dir = scratch().root() / "run";
      config.data_dir = scratch().root() / "run-data";
      auto* made = new eng::Engine(config, eng::platform_parts());
      register_game_classes(made->registry());
      return made;
    }();
  return *e;
}

// The small offscreen window fuzzed scenes are drawn on, made once.
SDL_Window* draw_window() {
  static SDL_Window* window = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return eng::Renderer::make_offscreen_window(320, 180);
  }();
  return window;
}

// Frames a fuzz input may run: enough for every command to act, few enough
// to keep thousands of inputs a second.
constexpr std::int64_t run_budget = 120;

// Runs what the parser accepted, as the game would; a command that fails is a
// message, a crash or a sanitizer report is the finding.
std::string run_commands(std::vector<eng::ScriptCommand> commands, const eng::Recording* replay) {
  // Screenshots write files where the input says: not here.
  std::erase_if(commands, [](const eng::ScriptCommand& c) { return c.verb == "screenshot"; });
  eng::Engine& e = run_engine();
  if (std::string err = e.start("ride"); !err.empty()) return "the fuzz ride does not load: " + err;
  e.time().set_scale(1);
  if (replay)
    for (const auto& [k, v] : replay->settings) e.settings().write(k, v);
  eng::HeadlessOptions options;
  options.script = std::move(commands);
  options.replay = replay;
  options.max_frames = run_budget;
  std::ostringstream out;
  eng::run_headless(e, options, out);
  e.log().take_new();
  return {};
}

}  // namespace

std::string scene_file(const std::uint8_t* data, std::size_t size) {
  eng::Engine& e = engine();
  const fs::path file = scratch().put("fuzz.json", text_of(data, size));
  std::string error;
  {
    eng::Scene scene(e, "fuzz");
    error = eng::load_scene_file(e, scene, file);
  }
  e.log().take_new();  // keep the capture from growing across inputs
  if (!error.empty() && error.find("fuzz.json") == std::string::npos)
    return "a refusal does not name its file: " + error;
  if (!error.empty()) return {};
  // What the loader takes, the game must run: a few frames of the scene.
  eng::Engine& run = run_engine();
  scratch().put("run/scenes/fuzzed.json", text_of(data, size));
  if (run.start("fuzzed").empty()) {
    run.time().set_scale(1);
    eng::HeadlessOptions options;
    options.seconds = 0.5;
    options.max_frames = 30;
    std::ostringstream out;
    eng::run_headless(run, options, out);
    // Sizes and periods cost their work when they are drawn.
    if (SDL_Window* window = draw_window()) {
      eng::Renderer renderer(run, window);
      if (renderer.ok()) renderer.draw_frame();
    }
  }
  run.log().take_new();
  return {};
}

std::string settings_file(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const auto values = eng::SettingsStore::parse(text_of(data, size), &why);
  if (!values) return why.empty() ? "a refusal gives no reason" : "";
  const std::string again = eng::SettingsStore::serialise(*values);
  const auto reread = eng::SettingsStore::parse(again, &why);
  if (!reread) return "a saved file does not read back: " + why;
  if (*reread != *values) return "a saved file reads back different values";
  for (const auto& [key, value] : *values)
    if (!eng::SettingsStore::valid_key(key)) return "a file gave the key \"" + key + "\" that writes refuse";
  return {};
}

std::string script(const std::uint8_t* data, std::size_t size) {
  std::vector<eng::ScriptCommand> commands;
  std::string error;
  if (eng::parse_script(std::string(text_of(data, size)), commands, error)) {
    int last = 0;
    for (const auto& c : commands) {
      if (c.verb.empty() || c.line <= last) return "commands out of line order";
      last = c.line;
    }
    return run_commands(std::move(commands), nullptr);
  }
  if (error.rfind("script line ", 0) != 0) return "a refusal does not name its line: " + error;
  return {};
}

std::string recording(const std::uint8_t* data, std::size_t size) {
  const fs::path file = scratch().put("fuzz.rec", text_of(data, size));
  eng::Recording r;
  std::string error;
  if (eng::Recording::load(file, r, error)) {
    std::int64_t last = 0;
    for (const auto& ev : r.events) {
      if (ev.frame < last) return "events out of frame order";
      if (ev.frame > r.end_frame) return "an event after the recording's end";
      last = ev.frame;
      // What a replay runs changes state through the game's inputs only.
      for (const char* verb : {"screenshot", "wait", "frames", "until", "dump", "quit"})
        if (ev.kind == "command" && ev.line.rfind(verb, 0) == 0) return "a recording runs \"" + ev.line + "\"";
    }
    // The game replays only recordings of its content's scenes.
    if (!r.check_scene(run_engine().resources().scene_names()).empty()) return {};
    return run_commands({}, &r);
  }
  if (error.empty()) return "a refusal gives no reason";
  return {};
}

std::string services_config(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = text_of(data, size);
  constexpr std::string_view separator = "\n%%\n";
  const std::size_t cut = text.find(separator);
  const std::string_view behaviour = text.substr(0, cut);
  const std::string_view ids = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + separator.size());
  scratch().put("config/services.json", behaviour);
  scratch().put("config/identifiers.json", ids);
  eng::Log log;
  const eng::ServicesConfig c = eng::load_services_config(scratch().root() / "config", log);
  if (c.lumari.enabled && !eng::is_lumari_unit_id(c.lumari.banner_unit)) return "a malformed unit switched on";
  if (c.vireo.enabled && !eng::is_vireo_game_id(c.vireo.game_id)) return "a malformed game id switched on";
  return {};
}

std::string svg_file(const std::uint8_t* data, std::size_t size) {
  // A content folder of its own: the fuzzed ride's links to the game's pictures and sounds.
  std::error_code ec;
  fs::create_directories(scratch().root() / "pictures-only" / "pictures", ec);
  eng::Resources resources(scratch().root() / "pictures-only");
  for (const char* name : {"fuzz.svg", "fuzz.png"}) {
    scratch().put(std::string("pictures-only/pictures/") + name, text_of(data, size));
    const eng::Picture p = resources.picture(name);
    if (!p) return "the picture file is not found";
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{300, 40}}) {
      std::string why;
      SDL_Surface* s = eng::PictureFetch::decode(p, w, h, &why);
      if (!s && why.empty()) return "a refused picture gives no reason";
      const bool sized = !s || !eng::PictureFetch::is_vector(p) || (s->w == w && s->h == h);
      SDL_FreeSurface(s);
      if (!sized) return "vector art rasterised at another size than asked";
    }
  }
  return {};
}

std::string wav_file(const std::uint8_t* data, std::size_t size) {
  static eng::Log log;
  static const std::unique_ptr<eng::MixerAudio> mixer = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return eng::MixerAudio::open(log);
  }();
  if (!mixer) return "the dummy sound device does not open";
  std::error_code ec;
  fs::create_directories(scratch().root() / "sounds-only" / "sounds", ec);
  scratch().put("sounds-only/sounds/fuzz.wav", text_of(data, size));
  {
    // A fresh folder's clip, so that each input is decoded anew.
    eng::Resources resources(scratch().root() / "sounds-only");
    const eng::AudioClip clip = resources.clip("fuzz.wav");
    if (!clip) return "the sound file is not found";
    const int channel = mixer->open_channel();
    mixer->play(channel, clip, false, 1.0f);
    mixer->stop(channel);
    mixer->close_channel(channel);
  }
  log.take_new();
  return {};
}

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"scene_file", scene_file}, {"settings_file", settings_file},     {"script", script},
      {"recording", recording},   {"services_config", services_config}, {"svg_file", svg_file},
      {"wav_file", wav_file}};
  return all;
}

}  // namespace fuzz
