#include "platform/backend/BrowserRunner.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/heap.h>
#if defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/threading.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "platform/backend/EventInput.h"
#include "platform/backend/FrameDriver.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Threads.h"
#include "platform/backend/ScriptExecutor.h"
#include "platform/render/PictureFetch.h"
#include "platform/render/Renderer.h"
#include "platform/store/SettingsJournal.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/NoticeLine.h"

// The JavaScript bodies below stay as written: the C++ formatter would break them.
// clang-format off
// The page's side (app/web/index.html and platform/store/BrowserStorage.js).
// Whether the page holds the game: before the first tap, on a phone held
// upright, with the tab hidden or the window unfocused.
EM_JS(int, kc_page_holds, (), { return (Module.kcHolds && Module.kcHolds()) ? 1 : 0; });
// Copies the data folder to the browser's storage (IndexedDB), soon.
EM_JS(void, kc_persist, (), { if (Module.kcPersist) Module.kcPersist(); });
// The first frame is on the canvas: the page takes its loading text away.
EM_JS(void, kc_first_frame, (), { if (Module.kcFirstFrame) Module.kcFirstFrame(); });
// Tells the page which loop its automation calls (kc_command) go to.
EM_JS(void, kc_page_loop, (void* loop), { Module.kcLoop = loop; });
// The game has ended (the exit dialog, or a content failure).
EM_JS(void, kc_game_ended, (int failed), { if (Module.kcEnded) Module.kcEnded(failed); });
// Whether the game's time runs (the scene plays: not paused, held by the page
// or behind an advert), and in which scene; the page keeps the screen on
// while a ride plays.
EM_JS(void, kc_page_state, (const char* scene, int running), {
  if (Module.kcState) Module.kcState(UTF8ToString(scene), running !== 0);
});
// A clip has started playing (the page buzzes the phone on a crash's sound;
// sounds follow the game's sound switch, so the buzz does too).
EM_JS(void, kc_page_sound, (const char* clip), { if (Module.kcSound) Module.kcSound(UTF8ToString(clip)); });
// The settings journal beside IndexedDB (BrowserStorage.js): whether this page
// keeps one, the byte length of the one found at load (-1: none) and a copy of
// it into `out`, a write of the whole text, and the damaged one kept aside.
EM_JS(int, kc_journal_enabled, (), { return (Module.kcJournalEnabled && Module.kcJournalEnabled()) ? 1 : 0; });
EM_JS(int, kc_journal_length, (), {
  Module.kcJournalFound = Module.kcJournalRead ? Module.kcJournalRead() : null;
  return Module.kcJournalFound === null ? -1 : lengthBytesUTF8(Module.kcJournalFound);
});
EM_JS(void, kc_journal_copy, (char* out, int size), {
  stringToUTF8(Module.kcJournalFound || "", out, size);
  Module.kcJournalFound = null;
});
EM_JS(int, kc_journal_write, (const char* text), {
  return (Module.kcJournalWrite && Module.kcJournalWrite(UTF8ToString(text))) ? 1 : 0;
});
EM_JS(void, kc_journal_set_aside, (), { if (Module.kcJournalSetAside) Module.kcJournalSetAside(); });
// clang-format on

namespace eng {
namespace {

// Runs on the page's main thread, where the file system and IndexedDB live.
void persist_on_main_thread() { kc_persist(); }

// The engine's audio device, telling the page of each clip that starts.
class PageAudio : public AudioDevice {
 public:
  explicit PageAudio(std::unique_ptr<AudioDevice> inner) : inner_(std::move(inner)) {}
  int open_channel() override { return inner_->open_channel(); }
  void close_channel(int channel) override { inner_->close_channel(channel); }
  void play(int channel, const AudioClip& clip, bool loop, float volume) override {
    inner_->play(channel, clip, loop, volume);
    if (clip) kc_page_sound(clip.name().c_str());
  }
  void stop(int channel) override { inner_->stop(channel); }
  void pause(int channel) override { inner_->pause(channel); }
  void resume(int channel) override { inner_->resume(channel); }
  void set_volume(int channel, float volume) override { inner_->set_volume(channel, volume); }
  void shutdown() override { inner_->shutdown(); }

