// QuitSignals: the signals that ask a program to end (SIGINT, SIGTERM,
// SIGHUP when the terminal goes, SIGQUIT) end the game as its own quit does:
// the frame loop stops and the last save is made, instead of the process
// dying with the last changes unsaved. A second such signal while the first
// is being acted on ends the process at once, so a game that does not stop
// can still be stopped.
#pragma once

namespace eng {

class QuitSignals {
 public:
  // Installs the handlers; safe to call more than once.
  static void install();
  // The signal that asked the game to end, or 0.
  static int received();
  // The exit status for it (128 + the signal's number, as a shell reports a
  // process it ended), or 0 when none came.
  static int exit_status();
};

}  // namespace eng
