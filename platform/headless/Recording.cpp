/*
 * Converts a recorded session to and from its JSON file. Saving takes the engine's recording, adds
 * the frame it ends at and writes the text in one go. Loading reads the file and hands its text to
 * the parser, which also serves text that came from elsewhere, so both routes pass the same
 * checks. Command events go through the script parser and are then narrowed to the commands a
 * session notes. The scene name is checked separately, because the parser does not know which
 * scenes exist.
 */
#include "platform/headless/Recording.h"

#include <nlohmann/json.hpp>

#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"
#include "platform/headless/Script.h"
#include "platform/store/SettingsStore.h"

namespace eng {
namespace {

// The commands a session notes, and so the only ones a recording may hold: no
// waits (a replay runs its own frames), no dumps, screenshots or quits.
bool noted_command(const std::string& verb) {
  // An allowlist: a verb added to the script language stays refused in recordings until it is
  // named here as well. The message in parse that lists the commands must be kept in step.
  for (const char* v : {"click", "set", "spawn", "key", "pad", "ads", "services"})
    if (verb == v) return true;
  return false;
}

}  // namespace

Recording Recording::of(Engine& engine) {
  Recording r;
  // Assigns only the RideRecording part of r, leaving end_frame to be set on the next line from
  // the engine's current frame.
  static_cast<RideRecording&>(r) = engine.recording();
  r.end_frame = engine.recording().frames_at(engine.time().frame());
  return r;
}

// Gives the known scenes in the message, joined as "1, 2, 3". The recording's own scene name is
// outside text, so it goes through printable first.
std::string Recording::check_scene(const std::vector<std::string>& scenes) const {
  for (const auto& s : scenes)
    if (s == scene) return {};
  std::string list;
  for (const auto& s : scenes) list += (list.empty() ? "" : ", ") + s;
  return "\"scene\" \"" + printable(scene) + "\" is not a scene of the content (" + list + ")";
}

bool Recording::save(const std::filesystem::path& file, std::string& error) const {
  // The replace handler puts a substitute character where a string is not valid UTF-8; the
  // library's default is to throw in that case.
  const nlohmann::ordered_json j = to_json(end_frame);
  // Written whole or not at all: a full disk leaves an older recording as it was.
  const std::string text = j.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  if (std::string why = AtomicFile::write_output(file, text); !why.empty()) {
    error = "cannot write the recording \"" + file.string() + "\": " + why;
    return false;
  }
  return true;
}

// A read failure gets its own message here; for whatever is wrong with the contents, parse writes
// the error and starts it with the file's path.
bool Recording::load(const std::filesystem::path& file, Recording& out, std::string& error) {
  std::string text;
  if (const int err = read_regular_file(file, text, max_json_file_size); err != 0) {
    error = "cannot read the recording \"" + file.string() + "\" (" + read_error_text(err, max_json_file_size) + ")";
    return false;
  }
  return parse(text, file.string(), out, error);
}

// Checks the header fields first and fills out only when they hold. A failure in the settings or
// events leaves out partly filled, so its contents count only when the result is true.
bool Recording::parse(const std::string& text, const std::string& name, Recording& out, std::string& error) {
  nlohmann::json j;
  const std::string refused = parse_json_text(text, j);
  // Sets the error and returns false, so that each check below can refuse in a single return
  // statement.
  auto bad = [&](const std::string& why) {
    error = name + ": " + why;
    return false;
  };
  if (!refused.empty()) return bad("not a recording (" + refused + ")");
  if (!j.is_object()) return bad("not a recording (not a JSON object)");
  // A missing version is accepted. One that is present must be an integer equal to format_version,
  // so 1.0 or "1" is refused even where 1 is read.
  if (j.contains("version") && (!j["version"].is_number_integer() || j["version"] != format_version)) {
    const std::string v = printable(j["version"].dump(), 40);
    return bad("a recording of format version " + v + "; this game reads version " + std::to_string(format_version));
  }
  if (j.contains("game_version") && !j["game_version"].is_string()) return bad("\"game_version\" must be a text");
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return bad("\"seed\" must be a whole number");
  if (!j.contains("scene") || !j["scene"].is_string()) return bad("\"scene\" must be a text");
  const auto frame_ok = [](const nlohmann::json& v) {
    return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= max_frames;
  };
  const std::string frames_range = "a whole number of frames from 0 to " + std::to_string(max_frames);
  if (!j.contains("end_frame") || !frame_ok(j["end_frame"])) return bad("\"end_frame\" must be " + frames_range);
  // Starts from an empty recording, so no events or settings from an earlier use of out mix with
  // these.
  out = Recording{};
  out.seed = j["seed"].get<std::uint64_t>();
  out.scene = j["scene"].get<std::string>();
  out.end_frame = j["end_frame"].get<std::int64_t>();
  if (j.contains("game_version")) out.game_version = j["game_version"].get<std::string>();
  // Settings and events may both be absent, which leaves the lists empty.
  if (j.contains("settings")) {
    if (!j["settings"].is_object()) return bad("\"settings\" must be an object");
    for (const auto& [k, v] : j["settings"].items()) {
      if (!SettingsStore::valid_key(k)) return bad("the settings store takes no key \"" + printable(k) + "\"");
      if (!v.is_number_integer()) return bad("setting \"" + printable(k) + "\" must be a whole number");
      const auto n = v.get<std::int64_t>();
      if (n < INT32_MIN || n > INT32_MAX) return bad("setting \"" + printable(k) + "\" is outside the 32-bit range");
      out.settings.emplace_back(k, static_cast<std::int32_t>(n));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return bad("\"events\" must be an array");
    std::int64_t last = 0;
    std::size_t spawns = 0;
    for (const auto& e : j["events"]) {
      // Events are appended only after passing their checks, so the size plus one is the number of
      // the current event, counted from 1.
      const std::string at = "event " + std::to_string(out.events.size() + 1) + ": ";
      if (!e.is_object() || !e.contains("frame") || !e.contains("kind") || !e["kind"].is_string())
        return bad(at + "an event needs \"frame\" and \"kind\"");
      if (!frame_ok(e["frame"])) return bad(at + "\"frame\" " + e["frame"].dump() + " must be " + frames_range);
      RecordedEvent r;
      r.frame = e["frame"].get<std::int64_t>();
      r.kind = e["kind"].get<std::string>();
      // Several events may share a frame: 12, 12, 95 is accepted, while 95 followed by 90 is
      // refused. An event on end_frame itself is still allowed by the next check.
      if (r.frame < last) return bad(at + "events are not in frame order");
      if (r.frame > out.end_frame)
        return bad(at + "frame " + std::to_string(r.frame) + " is after \"end_frame\" " +
                   std::to_string(out.end_frame));
      last = r.frame;
      if (r.kind == "pointer") {
        if (!e.contains("x") || !e["x"].is_number() || !e.contains("y") || !e["y"].is_number())
          return bad(at + "a pointer event needs \"x\" and \"y\"");
        // The range is tested on the doubles, before both coordinates are narrowed to float.
        if (!within(e["x"].get<double>(), world_limit) || !within(e["y"].get<double>(), world_limit))
          return bad(at + "the pointer at " + e["x"].dump() + ", " + e["y"].dump() + " is out of range");
        r.point = {e["x"].get<float>(), e["y"].get<float>()};
      } else if (r.kind == "command") {
        if (!e.contains("line") || !e["line"].is_string()) return bad(at + "a command event needs \"line\"");
        r.line = e["line"].get<std::string>();
        // The same checks as a script's: what a replay runs, a script could.
        std::vector<ScriptCommand> commands;
        std::string script_error;
        if (!parse_script(r.line, commands, script_error)) return bad(at + script_error);
        // The text is parsed as a whole script, so it can yield any number of commands. A blank or
        // comment-only line gives none and a line break inside the string can give two; both are
        // refused. This also makes commands[0] valid for the checks below.
        if (commands.size() != 1) return bad(at + "\"line\" must hold one command");
        if (!noted_command(commands[0].verb))
          return bad(at + "a recording holds no \"" + printable(commands[0].verb) +
                     "\" command (only click, set, spawn, key, pad, ads and services)");
        // parse_script counts the copies within one script, and here each event is a script of its
        // own. The total for the recording therefore has to be kept across events.
        if (commands[0].verb == "spawn" && ++spawns > max_spawns)
          return bad(at + "a recording copies at most " + std::to_string(max_spawns) + " objects (spawn)");
      } else if (r.kind != "tap" && r.kind != "back" && r.kind != "leave") {
        return bad(at + "unknown event kind \"" + printable(r.kind) + "\"");
      }
      out.events.push_back(std::move(r));
    }
  }
  return true;
}

}  // namespace eng