 private:
  std::unique_ptr<AudioDevice> inner_;
};

constexpr int max_frames_per_turn = 4;
// A scripted run does this much work per browser frame before drawing.
constexpr double script_slice_seconds = 0.012;

// The settings file's own size limit holds for its journal too.
constexpr int max_journal_bytes = 1 << 20;

// Reads the page's journal (values written after the last save that reached
// IndexedDB) over what the store loaded.
void merge_journal(SettingsStore& store, Log& log) {
  const int length = kc_journal_length();
  if (length < 0) return;
  if (length > max_journal_bytes) {
    log.error("Settings journal is " + std::to_string(length) +
              " bytes, more than a settings file may hold; "
              "kept aside, the saved settings file is used without it.");
    kc_journal_set_aside();
    return;
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  kc_journal_copy(text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  if (SettingsJournal::merge(store, text, log).damaged) kc_journal_set_aside();
}

std::string base64(const std::string& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
  }
  return out;
}

}  // namespace

// The loop of one page (the engine, its canvas and the script being run).
class BrowserLoop {
 public:
  BrowserLoop(Engine& engine, SDL_Window* window, std::unique_ptr<PictureFetch> fetch, const BrowserOptions& opts)
      : engine_(engine),
        input_(engine, window, true),
        renderer_(engine, window),
        opts_(opts),
        driver_(engine, opts.before_frame),
        script_(engine, std::cout, [this](const std::string& name, int w, int h) { return screenshot(name, w, h); }) {
    renderer_.set_fetch(std::move(fetch));
    last_ = SDL_GetPerformanceCounter();
    store_ = dynamic_cast<SettingsStore*>(&engine_.settings());
    engine_.add_overlay(&notice_);
    if (store_ && kc_journal_enabled() != 0)
      journal_ = std::make_unique<SettingsJournal>(
          *store_, [](const std::string& text) { return kc_journal_write(text.c_str()) != 0; }, engine_.log());
  }

  // The phone's back key (the page's back gesture and back button).
  void back() {
    engine_.input().press_back();
    dirty_ = true;
  }
  ~BrowserLoop() { engine_.remove_overlay(&notice_); }
  BrowserLoop(const BrowserLoop&) = delete;
  BrowserLoop& operator=(const BrowserLoop&) = delete;

  // One automation command run at once, between frames (the page's tests use
  // it to read a dump or press a button); commands that run frames belong to
  // scripts. 0, or 1 after printing why the command was refused.
  int immediate(const std::string& line) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    if (!parse_script(line, cmds, err) || cmds.size() != 1) {
      std::cerr << "kovan-cycling: " << (err.empty() ? "one command expected" : err) << std::endl;
      return 1;
    }
    const ScriptCommand& c = cmds[0];
    if (c.verb == "wait" || c.verb == "frames" || c.verb == "until") {
      std::cerr << "kovan-cycling: " << c.verb << " runs frames: only a script may use it" << std::endl;
      return 1;
    }
    err = script_.run(c);
    keep_journal();
    if (err == "quit") {
      engine_.quit();
      return 0;
    }
    if (!err.empty()) std::cerr << "kovan-cycling: " << err << std::endl;
    return err.empty() ? 0 : 1;
  }

  // A line for the player over the game (the page's storage refusing saves).
  void notice(const std::string& text) {
    notice_.show(text);
    engine_.log().info("Notice shown: " + text);
    dirty_ = true;
  }

  // The page is going away (closed, reloaded, navigated, hidden): the journal
  // takes the last values at once, and the store saves them for IndexedDB.
  void leaving() {
    keep_journal();
    save_now();
  }

  bool ok() const { return renderer_.ok(); }
  // The frames drawn and presented to the canvas so far.
  std::uint64_t presents() const { return presents_; }
  SDL_Renderer* sdl() const { return renderer_.sdl(); }

