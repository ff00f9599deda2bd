// kc-store-child: the process that the store kill campaign kills.
//
//   kc-store-child FOLDER MODE BASE COUNT [STEP NTH]
//
// It opens a settings store in FOLDER and writes the values BASE, BASE+1, ...
// (at most COUNT of them), value i under key "k<i % 7>", so every key only ever
// grows. It reports on standard output, one line each, written unbuffered:
//   "r"      the store is open, writing starts
//   "h H"    H is 1 when this process holds the folder, 0 when another does
//   "a I"    flush() returned true after value I was written: I is on disk
//   "w I"    (linger) value I was written, no flush asked for
//   "s STEP" (step) the save reached STEP; the process now sleeps to be killed
//   "e"      every value is written; the process sleeps to be killed
//   "d I"    (clean) the last value was I; the process now exits normally
//   "x N"    (coins) N error lines were logged; "e" follows
// Modes:
//   random  writes with short pauses, flushing now and then
//   step    as random, and the NTH save to reach STEP stops there
//   clean   writes every value at full speed, never flushes, then returns
//   linger  writes value BASE once and sleeps
//   coins   adds 1 to "stored_coins" COUNT times, a millisecond apart, flushing
//           every tenth time and at the end; then sleeps
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

using eng::SettingsStore;

void say(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) std::_Exit(3);  // the parent is gone
    done += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void sleep_until_killed() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

std::string key_of(std::int64_t i) { return "k" + std::to_string(i % 7); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    say("usage: kc-store-child FOLDER MODE BASE COUNT [STEP NTH]");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string mode = argv[2];
  const std::int64_t base = std::atoll(argv[3]);
  const std::int64_t count = std::atoll(argv[4]);
  const int stop_step = argc > 5 ? std::atoi(argv[5]) : -1;
  const int nth = argc > 6 ? std::atoi(argv[6]) : 1;

  eng::Log log;
  SettingsStore store(folder, log);
  if (mode == "step") {
    // Called under the store's save lock, from the writer thread or from flush().
    auto reached = std::make_shared<std::atomic<int>>(0);
    store.set_step_hook([stop_step, nth, reached](SettingsStore::SaveStep s) {
      if (static_cast<int>(s) == stop_step && ++*reached == nth) {
        say("s " + std::to_string(stop_step));
        sleep_until_killed();
      }
      return true;
    });
  }
  say("r");
  say(std::string("h ") + (store.holds_folder() ? "1" : "0"));

  if (mode == "linger") {
    store.write(key_of(base), static_cast<std::int32_t>(base));
    say("w " + std::to_string(base));
    sleep_until_killed();
  }
  if (mode == "coins") {
    const std::int32_t start = store.read("stored_coins");
    for (std::int32_t i = 1; i <= count; ++i) {
      store.write("stored_coins", start + i);
      if ((i % 10 == 0 || i == count) && store.flush()) say("a " + std::to_string(start + i));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int errors = 0;
    for (const auto& line : log.all()) errors += line.level == eng::Log::Level::error;
    say("x " + std::to_string(errors));
    say("e");
    sleep_until_killed();
  }
  if (mode == "clean") {
    for (std::int64_t i = base; i < base + count; ++i) store.write(key_of(i), static_cast<std::int32_t>(i));
    say("d " + std::to_string(base + count - 1));
    return 0;  // the store's destructor saves
  }

  std::minstd_rand rng(static_cast<unsigned>(base));
  for (std::int64_t i = base; i < base + count; ++i) {
    store.write(key_of(i), static_cast<std::int32_t>(i));
    const unsigned r = rng() % 16;
    if (r < 3 && store.flush()) say("a " + std::to_string(i));
    if (r >= 12) std::this_thread::sleep_for(std::chrono::microseconds(200 * (r - 11)));
  }
  say("e");
  sleep_until_killed();
}
