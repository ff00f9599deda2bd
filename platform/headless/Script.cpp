/*
 * Parses the automation language into commands, checking each line before it is accepted. The
 * parser strips comments, splits a line at whitespace into a verb and its arguments, and has one
 * function judge the verb, the argument count and the values. That function uses the same helpers
 * that are open to other callers for splitting "until" and for looking up key and button names, so
 * a line is checked by the rules that later interpret it. The first bad line stops the parse with
 * its number.
 */
#include "platform/headless/Script.h"

#include <sstream>

#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"
#include "platform/store/SettingsStore.h"

namespace eng {
namespace {

// The cast prints the limit as a whole number; std::to_string on a double would add six decimals.
std::string seconds_error(const std::string& what, const std::string& text) {
  return what + " \"" + printable(text) + "\" is not a number of seconds from 0 to " +
         std::to_string(static_cast<long long>(max_seconds));
}

// Returns an empty string for a valid command, else the message without its line number, which
// parse_script puts in front. The numbers parsed into d and whole are thrown away: only whether
// they parse within range matters here, and the command keeps its arguments as text.
std::string check(const ScriptCommand& c) {
  const auto n = c.args.size();
  const std::string& v = c.verb;
  double d = 0;
  std::int64_t whole = 0;
  if (v == "wait") {
    if (n != 1) return "wait takes seconds (wait S)";
    return parse_number(c.args[0], 0, max_seconds, d) ? "" : seconds_error("wait:", c.args[0]);
  }
  if (v == "frames") {
    if (n != 1) return "frames takes a count (frames N)";
    return parse_whole(c.args[0], 0, max_frames, whole)
               ? ""
               : "frames: \"" + printable(c.args[0]) + "\" is not a count from 0 to " + std::to_string(max_frames);
  }
  if (v == "until") {
    if (n < 2) return "until takes a path and a value (until PATH VALUE [MAX_S])";
    UntilArgs u;
    std::string err;
    // The split is done just to see whether it succeeds; u is dropped.
    return split_until(c, u, err) ? "" : err;
  }
  if (v == "tap" || v == "back" || v == "leave" || v == "dump" || v == "quit")
    return n == 0 ? "" : v + " takes no arguments";
  if (v == "click") return n == 1 ? "" : "click takes one action (click Class.operation)";
  if (v == "set") {
    if (n != 2) return "set takes a key and a whole number (set KEY VALUE)";
    if (!SettingsStore::valid_key(c.args[0]))
      return "set: the settings store takes no key \"" + printable(c.args[0]) + "\" (at most " +
             std::to_string(SettingsStore::max_key_length) + " bytes, no '=', no control bytes, not starting with '#')";
    return parse_whole(c.args[1], INT32_MIN, INT32_MAX, whole)
               ? ""
               : "set: \"" + printable(c.args[1]) + "\" is not a 32-bit whole number";
  }
  if (v == "spawn") {
    if (n != 3) return "spawn takes an object and a position (spawn OBJECT X Y)";
    // Argument 0 is the object's name, which is not looked up here; only the two coordinates are
    // checked.
    for (std::size_t i = 1; i < 3; ++i)
      if (!parse_number(c.args[i], -world_limit, world_limit, d))
        return "spawn: \"" + printable(c.args[i]) + "\" is not a position from " +
               std::to_string(static_cast<long long>(-world_limit)) + " to " +
               std::to_string(static_cast<long long>(world_limit));
    return "";
  }
  if (v == "screenshot") {
    // A size other than the 1280x720 reference shows the screens as a window of that size draws them.
    if (n == 1) return "";
    // Two arguments, a size that is not a number and a size out of range all fall through to the
    // same message below.
    if (n == 3 && parse_whole(c.args[1], 160, 7680, whole) && parse_whole(c.args[2], 90, 4320, whole)) return "";
    return "screenshot takes a file name and may take a size (screenshot FILE [WIDTH HEIGHT], 160x90 to 7680x4320)";
  }
  // Only the presence of a sub-command is checked here, not which one it is.
  if (v == "ads" || v == "services") return n >= 1 ? "" : v + " takes a sub-command";
  if (v == "key" || v == "pad") {
    ScriptPress press;
    if (n == 1 && script_press(v, c.args[0], press)) return "";
    return v == "key" ? "key takes a key name (up down left right tab shift-tab enter space escape)"
                      : "pad takes a button name (up down left right a b start)";
  }
  return "unknown command \"" + printable(v) + "\"";
}

// Joins the words from index from up to but not including to. The line was split at whitespace, so
// a value with inner spaces comes back with single ones.
std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

}  // namespace

// Replaces whatever out held. On an error it keeps the commands before the bad line, so a caller
// must go by the result and not by the list.
bool parse_script(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  if (text.size() > max_script_length) {
    error = "script line 1: the script is longer than " + std::to_string(max_script_length) + " bytes";
    return false;
  }
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::size_t spawns = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message matches the line in the
    // script's text.
    ++number;
    if (line.size() > max_line_length) {
      error = "script line " + std::to_string(number) + ": the line is longer than " + std::to_string(max_line_length) +
              " bytes";
      return false;
    }
    // The quick search skips the scan for lines without a '#'. In the line until a.b "x#1" # note,
    // the first '#' comes while quoted is true and is kept; the closing quote turns it false, so
    // the line is cut at the second.
    if (auto hash = line.find('#'); hash != std::string::npos) {
      // A '#' inside a quoted value is part of it.
      bool quoted = false;
      std::size_t cut = std::string::npos;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) {
          cut = i;
          break;
        }
      }
      if (cut != std::string::npos) line.resize(cut);
    }
    std::istringstream words(line);
    ScriptCommand c;
    c.line = number;
    // Nothing is left on a blank line or one that was all comment, and it yields no command.
    if (!(words >> c.verb)) continue;
    for (std::string w; words >> w;) c.args.push_back(w);
    if (auto err = check(c); !err.empty()) {
      error = "script line " + std::to_string(number) + ": " + err;
      return false;
    }
    // This limit covers the whole script, so it cannot be part of check, which sees one command at
    // a time.
    if (c.verb == "spawn" && ++spawns > max_spawns) {
      error = "script line " + std::to_string(number) + ": a script copies at most " + std::to_string(max_spawns) +
              " objects (spawn)";
      return false;
    }
    out.push_back(std::move(c));
  }
  return true;
}