  static void turn(void* self) { static_cast<BrowserLoop*>(self)->turn(); }

 private:
  void turn() {
    pump();
    if (ended_) return;
    // Without threads the settings are saved here, between frames.
    if constexpr (!threads_available)
      if (store_) store_->poll();
    const Uint64 now = SDL_GetPerformanceCounter();
    // The first frame runs and is drawn even while the page holds the game.
    const bool held = !opts_.scripted && ran_ && kc_page_holds() != 0;
    if (held != held_) {
      held_ = held;
      if (held) {
        // Held after play (not while waiting for the first tap): the game is
        // told the player left (the ride pauses), in one more frame, drawn,
        // so the page shows the pause panel while it waits.
        if (std::exchange(played_, false)) {
          engine_.input().press_leave();
          frame();
          dirty_ = true;
        }
        save_now();
      }
      last_ = now;  // no catching up on the time away
      accumulator_ = frame_time;
      dirty_ = true;
    }
    int frames = 0;
    const bool was_running = ran_;  // the first frame runs even while the page holds the game
    if (!held) frames = opts_.scripted && next_ <= opts_.script.size() ? script_slice() : paced_frames(now);
    if (frames > 0 && was_running && !opts_.scripted) played_ = true;
    // Before the browser's next task: a tab closed after this frame keeps its values.
    keep_journal();
    if (engine_.quit_requested()) {
      end();
      return;
    }
    if (frames > 0 || dirty_ || !drawn_) draw(now);
    report_state(!held && engine_.time().scale() > 0 && !engine_.game_time_held());
  }

  // Tells the page when the scene or whether the game's time runs changes.
  void report_state(bool running) {
    const Scene* scene = engine_.scene();
    static const std::string none;
    const std::string& name = scene ? scene->name() : none;
    if (reported_ && running == running_ && name == scene_name_) return;
    reported_ = true;
    running_ = running;
    scene_name_ = name;
    kc_page_state(name.c_str(), running ? 1 : 0);
  }

  // Fixed 1/60 s frames paced to the page's clock, as in the window.
  int paced_frames(Uint64 now) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    accumulator_ += std::min(static_cast<double>(now - last_) / freq, 0.25);
    last_ = now;
    int frames = 0;
    while (accumulator_ >= frame_time && frames < max_frames_per_turn && !engine_.quit_requested()) {
      frame();
      accumulator_ -= frame_time;
      ++frames;
    }
    if (frames == max_frames_per_turn) accumulator_ = std::min(accumulator_, frame_time);
    return frames;
  }

  void frame() {
    driver_.step();
    ran_ = true;
  }

