/*
 * Turns the JSON file into a Contents value and writes such a value back whole. load() gathers any
 * trouble in one reason string: if it stays empty the contents are returned at once, otherwise the
 * file is first renamed aside and one line is logged. save() replaces the entire document, so a
 * caller has to pass everything it wants kept, normally what load() gave it plus its own changes.
 */
#include "platform/services/sim/GameServicesFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {

using ojson = nlohmann::ordered_json;

GameServicesFile::GameServicesFile(const std::filesystem::path& data_dir, Log& log)
    : file_(data_dir / "game_services.json"), log_(log) {}

GameServicesFile::Contents GameServicesFile::load() {
  Contents got;
  std::string text;
  const int err = read_regular_file(file_, text, max_json_file_size);
  // A missing file is not damage: the result is empty, with no log line and nothing set aside.
  if (err == ENOENT) return got;
  std::string why;
  int bad = 0;
  ojson doc;
  if (err != 0) {
    why = read_error_text(err, max_json_file_size);
  } else if (why = parse_json_text(text, doc); why.empty() && !doc.is_object()) {
    why = "not a JSON object";
  }
  if (why.empty()) {
    if (doc.contains("achievements")) {
      if (!doc["achievements"].is_array()) {
        ++bad;
      } else {
        for (const auto& a : doc["achievements"]) {
          if (a.is_string()) got.unlocked.push_back(a.get<std::string>());
          else ++bad;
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
          auto& list = got.boards[it.key()];
          for (const auto& score : it.value()) {
            // A number with a fraction or exponent, such as 12.5, is not an integer to the JSON
            // library and counts as malformed.
            if (score.is_number_integer()) list.push_back(score.template get<std::int64_t>());
            else ++bad;
          }
        }
      }
    }
    if (bad > 0) why = std::to_string(bad) + (bad == 1 ? " entry is" : " entries are") + " malformed";
  }
  // The order in the file is not relied on; this restores best first.
  for (auto& [board, list] : got.boards) std::sort(list.begin(), list.end(), std::greater<>());
  if (why.empty()) return got;

  std::filesystem::path kept;
  // Takes the first free number: with damaged-1 and damaged-2 present it stops at 3.
  // symlink_status does not follow links, so a dangling link also counts as taken.
  for (int n = 1; n < 100000; ++n) {
    kept = file_.string() + ".damaged-" + std::to_string(n);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(kept, ec))) break;
  }
  std::error_code ec;
  std::filesystem::rename(file_, kept, ec);
  const std::string aside = ec ? "it could not be kept aside (" + ec.message() + ")" : "kept as " + kept.string();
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
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const std::filesystem::path temp = file_.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    // One test covers a failed open, write or flush, since the stream keeps its error state.
    if (!out.flush()) {
      log_.error("GameServices: cannot write " + temp.string());
      out.close();
      std::filesystem::remove(temp, ec);  // no half-written file left behind
      return;
    }
  }
  // The stream was closed at the end of the block above, so the complete text is in place before
  // the old file is replaced.
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    log_.error("GameServices: cannot replace " + file_.string() + ": " + ec.message());
    std::filesystem::remove(temp, ec);
  }
}

}  // namespace eng
