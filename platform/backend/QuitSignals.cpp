#include "platform/backend/QuitSignals.h"

#include <signal.h>

#include <initializer_list>

namespace eng {
namespace {

volatile sig_atomic_t received_signal = 0;

void on_signal(int sig) {
  if (received_signal != 0) {
    // Asked twice: the game did not stop in time; end it the default way.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  received_signal = sig;
}

}  // namespace

void QuitSignals::install() {
#if !defined(__EMSCRIPTEN__)
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &action, nullptr);
#endif
}

int QuitSignals::received() { return received_signal; }

int QuitSignals::exit_status() { return received_signal == 0 ? 0 : 128 + received_signal; }

}  // namespace eng
