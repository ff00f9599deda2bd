/*
 * Loads the scenes of a content folder one after another in a real engine and compares what was
 * loaded with what the game's classes need. check_content drives it: it starts a scene, has
 * Checker examine the live objects, and moves on to the next. When the scenes are done, the
 * pictures and clips that the engine holds by then are decoded, and the fonts are opened from
 * their folder. Findings gather in one list and do not stop the run, so a single pass reports many
 * problems.
 */
#include "app/ContentChecker.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string_view>
#include <map>
#include <set>

#include "app/GameClasses.h"
#include "app/TempFolder.h"
#include "frontend/ShopTags.h"
#include "platform/audio/MixerAudio.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/PictureFetch.h"
#include "platform/render/Sprite.h"
#include "run/PowerUp.h"
#include "run/Tags.h"
#include "saved/SavedKeys.h"
#include "sound/SoundNames.h"

namespace fs = std::filesystem;

namespace {

// The sounds that each class of the game plays or stops by name.
const std::map<std::string, std::vector<std::string>> sounds_by_class = {
    {"Coin_Genrator", {sounds::coin, sounds::diamond, sounds::crash, sounds::failed, sounds::button, sounds::theme}},
    {"Continuefromhereprogressbar", {sounds::failed}},
    {"Hanuman_jump", {sounds::jump}},
    {"hanumn_run", {sounds::button}},
    {"Enemy", {sounds::button}},
    {"major_distance", {sounds::button}},
    {"select_lvl", {sounds::button}},
    {"enableDisable", {sounds::button, sounds::theme}},
};

// The rider's run state looks for the rider, coins, every pickup and the obstacles.
std::vector<std::string_view> rider_tags() {
  // The pickups' tags come from the power-up table, so a new entry there is expected in the scenes
  // without a change here.
  std::vector<std::string_view> t = {tags::player, tags::coin};
  for (const PowerUp& p : power_ups) t.push_back(p.tag);
  t.insert(t.end(), {tags::obstacle, tags::rider_feet, tags::remover});
  return t;
}

// Tags the code of a class looks for in its scene.
const std::map<std::string, std::vector<std::string_view>> tags_by_class = {
    {"Coin_Genrator", rider_tags()},
    {"upgradeController", {tags::upgrade_menu}},
};

// The tags the scene may put at place `i` of the spawner's power-ups: the
// entry's own, or for a coin multiplier either multiplier's.
std::vector<std::string> tags_for_place(std::size_t i) {
  // Comparing addresses picks out the entry at place i itself. If places 3 and 4 were the
  // multipliers, both would accept either tag; check_power_ups then makes sure that the two
  // differ.
  std::vector<std::string> accepted;
  for (const PowerUp& p : power_ups)
    if (&p == &power_ups[i] || (p.coin_multiplier && power_ups[i].coin_multiplier)) accepted.emplace_back(p.tag);
  return accepted;
}

// Repeating layers and the wrap limit each jumps back at.
const std::map<std::string, float> wrap_limits = {
    {"forGroundMove", 25.9f}, {"move", 25.83f}, {"BillBoardMove", 12.9f}, {"regenratelayer", 27.5f}};

// `content` is the root of the content folder, from which check_fonts finds its files. `findings`
// grows in the order of the checks and is shared by the scenes and the file checks.
struct Checker {
  fs::path content;
  std::vector<std::string> findings;

  void add(const std::string& file, const std::string& what) { findings.push_back(file + ": " + what); }

  static std::set<std::string> tags_in(eng::Scene& s) {
    std::set<std::string> t;
    for (const auto& o : s.objects()) t.insert(o->tag());
    return t;
  }

  // Returns the first match in object order, or null when the scene has none. A second Enemy or
  // upgradeController in the same scene is therefore not examined.
  static const eng::Component* first_of(eng::Scene& s, const std::string& cls) {
    for (const auto& o : s.objects())
      for (const auto& c : o->components())
        if (c->class_def().name == cls) return c.get();
    return nullptr;
  }

