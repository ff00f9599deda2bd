/*
 * Loads achievement ids and leaderboard scores from a JSON file into a plain Contents value, and
 * writes such a value back whole. Nothing is cached between calls, so the caller owns the data and
 * passes all of it to save(). The holds_folder_ flag decides whether this object may touch the
 * disk: without it, load() only reads and save() writes nothing.
 */
#include "platform/services/sim/GameServicesFile.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/DataFile.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {

using ojson = nlohmann::ordered_json;

GameServicesFile::GameServicesFile(const std::filesystem::path& data_dir, Log& log, bool holds_folder)
    : file_(data_dir / "game_services.json"), log_(log), holds_folder_(holds_folder) {}

GameServicesFile::Contents GameServicesFile::load() {
  Contents got;
  // Without the folder, a temporary file may belong to a save that another copy is still making.
  if (holds_folder_) AtomicFile::remove_leftovers(file_);  // of a save cut short
  std::string text;
  const int err = DataFile::read(file_, text, max_json_file_size);
  if (err == ENOENT) return got;
  std::string why;
  int bad = 0;
  ojson doc;
  if (err != 0) {
    why = DataFile::error_text(err, max_json_file_size);
  } else if (why = parse_json_text(text, doc); why.empty() && !doc.is_object()) {
    why = "not a JSON object";
  }
  if (why.empty()) {
    if (doc.contains("achievements")) {
      if (!doc["achievements"].is_array()) {
        // A section of the wrong type counts as one malformed entry, however much it contains.
        ++bad;
      } else {
        for (const auto& a : doc["achievements"]) {
          if (a.is_string())
            got.unlocked.push_back(a.get<std::string>());
          else
            ++bad;
        }
      }
    }
    if (doc.contains("leaderboards")) {
      const ojson& boards = doc["leaderboards"];
      if (!boards.is_object()) {
        ++bad;
      } else {
        for (auto it = boards.begin(); it != boards.end(); ++it) {
          if (!it.value().is_array()) {
            ++bad;
            continue;
          }
          // The board is created before its scores are checked, so one with no valid score stays
          // as an empty list.
          auto& list = got.boards[it.key()];
          for (const auto& score : it.value()) {
            // Integers only: in [300, 12.5, "40"] the 300 is kept and bad rises by 2.
            if (score.is_number_integer())
              list.push_back(score.template get<std::int64_t>());
            else
              ++bad;
          }
        }
      }
    }
    // Setting why here sends a partly good file down the same keep-aside path as an unreadable
    // one, while got keeps its valid entries.
    if (bad > 0) why = std::to_string(bad) + (bad == 1 ? " entry is" : " entries are") + " malformed";
  }
  // The order in the file is not relied on: [10, 30, 20] becomes 30, 20, 10, which gives the
  // best-first order Contents promises.
  for (auto& [board, list] : got.boards) std::sort(list.begin(), list.end(), std::greater<>());
  if (why.empty()) return got;

  // Moved aside during load, before a later save() could replace the damaged file.
  const std::string aside = holds_folder_ ? DataFile::keep_aside(file_) : "it is left as it is";
  // bad can only be above zero when the document parsed as an object, so it tells partial loss
  // from a file that gave nothing.
  log_.error("GameServices: " + file_.filename().string() + " is damaged (" + why + "); " + aside + "; " +
             (err == 0 && bad > 0 ? "the well-formed entries are kept"
                                  : std::string("starting with no achievements or scores")));
  return got;
}

void GameServicesFile::save(const Contents& contents) {
  ojson doc = ojson::object();
  doc["achievements"] = contents.unlocked;
  ojson boards = ojson::object();
  for (const auto& [board, list] : contents.boards) boards[board] = list;
  doc["leaderboards"] = boards;
  if (!holds_folder_) return;  // another copy of the game keeps the folder
  std::error_code ec;
  // The error code is not examined here: if the folder could not be made, the replace below fails
  // and logs the reason.
  std::filesystem::create_directories(file_.parent_path(), ec);
  const AtomicFile::Result r = AtomicFile::replace(file_, doc.dump(2) + "\n");
  if (!r.ok()) log_.error("GameServices: cannot write " + file_.string() + " (" + r.text() + ")");
}

}  // namespace eng
