// BrowserRunner: the frame loop in a web page (the WebAssembly build).
//
// The browser calls the loop once per animation frame; the engine runs fixed
// 1/60 s frames paced to the page's clock and draws into the page's canvas,
// which the page sizes to the browser window (the picture is letterboxed).
// Mouse, touch, keys and game controllers (the page's Gamepad API) become
// engine input as in the window backend (EventInput): a press is handed to the
// button under it, else counts as "Fire1"; a touch counts once however many
// fingers come down together; the arrows, Tab, Enter, Space, Escape and a
// controller's D-pad, A, B and Start work the focus ring as on the desktop.
// The loop stands still (and the settings are saved, then copied to the
// browser's storage) while the tab is hidden, the window has no focus, the
// page waits for its first tap or asks the player to turn the phone; once the
// game has run, the game is told the player left (the ride opens its pause
// panel), in one more frame when the page still draws.
// A value written in a frame is in the page's settings journal before the
// browser runs its next task (SettingsJournal), so closing the tab at once
// keeps it; the journal is read over the saved file at the next start. A line
// the page asks to show the player (its storage refusing saves) is drawn over
// the game for a few seconds (NoticeLine).
//
// With a script (index.html?script=...), the script language of the headless
// mode runs at a fixed 1/60 s a frame, as fast as the page allows; each `dump`
// is one console line of JSON, `screenshot NAME` prints a line
// "kovan-cycling: screenshot NAME data:image/png;base64,...", and the end of
// the script prints "kovan-cycling: script done" (or the failing line).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/EngineParts.h"
#include "platform/headless/Script.h"

namespace eng {

class Engine;

// The engine's parts in a page: the desktop's, with the settings store's
// folder copied to the browser's storage after each save.
const EngineParts& browser_parts();

struct BrowserOptions {
  std::vector<ScriptCommand> script;
  bool scripted = false;
  // Runs before every frame (tools, recordings).
  std::function<void(Engine&)> before_frame;
};

// Hands the loop to the browser; the engine must live as long as the page.
// Returns only when the loop could not start (1); otherwise the page keeps
// running the loop after the caller's frame has been left (its locals stay).
int run_browser(Engine& engine, const BrowserOptions& options);

}  // namespace eng