  // Reads engine.scene(), so the scene must have been started successfully just before. The class
  // names go into a set, so a class used by many objects is reported once for each thing it lacks.
  void check_scene(eng::Engine& engine, const std::string& name, const std::string& file) {
    eng::Scene& s = *engine.scene();
    std::set<std::string> classes;
    for (const auto& o : s.objects())
      for (const auto& c : o->components()) classes.insert(c->class_def().name);

    // Sounds the scene's code plays, against the first registry of the scene.
    std::set<std::string> names;
    // The names are gathered in a pass of their own, because the registry may come after the
    // classes that need it. Later registries are ignored, and without any registry the set stays
    // empty, so each sound listed for the scene's classes is reported.
    bool has_registry = false;
    for (const auto& o : s.objects())
      for (const auto& c : o->components())
        if (c->class_def().name == "Audiomanager" && !has_registry) {
          has_registry = true;
          for (const auto& rec : c->class_def().field("sounds")->dump(c.get()))
            names.insert(rec["name"].get<std::string>());
        }
    for (const auto& cls : classes) {
      auto it = sounds_by_class.find(cls);
      if (it == sounds_by_class.end()) continue;
      for (const auto& snd : it->second)
        if (!names.count(snd))
          add(file,
              "class \"" + cls + "\" plays the sound \"" + snd + "\", which no Audiomanager record of the scene has");
    }

    const auto tags = tags_in(s);
    for (const auto& cls : classes) {
      auto it = tags_by_class.find(cls);
      if (it == tags_by_class.end()) continue;
      for (const auto& t : it->second)
        if (!tags.count(std::string(t)))
          add(file, "class \"" + cls + "\" expects an object tagged \"" + std::string(t) + "\"; none has it");
    }

    if (const eng::Component* enemy = first_of(s, "Enemy")) check_spawner(s, *enemy, file);
    if (const eng::Component* shop = first_of(s, "upgradeController")) check_shop(*shop, file);

    for (const auto& o : s.objects())
      for (const auto& c : o->components()) {
        auto it = wrap_limits.find(c->class_def().name);
        if (it == wrap_limits.end()) continue;
        const auto* sprite = o->get<eng::Sprite>();
        const std::string where = "object \"" + o->name() + "\", class \"" + it->first + "\"";
        if (!sprite) {
          add(file, where + ": a repeating layer needs a Sprite");
          continue;
        }
        // The period must equal the wrap limit for the jump back to land on the same picture. The
        // tolerance allows for float rounding yet still tells the limits apart: 25.83 and 25.9
        // differ by 0.07, well over 0.005.
        if (std::fabs(sprite->tile_period - it->second) > 0.005f)
          add(file, where + ", field \"tile_period\": " + std::to_string(sprite->tile_period) +
                        " does not match the wrap limit " + std::to_string(it->second));
        // For "move" the least width is 25.83 + 20 = 45.83: one whole wrap of travel plus 20
        // units.
        if (sprite->tile_width < it->second + 20.0f)
          add(file, where + ", field \"tile_width\": too narrow to cover the screen at every offset");
      }
    (void)name;
  }

  void check_spawner(eng::Scene& s, const eng::Component& enemy, const std::string& file) {
    const std::string where = "object \"" + enemy.object().name() + "\", class \"Enemy\"";
    const auto& def = enemy.class_def();
    for (const char* arr : {"enemies", "power", "ByBy", "Coins"}) {
      const auto v = def.field(arr)->dump(&enemy);
      if (v.empty()) add(file, where + ", field \"" + std::string(arr) + "\": the template array is empty");
    }
    if (def.field("ByBy")->dump(&enemy).size() < 2)
      add(file, where + ", field \"ByBy\": needs two scenery pieces that alternate");
    check_power_ups(s, def.field("power")->dump(&enemy), where, file);
  }

