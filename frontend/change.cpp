#include "frontend/change.h"

#include <cstddef>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"

void change::reflect(eng::ClassBuilder<change>& c) {
  c.field("s1", &change::s1).field("count", &change::count).field("b1", &change::b1);
}

void change::on_create() {
  s1 = engine().resources().folder_pictures("Sprites");
  start(waitforimage());
}

eng::Routine change::waitforimage() {
  // The scene's own first picture stays for the first second; an empty folder
  // ends the show at once and the scene stays.
  const std::size_t n = s1.size();
  for (std::size_t i = 0; i < n; ++i) {
    co_await eng::wait(1.0);
    ++count;
    if (static_cast<std::size_t>(count) == n) {
      if (b1) b1->enabled = false;
      engine().load_scene("1");
    } else if (count >= 0 && static_cast<std::size_t>(count) < n) {
      if (b1) b1->picture = s1[static_cast<std::size_t>(count)];
    }
  }
}
