// kovan-cycling: the command line, the choice of backend (the table in
// Backend.h: a window, headless for tests, tools and benchmarks, or a web page)
// and the game's start and end around its frame loop.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/Backend.h"
#include "app/CommandLine.h"
#include "app/ContentChecker.h"
#include "app/GameClasses.h"
#include "app/LargeBuffers.h"
#include "app/OnlineServices.h"
#include "app/TempFolder.h"
#include "platform/audio/MixerAudio.h"
#include "platform/backend/HeadlessRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/InputLimits.h"
#include "platform/headless/Recording.h"
#include "platform/services/sim/SimulatedServices.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "run/PowerUp.h"

namespace fs = std::filesystem;

namespace {

// The exit status of a session whose progress could not be saved.
constexpr int exit_unsaved = 3;

// The content folder: --content-dir, else next to an installed binary, else
// the source tree the binary was built from.
fs::path find_content(const CommandLine& cl, const char* argv0) {
  if (!cl.content_dir.empty()) return cl.content_dir;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  const fs::path installed = exe.parent_path().parent_path() / "share" / "kovan-cycling" / "content";
  if (fs::is_directory(installed / "scenes", ec)) return installed;
  if (fs::is_directory(fs::path(KC_SOURCE_CONTENT_DIR) / "scenes", ec)) return KC_SOURCE_CONTENT_DIR;
  return KC_INSTALL_CONTENT_DIR;
}

// Reads a script file (or standard input for "-"), at most max_script_length
// bytes; an error message, or empty.
std::string read_script(const std::string& path, std::string& text) {
  const std::string name = path == "-" ? std::string("standard input") : "\"" + eng::printable(path) + "\"";
  std::FILE* f = stdin;
  if (path != "-") {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "cannot read the script " + name + ": it is a folder";
    f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot read the script " + name + ": " + std::strerror(errno);
  }
  text.clear();
  char buf[65536];
  std::size_t n = 0;
  bool too_long = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (text.size() + n > eng::max_script_length) {
      too_long = true;
      break;
    }
    text.append(buf, n);
  }
  const bool failed = std::ferror(f) != 0;
  if (f != stdin) std::fclose(f);
  if (too_long) return "the script " + name + " is longer than " + std::to_string(eng::max_script_length) + " bytes";
  if (failed) return "cannot read the script " + name;
  return {};
}

// --check-content: the findings on standard error; 0 when there are none.
int check_content_folder(const fs::path& content) {
  const auto findings = check_content(content);
  for (const auto& f : findings) std::cerr << eng::printable(f, 2000) << "\n";
  if (findings.empty()) std::cout << "content " << content.string() << ": no findings\n";
  return findings.empty() ? 0 : 1;
}

// Reads and parses --script into the automation; 0, or the exit code after
// its message.
int load_script(const std::string& path, eng::HeadlessOptions& automation) {
  if (path.empty()) return 0;
  std::string text, err = read_script(path, text);
  if (err.empty() && eng::parse_script(text, automation.script, err)) return 0;
  std::cerr << "kovan-cycling: " << err << "\n";
  return 2;
}

// Loads --replay, which must open a scene of the content: its seed and first
// scene replace the command line's, and its saved state gets a folder of its
// own, removed when the replay ends (a replay starts from the settings it
// recorded, whatever the data folder holds, and never writes the player's
// progress). 0, or the exit code after its message.
int load_replay(CommandLine& cl, const fs::path& content, eng::Recording& replay, std::unique_ptr<TempFolder>& folder) {
  if (cl.replay.empty()) return 0;
  std::string err;
  if (!eng::Recording::load(cl.replay, replay, err)) {
    std::cerr << "kovan-cycling: " << eng::printable(err, 1000) << "\n";
    return 2;
  }
  if (err = replay.check_scene(eng::Resources(content).scene_names()); !err.empty()) {
    std::cerr << "kovan-cycling: " << eng::printable(cl.replay, 300) << ": " << eng::printable(err, 1000) << "\n";
    return 2;
  }
  cl.seed = replay.seed;
  cl.scene = replay.scene;
  folder = std::make_unique<TempFolder>("kovan-cycling-replay-");
  if (folder->path().empty()) {
    std::cerr << "kovan-cycling: no folder for the replay: " << folder->error() << "\n";
    return 1;
  }
  return 0;
}

// Starts the SDL systems the backend asks for, and the sound with them.
bool start_sdl(const Backend& backend, eng::Engine& engine) {
  if (backend.sdl_systems == 0) return true;
  if (SDL_Init(backend.sdl_systems) != 0) {
    std::cerr << "kovan-cycling: cannot start SDL: " << SDL_GetError() << "\n";
    return false;
  }
  if (auto mixer = eng::MixerAudio::open(engine.log())) engine.set_audio(std::move(mixer));
  return true;
}