// For "until p 5 10" the words before the last give 5, a JSON value, so 10 is the limit. For
// "until p "a b"" they give "a with no closing quote, which is not JSON, so all the words form the
// value "a b" and the limit is 60.
bool split_until(const ScriptCommand& c, UntilArgs& out, std::string& error) {
  const auto& a = c.args;
  if (a.size() < 2) {
    error = "until takes a path and a value (until PATH VALUE [MAX_S])";
    return false;
  }
  // With three words or more, the last is the time limit when what comes
  // before it is a value; otherwise every word after the path is the value.
  if (a.size() >= 3) {
    std::string value = joined(a, 1, a.size() - 1);
    if (check_json_text(value).empty()) {
      // A bad limit is an error at once, with no second try: a complete JSON value followed by
      // another word can never be one JSON value.
      if (!parse_number(a.back(), 0, max_seconds, out.max_seconds)) {
        error = seconds_error("until: the time limit", a.back());
        return false;
      }
      out.value = std::move(value);
      return true;
    }
  }
  out.value = joined(a, 1, a.size());
  // Set explicitly, since the caller's struct may hold a limit from an earlier command.
  out.max_seconds = 60;
  if (const std::string why = check_json_text(out.value); !why.empty()) {
    error = "until: \"" + printable(out.value) + "\" is not a JSON value (" + why + ")";
    return false;
  }
  return true;
}

// Matches names exactly, case included. out is written only on a match, and a verb other than
// "key" or "pad" gives false.
bool script_press(const std::string& verb, const std::string& name, ScriptPress& out) {
  using C = Input::Command;
  struct Name {
    const char* name;
    bool back;
    C command;
  };
  // In the rows marked back, the command is only a filler, the same accept that ScriptPress starts
  // with; back says what is pressed. Names added here or to pad also belong in the messages of
  // check, which spell them out.
  static const Name keys[] = {{"up", false, C::up},        {"down", false, C::down},
                              {"left", false, C::left},    {"right", false, C::right},
                              {"tab", false, C::next},     {"shift-tab", false, C::previous},
                              {"enter", false, C::accept}, {"space", false, C::accept_or_jump},
                              {"escape", true, C::accept}};
  static const Name pad[] = {{"up", false, C::up},       {"down", false, C::down},        {"left", false, C::left},
                             {"right", false, C::right}, {"a", false, C::accept_or_jump}, {"b", true, C::accept},
                             {"start", false, C::start}};
  // A generic lambda, because the two tables have different lengths and so are different array
  // types.
  auto find = [&](const auto& table) {
    for (const Name& k : table)
      if (name == k.name) {
        out.back = k.back;
        out.command = k.command;
        return true;
      }
    return false;
  };
  if (verb == "key") return find(keys);
  if (verb == "pad") return find(pad);
  return false;
}

}  // namespace eng
