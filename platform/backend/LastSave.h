// LastSave: the settings' last save when a library ends the process itself
// with exit(), skipping the end of the frame loop and the caller's save. Xlib
// does so when the X server goes away (a display that closes, a remote
// session that drops); the changes of the last moments would be lost.
#pragma once

namespace eng {

class Settings;

class LastSave {
 public:
  // While this object lives, an exit() makes the last save of `settings`
  // (and names on standard error what could not be saved).
  explicit LastSave(Settings& settings);
  ~LastSave();
  LastSave(const LastSave&) = delete;
  LastSave& operator=(const LastSave&) = delete;
};

}  // namespace eng
