// kovan-cycling: the command line, the choice of backend (a window, or
// headless for tests, tools and benchmarks) and the frame loop's start.
#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/ContentChecker.h"
#include "app/GameClasses.h"
#if defined(KC_LAZY_SDL)
#include "app/LazyLibraries.h"
#endif
#include "platform/audio/MixerAudio.h"
#include "platform/backend/HeadlessRunner.h"
#include "platform/backend/PlatformParts.h"
#include "platform/backend/WindowRunner.h"
#if defined(__EMSCRIPTEN__)
#include "platform/backend/BrowserRunner.h"
#endif
#include "platform/core/Engine.h"
#include "platform/headless/Recording.h"
#include "platform/services/sim/SimulatedServices.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"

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
  if (too_long)
    return "the script " + name + " is longer than " + std::to_string(eng::max_script_length) + " bytes";
  if (failed) return "cannot read the script " + name;
  return {};
}

// A folder of its own for a replay's saved state, removed when the replay ends:
// a replay starts from the settings it recorded, whatever the data folder
// holds, and never writes the player's progress.
class ReplayFolder {
 public:
  ReplayFolder() {
    std::string pattern = (fs::temp_directory_path() / "kovan-cycling-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ReplayFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  // Large buffers (decoded pictures, the surfaces textures are made from) are
  // mapped and given back when freed. glibc raises that threshold after the
  // first such buffer is freed, so later pictures came from the heap and their
  // memory stayed: some 10 MB of a whole session's peak.
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  CommandLine cl;
  if (std::string err = parse_command_line(argc, argv, cl); !err.empty()) {
    std::cerr << "kovan-cycling: " << err << "\nTry 'kovan-cycling --help'.\n";
    return 2;
  }
#if defined(__EMSCRIPTEN__)
  // A web page always draws; a script runs in the page (see BrowserRunner).
  cl.headless = false;
#endif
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

  if (cl.check_content) {
    const fs::path content = find_content(cl, argv[0]);
    const auto findings = check_content(content);
    for (const auto& f : findings) std::cerr << eng::printable(f, 2000) << "\n";
    if (findings.empty()) std::cout << "content " << content.string() << ": no findings\n";
    return findings.empty() ? 0 : 1;
  }

  eng::HeadlessOptions headless;
  headless.seconds = cl.seconds;
  if (!cl.script.empty()) {
    std::string text, err = read_script(cl.script, text);
    if (!err.empty()) {
      std::cerr << "kovan-cycling: " << err << "\n";
      return 2;
    }
    if (!eng::parse_script(text, headless.script, err)) {
      std::cerr << "kovan-cycling: " << err << "\n";
      return 2;
    }
  }

  eng::Recording replay;
  std::unique_ptr<ReplayFolder> replay_folder;
  if (!cl.replay.empty()) {
    std::string err;
    if (!eng::Recording::load(cl.replay, replay, err)) {
      std::cerr << "kovan-cycling: " << eng::printable(err, 1000) << "\n";
      return 2;
    }
    cl.seed = replay.seed;
    cl.scene = replay.scene;
    replay_folder = std::make_unique<ReplayFolder>();
    if (replay_folder->path().empty()) {
      std::cerr << "kovan-cycling: cannot make a folder for the replay in " << fs::temp_directory_path().string()
                << "\n";
      return 1;
    }
  }

#if defined(KC_LAZY_SDL)
  // A window, and a script that takes screenshots, draw with SDL: its
  // libraries are loaded before anything starts (a missing one stops the
  // program here, as it would at its start were they linked to it). A headless
  // run that draws nothing never loads them.
  bool draws = !cl.headless;
  for (const auto& c : headless.script) draws = draws || c.verb == "screenshot";
  if (std::string err; draws && !load_sdl_libraries(err)) {
    std::cerr << "kovan-cycling: " << err << "\n";
    return 1;
  }
#endif

  eng::EngineConfig config;
  config.content_dir = find_content(cl, argv[0]);
  config.data_dir = replay_folder        ? replay_folder->path()
                    : cl.data_dir.empty() ? eng::default_data_folder()
                                          : fs::path(cl.data_dir);
  config.seed = cl.seed;
  config.echo_log = cl.verbose || !cl.headless;
  if (cl.headless && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

  int code = 0;
  {
#if defined(__EMSCRIPTEN__)
    eng::Engine engine(config, eng::browser_parts());
#else
    eng::Engine engine(config, eng::platform_parts());
#endif
    register_game_classes(engine.registry());
    if (!cl.headless) {
      // A desktop window starts SDL's video itself, once the threads that
      // may overlap it are running (see run_window).
#if defined(__EMSCRIPTEN__)
      const Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS;
#else
      const Uint32 systems = SDL_INIT_AUDIO | SDL_INIT_EVENTS;
#endif
      if (SDL_Init(systems) != 0) {
        std::cerr << "kovan-cycling: cannot start SDL: " << SDL_GetError() << "\n";
        return 1;
      }
      if (auto mixer = eng::MixerAudio::open(engine.log())) engine.set_audio(std::move(mixer));
    }
    const std::string first = cl.scene.empty() ? "startup" : cl.scene;
    if (!cl.replay.empty()) {
      for (const auto& [k, v] : replay.settings) engine.settings().write(k, v);
      headless.replay = &replay;
    }
    eng::Recording record;
    if (!cl.record.empty()) {
      record.seed = cl.seed;
      record.scene = first;
      record.settings = engine.settings().snapshot();
      record.attach(engine);
      headless.record = &record;
    }
    eng::set_services(engine, eng::make_simulated_services(engine));
    if (std::string err = engine.start(first); !err.empty()) {
      std::cerr << "kovan-cycling: " << eng::printable(err, 2000) << "\n";
      return 1;
    }
    Autoplay bot;
    if (!cl.record.empty()) bot.record = &record;
#if defined(__EMSCRIPTEN__)
    // In a web page the browser drives the loop, scripts included; the call
    // returns only when the loop could not start.
    eng::BrowserOptions browser;
    browser.script = headless.script;
    browser.scripted = !cl.script.empty();
    if (cl.autoplay) browser.before_frame = [&bot](eng::Engine& e) { bot.before_frame(e); };
    code = eng::run_browser(engine, browser);
#else
    if (cl.headless) {
      if (cl.autoplay) headless.before_frame = [&bot](eng::Engine& e) { bot.before_frame(e); };
      code = eng::run_headless(engine, headless, std::cout);
    } else {
      std::size_t next_event = 0;
      eng::WindowOptions opts;
      opts.fullscreen = cl.fullscreen;
      opts.pause_on_leave = cl.replay.empty();
      opts.before_frame = [&](eng::Engine& e) {
        if (!cl.replay.empty()) eng::apply_recorded_events(e, replay, next_event);
        if (cl.autoplay) bot.before_frame(e);
      };
      code = eng::run_window(engine, opts);
    }
#endif
    if (!cl.record.empty()) {
      record.detach(engine);
      record.end_frame = engine.time().frame();
      std::string err;
      if (!record.save(cl.record, err)) {
        std::cerr << "kovan-cycling: " << err << "\n";
        code = code ? code : 1;
      }
    }
    // The last save: values that could not reach the disk are named, and the
    // exit status says so.
    if (std::string err = engine.settings().close(); !err.empty()) {
      std::cerr << "kovan-cycling: " << err << "\n";
      if (code == 0) code = exit_unsaved;
    }
  }
  SDL_Quit();
  return code;
}