  // The spawner's power-up templates: one per entry of the power-up table, in its order.
  void check_power_ups(eng::Scene& s, const eng::json& power, const std::string& where, const std::string& file) {
    // A wrong count does not end the check: the loop below still compares the places that both
    // lists have.
    if (power.size() != power_ups.size())
      add(file, where + ", field \"power\": expected " + std::to_string(power_ups.size()) +
                    " power-up templates, found " + std::to_string(power.size()));
    // Filled in ascending order, so back() is the highest place a multiplier has.
    std::vector<std::size_t> multiplier_places;
    for (std::size_t i = 0; i < power_ups.size(); ++i)
      if (power_ups[i].coin_multiplier) multiplier_places.push_back(i);
    std::set<std::string> multipliers;
    for (std::size_t i = 0; i < std::min(power.size(), power_ups.size()); ++i) {
      // A null entry, or a name that the scene does not have, is compared as an empty tag and
      // shows up in the finding as "".
      const eng::GameObject* o = power[i].is_null() ? nullptr : s.find(power[i]["name"].get<std::string>());
      const std::string tag = o ? o->tag() : "";
      const std::vector<std::string> accepted = tags_for_place(i);
      if (std::find(accepted.begin(), accepted.end(), tag) == accepted.end()) {
        std::string expected;
        for (const std::string& a : accepted) expected += (expected.empty() ? "\"" : " or \"") + a + "\"";
        add(file, where + ", field \"power\": entry " + std::to_string(i) + " is tagged \"" + tag + "\", expected " +
                      expected);
      }
      // Two copies of the same multiplier pass the test of each single place, but leave one tag in
      // this set where two places call for two. That comparison is made only when the list reaches
      // the last multiplier place: with places 3 and 4 it needs at least five templates, so a
      // short list is not blamed twice.
      if (power_ups[i].coin_multiplier) multipliers.insert(tag);
    }
    // The multipliers' places hold each multiplier once.
    if (!multiplier_places.empty() && power.size() > multiplier_places.back() &&
        multipliers.size() != multiplier_places.size()) {
      std::string places;
      for (std::size_t i : multiplier_places) places += (places.empty() ? "" : " and ") + std::to_string(i);
      add(file, where + ", field \"power\": entries " + places + " must be the double and the triple coins");
    }
  }

  // The shop builds a row from each entry: one per upgrade slot, none missing.
  void check_shop(const eng::Component& shop, const std::string& file) {
    const std::size_t entries = shop.class_def().field("itemList")->dump(&shop).size();
    if (entries != static_cast<std::size_t>(saved::upgrade_slots))
      add(file, "object \"" + shop.object().name() + "\", class \"upgradeController\", field \"itemList\": expected " +
                    std::to_string(saved::upgrade_slots) + " shop entries, one per upgrade slot, found " +
                    std::to_string(entries));
  }

  // Every picture, sound and font is decoded the way the game decodes it, so
  // that what passes here also shows and sounds in the game.
  void check_files(eng::Engine& engine) {
    // Covers what the engine has loaded so far, so the scenes must have been started, and the
    // picture folder requested, before this runs.
    for (const auto& p : engine.resources().loaded_pictures()) {
      const std::string file = p.data->path.string();
      // A vector picture that is not SVG text gets this one finding and skips the decoder.
      if (eng::PictureFetch::is_vector(p) && !looks_like_svg(p.data->path)) {
        add(file, "picture is not SVG text (a vector picture must be an SVG document)");
        continue;
      }
      std::string why;
      SDL_Surface* img = eng::PictureFetch::decode(p, 64, 64, &why);
      if (!img || img->w <= 0 || img->h <= 0)
        add(file, "picture does not decode: " + (img ? std::string("it is empty") : why));
      // SDL_FreeSurface accepts null, so a failed decode needs no branch of its own.
      SDL_FreeSurface(img);
    }
    for (const auto& c : engine.resources().loaded_clips()) {
      const std::string why = eng::MixerAudio::why_not_playable(c.data->path.string());
      if (!why.empty()) add(c.data->path.string(), why);
    }
    check_fonts();
  }