  void draw(Uint64 now) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const std::uint64_t sig = renderer_.signature();
    if (drawn_ && !dirty_ && sig == last_signature_ && static_cast<double>(now - last_draw_) / freq < 2.0) return;
    renderer_.draw_frame();
    ++presents_;
    last_signature_ = sig;
    last_draw_ = now;
    dirty_ = false;
    if (!drawn_) {
      drawn_ = true;
      kc_first_frame();
    }
  }

  // Saves now and has the browser keep the folder (tab hidden, window left).
  void save_now() {
    engine_.settings().flush();
    kc_persist();
  }

  void keep_journal() {
    if (journal_) journal_->keep();
  }

  void end() {
    ended_ = true;
    report_state(false);
    save_now();
    emscripten_cancel_main_loop();
    if (!engine_.failure().empty()) std::cerr << "kovan-cycling: " << engine_.failure() << std::endl;
    kc_game_ended(engine_.failure().empty() ? 0 : 1);
  }

  // --- input -------------------------------------------------------------

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  void handle(const SDL_Event& e) {
    if (input_.handle(e)) return;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        dirty_ = true;
        // A hidden tab gets no animation frames, so the page's hold is not
        // seen; the game hears of the leaving when the tab comes back, before
        // its next frame.
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN && played_ && !held_) engine_.input().press_leave();
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        renderer_.on_device_reset();
        dirty_ = true;
        break;
      default: break;
    }
  }

  // --- the automation script ----------------------------------------------

  // Runs script commands and fixed frames for a slice of the page's time;
  // returns the frames run.
  int script_slice() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    int frames = 0;
    while (next_ <= opts_.script.size() && !engine_.quit_requested()) {
      if (frames > 0 && static_cast<double>(SDL_GetPerformanceCounter() - start) / freq > script_slice_seconds) break;
      std::string err;
      const ScriptExecutor::Step step = script_.next(err);
      if (step == ScriptExecutor::Step::failed) {
        fail_script(*waiting_, err);
        break;
      }
      if (step == ScriptExecutor::Step::frame) {
        frame();
        ++frames;
        continue;
      }
      if (next_ == opts_.script.size()) {
        ++next_;
        std::cout << "kovan-cycling: script done" << std::endl;
        break;
      }
      const ScriptCommand& c = opts_.script[next_++];
      waiting_ = &c;
      err = script_.run(c);
      if (err == "quit") {
        next_ = opts_.script.size();
        continue;
      }
      if (!err.empty()) fail_script(c, err);
    }
    return frames;
  }

  void fail_script(const ScriptCommand& c, const std::string& err) {
    std::cerr << "kovan-cycling: script line " << c.line << ": " << err << std::endl;
    std::cout << "kovan-cycling: script failed" << std::endl;
    script_.reset();
    next_ = opts_.script.size() + 1;
  }

  // The page has no files to write to: the picture is printed as a data URL.
  std::string screenshot(const std::string& name, int width, int height) {
    const std::string file = "/tmp/kovan-cycling-screenshot.png";
    if (!renderer_.save_png(file, width, height)) return "screenshot: the frame could not be read back";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    std::cout << "kovan-cycling: screenshot " << name << " data:image/png;base64," << base64(bytes) << std::endl;
    dirty_ = true;
    return {};
  }

  Engine& engine_;
  SettingsStore* store_ = nullptr;  // the engine's, when it is the desktop's store
  NoticeLine notice_;
  std::unique_ptr<SettingsJournal> journal_;  // none when the page keeps no saves
  EventInput input_;
  Renderer renderer_;
  BrowserOptions opts_;
  FrameDriver driver_;
  Uint64 last_ = 0, last_draw_ = 0;
  double accumulator_ = frame_time;  // the first frame is due at once
  std::uint64_t last_signature_ = 0, presents_ = 0;
  bool dirty_ = true, drawn_ = false, held_ = false, ended_ = false, ran_ = false;
  bool played_ = false;  // frames ran for the player since the page last held the game
  // What the page was last told (report_state).
  bool reported_ = false, running_ = false;
  std::string scene_name_;
  // Script state: the executor and the next command, the one it is running.
  ScriptExecutor script_;
  std::size_t next_ = 0;
  const ScriptCommand* waiting_ = nullptr;
};

const EngineParts& browser_parts() {
  static const EngineParts parts = [] {
    EngineParts p = platform_parts();
    // The desktop's settings store, in the folder the page keeps in IndexedDB;
    // each completed save has the page copy the folder there, on the main thread.
    // The page's journal, values written after the last copy, is read over it.
    p.make_settings = [](const std::filesystem::path& data_dir, Log& log) -> std::unique_ptr<Settings> {
      auto store = std::make_unique<SettingsStore>(data_dir, log);
#if defined(__EMSCRIPTEN_PTHREADS__)
      store->set_saved_hook(
          [] { emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, &persist_on_main_thread); });
#else
      store->set_saved_hook([] { persist_on_main_thread(); });  // saves happen on the main loop
#endif
      merge_journal(*store, log);
      return store;
    };
    return p;
  }();
  return parts;
}

