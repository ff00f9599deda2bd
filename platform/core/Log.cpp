/*
 * Both entry points go through write, which cleans the text and files the same line, under one
 * lock, in two bounded queues. Taking the new lines empties only the pending queue, so the held
 * history still answers all and contains.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace eng {

void Log::info(std::string_view text) { write(Level::info, text); }
void Log::error(std::string_view text) { write(Level::error, text); }

std::string Log::sanitise(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned value keeps UTF-8 bytes from 0x80 up from comparing as negative where char is
    // signed; they pass unchanged.
    out.push_back(u < 0x20 || u == 0x7f ? ' ' : c);
  }
  return out;
}

void Log::write(Level level, std::string_view text) {
  Line line{level, sanitise(text)};
  std::lock_guard lock(mutex_);
  if (echo_) {
    std::fprintf(stderr, "%s%s\n", level == Level::error ? "error: " : "", line.text.c_str());
  }
  held_.push_back(line);
  if (held_.size() > capacity) held_.pop_front();
  pending_.push_back(std::move(line));
  if (pending_.size() > capacity) pending_.pop_front();
}

std::vector<Log::Line> Log::take_new() {
  std::lock_guard lock(mutex_);
  std::vector<Line> out(pending_.begin(), pending_.end());
  pending_.clear();
  return out;
}

std::vector<Log::Line> Log::all() const {
  std::lock_guard lock(mutex_);
  return {held_.begin(), held_.end()};
}

// Compares with the sanitised text, so a query holding a newline never matches.
bool Log::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : held_)
    if (l.text == text) return true;
  return false;
}

}  // namespace eng