  // An SVG document starts, after white space or a byte-order mark, with '<'.
  static bool looks_like_svg(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The first 512 bytes are enough to find the opening '<'. gcount gives the number really read,
    // which is 0 for a file that does not open, and such a file counts as not SVG.
    char head[512] = {};
    in.read(head, sizeof head);
    const std::string_view text(head, static_cast<std::size_t>(in.gcount()));
    // The UTF-8 byte-order mark is three bytes long, so the search for white space starts after
    // it.
    std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i < text.size() && text[i] == '<';
  }

  // The fonts of the content folder: each opens and draws a line of text.
  void check_fonts() {
    // A content folder without "fonts" is no finding. The error code keeps the directory test from
    // throwing.
    std::error_code ec;
    const fs::path folder = content / "fonts";
    if (!fs::is_directory(folder, ec)) return;
    if (TTF_Init() != 0) {
      add(folder.string(), std::string("fonts cannot be checked: ") + TTF_GetError());
      return;
    }
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      std::string ext = e.path().extension().string();
      // Lower-cases the extension so that "A.TTF" is checked too. The cast to unsigned char is
      // needed because tolower is undefined for negative values other than EOF.
      for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (ext != ".ttf" && ext != ".otf") continue;
      TTF_Font* font = TTF_OpenFont(e.path().c_str(), 24);
      if (!font) {
        add(e.path().string(), std::string("font does not open: ") + TTF_GetError());
        continue;
      }
      // A font can open and still fail to draw, so a sample with capitals, small letters, digits
      // and a full stop is rendered as well.
      SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Samosa 500 Rs.", SDL_Color{255, 255, 255, 255});
      if (!text || text->w <= 0) add(e.path().string(), std::string("font draws no text: ") + TTF_GetError());
      SDL_FreeSurface(text);
      // Each font is closed before the next one opens, and before TTF_Quit, after which closing it
      // would no longer be valid.
      TTF_CloseFont(font);
    }
    TTF_Quit();
  }
};

}  // namespace

std::vector<std::string> check_content(const fs::path& content_dir) {
  Checker checker{content_dir, {}};
  std::vector<std::string> scenes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(content_dir / "scenes", ec))
    if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
  // The loop sees an unreadable folder as an empty one, so the error code is what tells the two
  // apart.
  if (ec) return {(content_dir / "scenes").string() + ": cannot read the scene folder"};
  // Directory order is unspecified; sorting makes the findings come out in the same order on each
  // run.
  std::sort(scenes.begin(), scenes.end());
  const TempFolder scratch("kc-check-");
  if (scratch.path().empty()) return {"the content cannot be checked: " + scratch.error()};
  {
    // The engine works on the scratch folder, which is declared outside this block and so outlives
    // it. The game's classes are registered before the first scene starts.
    eng::Engine engine(eng::EngineConfig{content_dir, scratch.path(), 1, false}, eng::platform_parts());
    register_game_classes(engine.registry());
    for (const auto& name : scenes) {
      const std::string file = (content_dir / "scenes" / (name + ".json")).string();
      // A scene that does not start adds the engine's own message and skips check_scene, which
      // would otherwise look at something other than this scene. The remaining scenes are still
      // checked.
      if (auto err = engine.start(name); !err.empty()) {
        checker.findings.push_back(err);
        continue;
      }
      checker.check_scene(engine, name, file);
    }
    // Brings in the pictures of the folder, whether or not a scene uses them, so this has to come
    // before check_files.
    for (const char* folder : {"Sprites"}) engine.resources().folder_pictures(folder);
    checker.check_files(engine);
  }
  return checker.findings;
}