int run_browser(Engine& engine, const BrowserOptions& options) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine.log().error(std::string("browser: cannot start SDL video: ") + SDL_GetError());
    return 1;
  }
  // Game controllers come through the page's Gamepad API; without it the
  // keyboard, mouse and touch still work.
  if (!EventInput::start_controllers())
    engine.log().info(std::string("browser: no game controllers: ") + SDL_GetError());
  // The page's stylesheet sizes the canvas to the browser window; a resizable
  // window follows it.
  const int w = 1280, h = 720;
  // The 2D picture needs no depth buffer: without one the page's WebGL canvas
  // has one full-size buffer less to clear every frame and to keep in memory.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  auto fetch = std::make_unique<PictureFetch>(Renderer::first_frame_pictures(engine, w, h));
  SDL_Window* window = SDL_CreateWindow("Kovan Cycling", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    engine.log().error(std::string("browser: cannot make the canvas's window: ") + SDL_GetError());
    return 1;
  }
  // The page hears of the sounds the game plays.
  engine.set_audio(std::make_unique<PageAudio>(engine.take_audio()));
  // Lives as long as the page.
  auto* loop = new BrowserLoop(engine, window, std::move(fetch), options);
  if (!loop->ok()) {
    engine.log().error("browser: no renderer for the canvas (WebGL)");
    delete loop;
    SDL_DestroyWindow(window);
    return 1;
  }
  SDL_RendererInfo info{};
  int out_w = 0, out_h = 0;
  SDL_GetRendererInfo(loop->sdl(), &info);
  SDL_GetRendererOutputSize(loop->sdl(), &out_w, &out_h);
  engine.log().info(std::string("browser: video ") + SDL_GetCurrentVideoDriver() + ", renderer " +
                    (info.name ? info.name : "?") + ", canvas " + std::to_string(out_w) + "x" + std::to_string(out_h));
  kc_page_loop(loop);
  // The page's animation frames drive the loop; this call does not return, and
  // the caller's frame (the engine with it) stays as it is.
  emscripten_set_main_loop_arg(&BrowserLoop::turn, loop, 0, 1);
  return 0;
}

}  // namespace eng

// The page's automation entry: Module.ccall('kc_command', 'number',
// ['number', 'string'], [Module.kcLoop, 'dump']).
extern "C" EMSCRIPTEN_KEEPALIVE int kc_command(void* loop, const char* line) {
  return loop ? static_cast<eng::BrowserLoop*>(loop)->immediate(line) : 1;
}

// The phone's back key, from the page (its history entry taken back).
extern "C" EMSCRIPTEN_KEEPALIVE int kc_back(void* loop) {
  if (!loop) return 1;
  static_cast<eng::BrowserLoop*>(loop)->back();
  return 0;
}

// The page shows the player a line over the game.
extern "C" EMSCRIPTEN_KEEPALIVE void kc_notice(void* loop, const char* text) {
  if (loop) static_cast<eng::BrowserLoop*>(loop)->notice(text);
}

// The page is being left or hidden (pagehide, visibilitychange).
extern "C" EMSCRIPTEN_KEEPALIVE void kc_page_leaving(void* loop) {
  if (loop) static_cast<eng::BrowserLoop*>(loop)->leaving();
}

// How far the WebAssembly memory's heap has reached, in bytes from the start of
// the memory: the allocator never gives memory back, so this is the peak of the
// page so far (the benchmark reads it after a long ride to size the memory).
extern "C" EMSCRIPTEN_KEEPALIVE double kc_memory_top() {
  return static_cast<double>(reinterpret_cast<std::uintptr_t>(sbrk(0)));
}

// The size of the WebAssembly memory, in bytes.
extern "C" EMSCRIPTEN_KEEPALIVE double kc_memory_size() { return static_cast<double>(emscripten_get_heap_size()); }

// The frames the loop has presented to the canvas (the benchmark's count).
extern "C" EMSCRIPTEN_KEEPALIVE double kc_presents(void* loop) {
  return loop ? static_cast<double>(static_cast<eng::BrowserLoop*>(loop)->presents()) : 0.0;
}
