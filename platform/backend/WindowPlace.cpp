/*
 * Reading, fitting and saving share one struct of four numbers, passed by value from step to step.
 * Reading overlays the file's numbers on the caller's defaults, and fitting then corrects the
 * result against the list of displays. Trouble with the file is logged and never stops the launch,
 * as the defaults stand in for it.
 */
#include "platform/backend/WindowPlace.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/AtomicFile.h"
#include "platform/core/DataFile.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

constexpr const char* file_name = "window.json";
constexpr std::size_t max_file_size = 4096;

// Edges that only touch do not count: a window at x 1920 is not on a display spanning 0 to 1920,
// since 1920 < 1920 fails.
bool overlaps(const WindowPlace& p, const DisplayArea& d) {
  return p.x < d.x + d.w && d.x < p.x + p.w && p.y < d.y + d.h && d.y < p.y + p.h;
}

}  // namespace

WindowPlace read_window_place(const std::filesystem::path& data_dir, WindowPlace defaults, Log& log,
                              bool holds_folder) {
  WindowPlace p = defaults;
  const std::filesystem::path file = data_dir / file_name;
  if (holds_folder) AtomicFile::remove_leftovers(file);  // of a save cut short
  std::string text;
  const int err = DataFile::read(file, text, max_file_size);
  // A missing file is the normal first launch: the defaults are returned without a log line.
  if (err != ENOENT) {
    std::string why;
    nlohmann::json j;
    if (err != 0) {
      why = DataFile::error_text(err, max_file_size);
    } else if (why = parse_json_text(text, j); why.empty()) {
      // Four whole numbers; anything else is damage.
      int* fields[] = {&p.x, &p.y, &p.w, &p.h};
      const char* names[] = {"x", "y", "w", "h"};
      for (int i = 0; i < 4 && why.empty(); ++i) {
        if (!j.is_object() || !j.contains(names[i]) || !j[names[i]].is_number_integer()) {
          why = std::string("no whole number \"") + names[i] + "\"";
          break;
        }
        // Checked as long long before narrowing, so 5000000000 is refused instead of wrapping. The
        // range also shuts out `centred` (INT_MIN), so that value only comes from the defaults.
        const auto v = j[names[i]].get<long long>();
        if (v < -100000 || v > 100000)
          why = std::string("\"") + names[i] + "\" " + std::to_string(v) + " is out of range";
        else
          *fields[i] = static_cast<int>(v);
      }
    }
    if (!why.empty()) {
      const std::string aside = holds_folder ? DataFile::keep_aside(file) : "it is left as it is";
      log.error(std::string("window: ") + file_name + " is damaged (" + why + "); " + aside +
                "; the window opens at its default place");
      // Fields before the damaged one are already in `p`; all four go back so that file and
      // defaults never mix.
      p = defaults;
    }
  }
  return p;
}

WindowPlace fit_window_place(WindowPlace p, const std::vector<DisplayArea>& displays, Log& log) {
  // Held to the display the window lands on, or to the first.
  const DisplayArea* on = nullptr;
  // The first overlapping display in list order wins, however small the overlap.
  for (const DisplayArea& d : displays)
    if (p.x != WindowPlace::centred && p.y != WindowPlace::centred && overlaps(p, d)) {
      on = &d;
      break;
    }
  if (!on) {
    p.x = p.y = WindowPlace::centred;
    if (!displays.empty()) on = &displays.front();
  }
  const int want_w = p.w, want_h = p.h;
  p.w = std::max(p.w, WindowPlace::min_w);
  p.h = std::max(p.h, WindowPlace::min_h);
  // A display smaller than the minimum size is not used as a limit; size and place then stay as
  // they are.
  if (on && on->w >= WindowPlace::min_w && on->h >= WindowPlace::min_h) {
    p.w = std::min(p.w, on->w);
    p.h = std::min(p.h, on->h);
    if (p.x != WindowPlace::centred) {
      // The size is cut first, so the upper bound cannot fall below the lower one. On a display 0
      // to 1920, a 1280 wide window at x 1000 moves to 640.
      p.x = std::clamp(p.x, on->x, on->x + on->w - p.w);
      p.y = std::clamp(p.y, on->y, on->y + on->h - p.h);
    }
  }
  if (p.w != want_w || p.h != want_h)
    log.info("window: a size of " + std::to_string(want_w) + "x" + std::to_string(want_h) +
             " does not fit the display; " + std::to_string(p.w) + "x" + std::to_string(p.h) + " is used");
  return p;
}

WindowPlace load_window_place(const std::filesystem::path& data_dir, WindowPlace defaults,
                              const std::vector<DisplayArea>& displays, Log& log) {
  return fit_window_place(read_window_place(data_dir, defaults, log, true), displays, log);
}

bool save_window_place(const std::filesystem::path& data_dir, const WindowPlace& place, Log& log) {
  const std::filesystem::path file = data_dir / file_name;
  // Expects real coordinates: `centred` would be refused as out of range at the next read.
  const std::string text = nlohmann::json{{"x", place.x}, {"y", place.y}, {"w", place.w}, {"h", place.h}}.dump() + "\n";
  const AtomicFile::Result r = AtomicFile::replace(file, text);
  if (r.ok()) return true;
  log.error("window: cannot write " + file.string() + " (" + r.text() + "); the window's place is not kept");
  return false;
}

}  // namespace eng