// Saves --record, the engine's recording of the session, once the game has
// stopped; false after its message.
bool save_recording(const std::string& path, eng::Engine& engine) {
  const eng::Recording record = eng::Recording::of(engine);
  std::string err;
  if (record.save(path, err)) return true;
  std::cerr << "kovan-cycling: " << err << "\n";
  return false;
}

// Makes the engine, starts the first scene and hands it to the backend; the
// exit code. The last save names the values that could not reach the disk,
// and the exit status says so.
int run_game(const Backend& backend, const CommandLine& cl, eng::HeadlessOptions& automation,
             const eng::EngineConfig& config) {
  eng::Engine engine(config, backend.parts());
  register_game_classes(engine.registry());
  if (!start_sdl(backend, engine)) return 1;
  const std::string first = cl.scene.empty() ? "startup" : cl.scene;
  if (automation.replay)
    for (const auto& [k, v] : automation.replay->settings) engine.settings().write(k, v);
  // Offline (no --services) the game-services client is the simulated one.
  // So it is in a second copy of the game: the online client keeps its
  // account and its queue of posts in the data folder, which the first copy
  // holds.
  const bool online = !cl.services.empty() && engine.settings().holds_folder();
  if (!cl.services.empty() && !online)
    engine.log().info("Another copy of the game holds the data folder; this copy does not go online.");
  if (online)
    eng::set_services(engine, make_online_services(engine, cl.services, cl.link));
  else
    eng::set_services(engine, eng::make_simulated_services(engine));
  if (std::string err = engine.start(first); !err.empty()) {
    std::cerr << "kovan-cycling: " << eng::printable(err, 2000) << "\n";
    return 1;
  }
  Autoplay bot;
  if (cl.autoplay) automation.before_frame = [&bot](eng::Engine& e) { bot.before_frame(e); };
  int code = backend.run(engine, {cl, automation});
  if (!cl.record.empty() && !save_recording(cl.record, engine)) code = code ? code : 1;
  if (std::string err = engine.settings().close(); !err.empty()) {
    std::cerr << "kovan-cycling: " << err << "\n";
    if (code == 0) code = exit_unsaved;
  }
  return code;
}

// The program; main() below only stands guard over it.
int run_program(int argc, char** argv) {
  give_large_buffers_back();
  CommandLine cl;
  if (std::string err = parse_command_line(argc, argv, cl); !err.empty()) {
    std::cerr << "kovan-cycling: " << err << "\nTry 'kovan-cycling --help'.\n";
    return 2;
  }
  // Played by hand, each launch rides a street of its own.
  choose_seed(cl);
  if (cl.help) {
    std::cout << command_line_help();
    return 0;
  }
  if (cl.version) {
    std::cout << "kovan-cycling " << KC_VERSION << "\n";
    return 0;
  }
  if (cl.list_power_ups) {
    for (const PowerUp& p : power_ups) std::cout << p.template_name << "\n";
    return 0;
  }
  if (cl.check_content) return check_content_folder(find_content(cl, argv[0]));

  eng::HeadlessOptions automation;
  automation.seconds = cl.seconds;
  eng::Recording replay;
  std::unique_ptr<TempFolder> replay_folder;
  if (int code = load_script(cl.script, automation)) return code;
  if (int code = load_replay(cl, find_content(cl, argv[0]), replay, replay_folder)) return code;
  if (replay_folder) automation.replay = &replay;

  const Backend& backend = choose_backend(cl);
  if (std::string err; !backend.prepare({cl, automation}, err)) {
    std::cerr << "kovan-cycling: " << err << "\n";
    return 1;
  }
  const fs::path data_dir = replay_folder         ? replay_folder->path()
                            : cl.data_dir.empty() ? eng::default_data_folder()
                                                  : fs::path(cl.data_dir);
  const eng::EngineConfig config{.content_dir = find_content(cl, argv[0]),
                                 .data_dir = data_dir,
                                 .seed = cl.seed,
                                 .echo_log = cl.verbose || backend.echoes_log};
  const int code = run_game(backend, cl, automation, config);
  SDL_Quit();
  return code;
}

}  // namespace

// No exception leaves the program: one that escaped is one line and exit 1.
int main(int argc, char** argv) {
  try {
    return run_program(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "kovan-cycling: stopped by an unexpected error: " << eng::printable(e.what(), 1000) << "\n";
  } catch (...) {
    std::cerr << "kovan-cycling: stopped by an unexpected error\n";
  }
  return 1;
}
